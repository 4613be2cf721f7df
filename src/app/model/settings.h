// Settings: the user's preferences as the settings file carries them, their defaults, and the
// small parsers and formatters of their values.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "machine/machine_settings.h"
#include "render/appearance.h"

namespace vexa::app {

enum class ToolbarBackground : std::uint8_t { Transparent = 0, Solid = 1 };

struct ScrollbackLimit {
  std::optional<std::uint32_t> lines;  // none: unlimited
  friend bool operator==(const ScrollbackLimit&, const ScrollbackLimit&) = default;
};

// The text cursor of terminals (the mouse pointer shapes are window_state.h's CursorShape).
enum class TerminalCursorShape : std::uint8_t { Block = 0, Bar = 1, Underline = 2 };
// The engine's style value of the shape: 1 block, 0 bar, 2 underline.
std::uint8_t engine_cursor_style(TerminalCursorShape shape);
enum class SshFilesMode : std::uint8_t { Off = 0, Ask = 1, Upload = 2 };
// Programs' clipboard reads: asked about each time, or refused without a word.
enum class ClipboardReads : std::uint8_t { Ask = 0, Deny = 1 };
enum class TrackingPrevention : std::uint8_t { None = 0, Basic = 1, Balanced = 2, Strict = 3 };

// The browser language: none follows the system; else a language tag as typed.
struct LanguageSetting {
  std::optional<std::string> tag;
  friend bool operator==(const LanguageSetting&, const LanguageSetting&) = default;
};

struct Settings {
  // Appearance: the preset and the seven bytes after it in the order the theme keeps them.
  render::Preset theme_preset = render::Preset::Black;
  render::Accent accent = render::Accent::Blue;
  render::FontWeight font_weight = render::FontWeight::regular;
  std::uint8_t terminal_ui_scale = 0;     // scale choice index
  std::uint8_t ui_text_scale = 0;         // not in the file
  std::uint8_t terminal_line_height = 0;  // scale choice index
  std::uint8_t ui_line_height = 0;        // not in the file
  render::EdgeSpacing edge_spacing = render::EdgeSpacing::Normal;
  std::string font_family{render::kDefaultFontFamily};
  float base_font_size = 12.0f;

  ToolbarBackground toolbar_background = ToolbarBackground::Transparent;
  bool button_keys = true;
  bool menu_shortcuts = true;
  bool tooltips = true;
  bool bell_sound = true;
  bool bell_vibration = true;  // read, never written
  bool notifications_enabled = true;
  bool toasts = true;
  std::uint8_t toast_seconds = 10;
  bool confirm_close_app = true;
  bool confirm_close_tabs = true;
  ScrollbackLimit scrollback{10000};
  TerminalCursorShape cursor_shape = TerminalCursorShape::Block;
  bool cursor_blink = false;
  bool hide_mouse = false;
  SshFilesMode ssh_files_mode = SshFilesMode::Ask;
  ClipboardReads clipboard_reads = ClipboardReads::Ask;
  // An allowed read allows the session's later reads too; never saved past the session.
  bool remember_clipboard_reads = false;

  TrackingPrevention tracking_prevention = TrackingPrevention::Balanced;
  bool accelerator_keys = true;
  bool password_autosave = false;
  bool general_autofill = true;
  bool reputation_checking = true;
  bool close_confirmation = true;
  LanguageSetting language;

  machine::MachineSettings containers;
  std::optional<std::string> last_shell;
  std::map<std::string, std::string> container_shells;
  std::map<std::string, std::string> shortcut_overrides;

  // desktop false gives the touch layout's defaults (larger text and line height, compact
  // spacing, no key letters on buttons and no shortcuts in menus).
  static Settings defaults(bool desktop);
  // What the theme is built from.
  render::AppearanceSettings appearance() const;

  friend bool operator==(const Settings&, const Settings&) = default;
};

// Value parsers of the settings; each takes the trimmed value and gives none when it is not
// accepted (the setting then keeps its value).
std::optional<ScrollbackLimit> parse_scrollback(std::string_view text);
// One to three IPv4 or IPv6 addresses split at commas and white space, in standard text form.
std::optional<std::vector<std::string>> parse_dns_servers(std::string_view text);
std::string scrollback_setting_text(ScrollbackLimit limit);
// The label of a scrollback choice: "Unlimited", or "{count} lines" with a thousands comma.
std::string scrollback_choice_text(ScrollbackLimit limit);
std::optional<TerminalCursorShape> parse_cursor_shape(std::string_view text);
std::optional<SshFilesMode> parse_ssh_files_mode(std::string_view text);
std::optional<std::uint8_t> parse_toast_seconds(std::string_view text);

// Parts separated by "-": the first two or three ASCII letters, every later one one to eight
// ASCII letters or digits.
bool is_language_tag(std::string_view text);

struct LanguageParse {
  enum class Kind : std::uint8_t { System, Tag, Invalid };
  Kind kind = Kind::Invalid;
  std::string tag;
};
// Trimmed; empty or "system" in any case is System.
LanguageParse parse_language_setting(std::string_view text);

}  // namespace vexa::app
