/*
 * Holds the defaults of the settings record, its conversion to render settings, and the parsers
 * and texts for single values. The parsers report unusable text through an empty optional or an
 * Invalid kind and choose no fallback themselves, so that choice is left to the caller.
 */
#include "app/model/settings.h"

#include "base/text.h"
#include "unicode/white_space.h"

namespace vexa::app {

namespace {

// Plain range checks keep the result independent of the C locale and accept ASCII only.
bool ascii_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool ascii_digit(char c) { return c >= '0' && c <= '9'; }

bool equals_nocase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

}  // namespace

Settings Settings::defaults(bool desktop) {
  Settings s;
  const render::AppearanceSettings look = render::AppearanceSettings::defaults(desktop);
  s.terminal_ui_scale = look.terminal_text_scale;
  s.ui_text_scale = look.ui_text_scale;
  s.terminal_line_height = look.terminal_line_height;
  s.ui_line_height = look.ui_line_height;
  s.edge_spacing = look.edge_spacing;
  s.button_keys = desktop;
  s.menu_shortcuts = desktop;
  return s;
}

render::AppearanceSettings Settings::appearance() const {
  // A field not assigned below keeps its desktop default, whatever platform the settings were made
  // for.
  render::AppearanceSettings a = render::AppearanceSettings::defaults(true);
  a.preset = theme_preset;
  a.preset_name = render::preset_label(theme_preset);
  a.font_family = std::string(render::kDefaultFontFamily);
  a.font_size = base_font_size;
  a.accent = accent;
  a.font_weight = font_weight;
  a.terminal_text_scale = terminal_ui_scale;
  a.ui_text_scale = ui_text_scale;
  a.terminal_line_height = terminal_line_height;
  a.ui_line_height = ui_line_height;
  a.edge_spacing = edge_spacing;
  return a;
}

std::optional<ScrollbackLimit> parse_scrollback(std::string_view text) {
  text = unicode::trim_white_space(text);
  if (text == "unlimited") return ScrollbackLimit{std::nullopt};
  for (uint32_t n : {1000u, 2000u, 5000u, 10000u, 20000u, 50000u, 100000u}) {
    // The text has to match the number as printed, so "+1000", "01000" and "1,000" are refused, as
    // is a number outside the list.
    if (text == std::to_string(n)) return ScrollbackLimit{n};
  }
  return std::nullopt;
}

std::string scrollback_setting_text(ScrollbackLimit limit) {
  return limit.lines ? std::to_string(*limit.lines) : std::string("unlimited");
}

std::string scrollback_choice_text(ScrollbackLimit limit) {
  if (!limit.lines) return base::text_string(base::TextId::ScrollbackUnlimited);
  const std::uint32_t n = *limit.lines;
  std::string count = std::to_string(n);
  if (n >= 1000) {
    const std::string rest = std::to_string(n % 1000);
    // The remainder is padded to three digits: 1000 leaves "0", which becomes "000" and gives
    // "1,000".
    count = std::to_string(n / 1000) + "," + std::string(3 - rest.size(), '0') + rest;
  }
  return base::text_format(base::TextId::ScrollbackLines, {{"count", count}});
}

std::uint8_t engine_cursor_style(TerminalCursorShape shape) {
  switch (shape) {
    case TerminalCursorShape::Block: return 1;
    case TerminalCursorShape::Bar: return 0;
    case TerminalCursorShape::Underline: return 2;
  }
  // Reached only by a value outside the enumerators, which then gets the block's style.
  return 1;
}

// Matches exactly, with no trimming or case folding, unlike the language setting.
std::optional<TerminalCursorShape> parse_cursor_shape(std::string_view text) {
  if (text == "block") return TerminalCursorShape::Block;
  if (text == "bar") return TerminalCursorShape::Bar;
  if (text == "underline") return TerminalCursorShape::Underline;
  return std::nullopt;
}

std::optional<SshFilesMode> parse_ssh_files_mode(std::string_view text) {
  if (text == "off") return SshFilesMode::Off;
  if (text == "ask") return SshFilesMode::Ask;
  if (text == "upload") return SshFilesMode::Upload;
  return std::nullopt;
}

std::optional<std::uint8_t> parse_toast_seconds(std::string_view text) {
  text = unicode::trim_white_space(text);
  // Drops one plus sign only: "+30" gives 30, while "++30" fails at the second sign and "+" alone
  // is empty.
  if (text.starts_with('+')) text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  unsigned value = 0;
  for (char c : text) {
    if (!ascii_digit(c)) return std::nullopt;
    value = value * 10 + static_cast<unsigned>(c - '0');
    // Stopping above 255 keeps a long run of digits from overflowing `value`. Leading zeros pass,
    // so "0030" is 30.
    if (value > 255) return std::nullopt;
  }
  if (value < 10 || value > 60) return std::nullopt;
  return static_cast<std::uint8_t>(value);
}

// Checks the shape only, not whether the language exists. "pt-BR" passes with a first part of 2
// letters and a second of 2; "en-" fails because the part after the dash is empty, and "e" because
// the first part needs 2 or 3 letters.
bool is_language_tag(std::string_view text) {
  size_t start = 0;
  bool first = true;
  while (true) {
    const size_t dash = text.find('-', start);
    const std::string_view part = text.substr(start, dash == std::string_view::npos ? text.npos : dash - start);
    if (first) {
      if (part.size() < 2 || part.size() > 3) return false;
      for (char c : part) {
        if (!ascii_alpha(c)) return false;
      }
    } else {
      if (part.empty() || part.size() > 8) return false;
      for (char c : part) {
        if (!ascii_alpha(c) && !ascii_digit(c)) return false;
      }
    }
    if (dash == std::string_view::npos) return true;
    start = dash + 1;
    first = false;
  }
}

LanguageParse parse_language_setting(std::string_view text) {
  text = unicode::trim_white_space(text);
  // Has to come before the tag check: "system" has six letters, too many for a first part, and
  // would end up Invalid. Blank text also means System.
  if (text.empty() || equals_nocase(text, "system")) return {LanguageParse::Kind::System, {}};
  if (is_language_tag(text)) return {LanguageParse::Kind::Tag, std::string(text)};
  return {LanguageParse::Kind::Invalid, {}};
}

}  // namespace vexa::app
