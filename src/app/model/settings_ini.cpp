/*
 * Turns settings text into a Settings value and back, and folds newly written text into text that
 * may hold other lines. Reading starts from the desktop defaults and sends key=value lines through
 * a table of parsers, so a refused value changes nothing. Writing emits the sections in a fixed
 * order and drops entries that could not be read back. Merging takes the written text as the
 * canonical values and walks the existing text line by line, keeping its comments, blank lines and
 * order. Reading and merging map former section names alike, so both agree on where a line
 * belongs.
 */
#include "app/model/settings_ini.h"

#include <arpa/inet.h>

#include <charconv>
#include <cmath>
#include <algorithm>
#include <functional>

#include "unicode/utf8.h"
#include "unicode/white_space.h"

namespace vexa::app {

// Each address comes back as inet_ntop prints it, so different spellings of one address end up
// alike: "0:0::1" becomes "::1". One bad piece refuses the whole list, and so does text without
// any address, such as "" or " , ".
std::optional<std::vector<std::string>> parse_dns_servers(std::string_view v) {
  std::vector<std::string> servers;
  // Pieces end at every "," and every white-space character.
  auto separator_at = [&](size_t pos, size_t* length) {
    const unicode::Decoded d = unicode::decode_utf8(v, pos);
    *length = d.length;
    return d.cp == U',' || unicode::is_white_space(d.cp);
  };
  size_t i = 0;
  while (i < v.size()) {
    size_t j = i;
    // Every separator_at call sets length: first the width of a character inside the piece, and at
    // the stop the width of the separator, which the last step of the loop skips. In "::1, ::2"
    // the first piece is bytes 0 to 2, the comma moves i to 4, the space gives an empty piece and
    // moves i to 5.
    size_t length = 0;
    while (j < v.size() && !separator_at(j, &length)) j += length;
    if (j > i) {
      // inet_pton reads up to a terminating zero, which a slice of the view does not have, hence
      // the copy.
      const std::string piece(v.substr(i, j - i));
      // Both buffers are sized for IPv6, the longer family; an IPv4 address fills only 4 of the 16
      // bytes.
      char text[INET6_ADDRSTRLEN] = {};
      unsigned char address[16];
      if (inet_pton(AF_INET, piece.c_str(), address) == 1) {
        inet_ntop(AF_INET, address, text, sizeof text);
      } else if (inet_pton(AF_INET6, piece.c_str(), address) == 1) {
        inet_ntop(AF_INET6, address, text, sizeof text);
      } else {
        return std::nullopt;
      }
      servers.emplace_back(text);
      // Tested after the append, so three addresses pass and a fourth refuses the list instead of
      // being cut off.
      if (servers.size() > 3) return std::nullopt;
    }
    i = j < v.size() ? j + length : j;
  }
  if (servers.empty()) return std::nullopt;
  return servers;
}

namespace {

using Apply = std::function<bool(Settings&, std::string_view)>;

// Only these exact lower-case words count; "True", "1" or an empty value gives none.
std::optional<bool> parse_bool(std::string_view v) {
  if (v == "true") return true;
  if (v == "false") return false;
  return std::nullopt;
}

// Decimal digits with one optional leading "+", 1 to 4294967295.
std::optional<uint32_t> parse_positive(std::string_view v) {
  if (v.starts_with('+')) v.remove_prefix(1);
  if (v.empty()) return std::nullopt;
  uint64_t value = 0;
  for (char c : v) {
    if (c < '0' || c > '9') return std::nullopt;
    // The limit is tested after every digit, so value is at most 4294967295 before the next step
    // and ten times that still fits in 64 bits. A very long run of digits therefore ends in a
    // refusal and cannot wrap round to a small number.
    value = value * 10 + static_cast<unsigned>(c - '0');
    if (value > UINT32_MAX) return std::nullopt;
  }
  if (value == 0) return std::nullopt;
  return static_cast<uint32_t>(value);
}

// Takes a decimal number with one optional sign, then clamps it to 10 to 32 and rounds to a whole
// size. "12.5" gives 13, "50" gives 32 and "-5" gives 10, while "12px" is refused because
// from_chars must consume the whole text. The sign is taken off by hand since from_chars accepts
// no leading "+"; a second sign, as in "+-5", fails the first-character test.
std::optional<float> parse_font_size(std::string_view v) {
  bool negative = false;
  if (v.starts_with('+') || v.starts_with('-')) {
    negative = v.front() == '-';
    v.remove_prefix(1);
  }
  double value = 0;
  const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), value);
  // "nan" and "inf" are not decimal numbers; only digits, a point and an exponent are.
  if (ec != std::errc{} || end != v.data() + v.size() || v.empty() || !(v[0] == '.' || (v[0] >= '0' && v[0] <= '9'))) {
    return std::nullopt;
  }
  if (negative) value = -value;
  if (std::isnan(value)) return std::nullopt;
  return static_cast<float>(std::round(std::clamp(value, 10.0, 32.0)));
}

// The two words are tried before the address list. Any other word, "Machine" with a capital
// included, reaches parse_dns_servers and is refused there as a bad address.
std::optional<machine::DnsSetting> parse_dns(std::string_view v) {
  if (v == "machine") return machine::DnsSetting{machine::DnsSetting::Kind::Machine, {}};
  if (v == "computer") return machine::DnsSetting{machine::DnsSetting::Kind::Computer, {}};
  std::optional<std::vector<std::string>> servers = parse_dns_servers(v);
  if (!servers) return std::nullopt;
  return machine::DnsSetting{machine::DnsSetting::Kind::Servers, std::move(*servers)};
}

// Builds the table's setter for one Settings field: it parses first and assigns only on success,
// so a refused value leaves the field untouched and returns false. T is named at each use because
// it cannot be deduced through the std::function parameter from a lambda or a plain function.
template <class T>
Apply set(T Settings::*field, std::function<std::optional<T>(std::string_view)> parse) {
  return [field, parse](Settings& s, std::string_view v) {
    auto value = parse(v);
    if (!value) return false;
    s.*field = std::move(*value);
    return true;
  };
}

Apply set_bool(bool Settings::*field) { return set<bool>(field, parse_bool); }

// The same as set, for a field one level down: a pointer to a MachineSettings member cannot be
// applied to Settings itself, so the setter goes through s.containers.
template <class T>
Apply set_machine(T machine::MachineSettings::*field, std::function<std::optional<T>(std::string_view)> parse) {
  return [field, parse](Settings& s, std::string_view v) {
    auto value = parse(v);
    if (!value) return false;
    s.containers.*field = std::move(*value);
    return true;
  };
}

// A default AutoOrNumber, holding no number, means "auto", and auto_text writes it back as that
// word. Zero is no second spelling of it, as parse_positive refuses 0.
std::optional<machine::AutoOrNumber> parse_auto_or_number(std::string_view v) {
  if (v == "auto") return machine::AutoOrNumber{};
  auto n = parse_positive(v);
  if (!n) return std::nullopt;
  return machine::AutoOrNumber{*n};
}

// The names earlier versions gave the browser sections, read as the names they have now.
constexpr std::pair<std::string_view, std::string_view> kFormerSections[] = {
    {"edge.privacy", "browser.privacy"},
    {"edge.browser", "browser.browser"},
    {"edge.regional", "browser.regional"},
};

// Returns either the argument itself or a view of a literal in the table above, so the result may
// live only as long as the text that name points into. The comparison is exact, and a name without
// a former spelling passes through unchanged.
std::string_view current_section(std::string_view name) {
  for (const auto& [former, current] : kFormerSections) {
    if (name == former) return current;
  }
  return name;
}

// One row of the reading table. Section and name are compared exactly, with the section already
// under its present name; apply reports whether the value was accepted.
struct Key {
  std::string_view section;
  std::string_view name;
  Apply apply;
};

// Built on the first call and shared by later ones. Rows serve reading only: a new setting also
// needs its line in write_settings_ini, under the same section and key, or it is read but not
// saved. The free-form sections "container-shells" and "shortcuts" have no rows, since their keys
// are not known beforehand.
const std::vector<Key>& key_table() {
  static const std::vector<Key> keys = {
      {"theme", "preset", set<render::Preset>(&Settings::theme_preset, render::parse_preset)},
      {"theme", "accent", set<render::Accent>(&Settings::accent, render::parse_accent)},
      {"theme", "font-family",
       set<std::string>(&Settings::font_family, [](std::string_view v) -> std::optional<std::string> {
         // Only the default family is accepted, so any other name in the text leaves font_family
         // as it was.
         if (v != render::kDefaultFontFamily) return std::nullopt;
         return std::string(v);
       })},
      {"theme", "font-weight", set<render::FontWeight>(&Settings::font_weight, render::parse_weight)},
      {"theme", "base-font-size", set<float>(&Settings::base_font_size, parse_font_size)},
      {"theme", "terminal-ui-scale", set<uint8_t>(&Settings::terminal_ui_scale, render::parse_scale_choice)},
      {"theme", "terminal-line-height",
       set<uint8_t>(&Settings::terminal_line_height, render::parse_scale_choice)},
      {"theme", "edge-spacing", set<render::EdgeSpacing>(&Settings::edge_spacing, render::parse_edge_spacing)},
      {"terminal.appearance", "toolbar-background",
       set<ToolbarBackground>(&Settings::toolbar_background,
                              [](std::string_view v) -> std::optional<ToolbarBackground> {
                                if (v == "transparent") return ToolbarBackground::Transparent;
                                if (v == "solid") return ToolbarBackground::Solid;
                                return std::nullopt;
                              })},
      {"terminal.appearance", "button-keys", set_bool(&Settings::button_keys)},
      {"terminal.appearance", "shortcuts", set_bool(&Settings::menu_shortcuts)},
      {"terminal.appearance", "tooltips", set_bool(&Settings::tooltips)},
      {"terminal.bell", "sound", set_bool(&Settings::bell_sound)},
      {"terminal.bell", "vibration", set_bool(&Settings::bell_vibration)},
      {"terminal.notifications", "enabled", set_bool(&Settings::notifications_enabled)},
      {"terminal.notifications", "toasts", set_bool(&Settings::toasts)},
      {"terminal.notifications", "toast-seconds", set<uint8_t>(&Settings::toast_seconds, parse_toast_seconds)},
      {"terminal.close", "app", set_bool(&Settings::confirm_close_app)},
      {"terminal.close", "tabs", set_bool(&Settings::confirm_close_tabs)},
      {"terminal.sessions", "scrollback", set<ScrollbackLimit>(&Settings::scrollback, parse_scrollback)},
      {"terminal.cursor", "shape", set<TerminalCursorShape>(&Settings::cursor_shape, parse_cursor_shape)},
      {"terminal.cursor", "blink", set_bool(&Settings::cursor_blink)},
      {"terminal.cursor", "hide-mouse", set_bool(&Settings::hide_mouse)},
      {"terminal.ssh-files", "mode", set<SshFilesMode>(&Settings::ssh_files_mode, parse_ssh_files_mode)},
      {"terminal.clipboard", "reads",
       set<ClipboardReads>(&Settings::clipboard_reads, [](std::string_view v) -> std::optional<ClipboardReads> {
         if (v == "ask") return ClipboardReads::Ask;
         if (v == "deny") return ClipboardReads::Deny;
         return std::nullopt;
       })},
      {"terminal.clipboard", "remember-reads", set_bool(&Settings::remember_clipboard_reads)},
      {"browser.privacy", "tracking-prevention",
       set<TrackingPrevention>(&Settings::tracking_prevention,
                               [](std::string_view v) -> std::optional<TrackingPrevention> {
                                 // "off" is a second spelling for reading; the writer puts "none".
                                 if (v == "none" || v == "off") return TrackingPrevention::None;
                                 if (v == "basic") return TrackingPrevention::Basic;
                                 if (v == "balanced") return TrackingPrevention::Balanced;
                                 if (v == "strict") return TrackingPrevention::Strict;
                                 return std::nullopt;
                               })},
      {"browser.browser", "accelerator-keys", set_bool(&Settings::accelerator_keys)},
      {"browser.browser", "password-autosave", set_bool(&Settings::password_autosave)},
      {"browser.browser", "general-autofill", set_bool(&Settings::general_autofill)},
      {"browser.browser", "reputation-checking", set_bool(&Settings::reputation_checking)},
      {"browser.browser", "close-confirmation", set_bool(&Settings::close_confirmation)},
      {"browser.regional", "language",
       set<LanguageSetting>(&Settings::language, [](std::string_view v) -> std::optional<LanguageSetting> {
         const LanguageParse parsed = parse_language_setting(v);
         if (parsed.kind == LanguageParse::Kind::System) return LanguageSetting{};
         if (parsed.kind == LanguageParse::Kind::Tag) return LanguageSetting{parsed.tag};
         return std::nullopt;
       })},
      {"containers", "processors", set_machine<machine::AutoOrNumber>(&machine::MachineSettings::processors, parse_auto_or_number)},
      {"containers", "memory-mb", set_machine<machine::AutoOrNumber>(&machine::MachineSettings::memory_mb, parse_auto_or_number)},
      {"containers", "disk-gb", set_machine<uint32_t>(&machine::MachineSettings::disk_gb, parse_positive)},
      {"containers", "idle-seconds", set_machine<uint32_t>(&machine::MachineSettings::idle_seconds, parse_positive)},
      {"containers", "network",
       set_machine<machine::NetworkMode>(&machine::MachineSettings::network, [](std::string_view v) -> std::optional<machine::NetworkMode> {
         if (v == "own") return machine::NetworkMode::Own;
         if (v == "relayed") return machine::NetworkMode::Relayed;
         return std::nullopt;
       })},
      {"containers", "dns", set_machine<machine::DnsSetting>(&machine::MachineSettings::dns, parse_dns)},
      {"containers", "gpu",
       [](Settings& s, std::string_view v) {
         auto b = parse_bool(v);
         if (b) s.containers.gpu = *b;
         return b.has_value();
       }},
      {"containers", "keep-running",
       [](Settings& s, std::string_view v) {
         auto b = parse_bool(v);
         if (b) s.containers.keep_running = *b;
         return b.has_value();
       }},
      {"session", "last-shell",
       [](Settings& s, std::string_view v) {
         // An empty value is refused so that last_shell stays unset rather than holding an empty
         // name.
         if (v.empty()) return false;
         s.last_shell = std::string(v);
         return true;
       }},
  };
  return keys;
}

}  // namespace

// Reads line by line and never fails as a whole: lines without "=", unknown sections and unknown
// keys are passed over, and whatever the text does not set keeps its desktop default. Empty text
// thus gives exactly Settings::defaults(true).
Settings parse_settings_ini(std::string_view text) {
  Settings s = Settings::defaults(true);
  // Empty until the first header, and no table row has an empty section, so entries above the
  // first header have no effect.
  std::string section;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    std::string_view line = text.substr(start, end == text.npos ? text.npos : end - start);
    start = end == text.npos ? text.size() : end + 1;
    if (line.ends_with('\r')) line.remove_suffix(1);
    line = unicode::trim_white_space(line);
    // Comment marks count only at the start of a line; a "#" or ";" further on belongs to the
    // value.
    if (line.empty() || line.front() == '#' || line.front() == ';') continue;
    if (line.front() == '[' && line.back() == ']' && line.size() >= 2) {
      section =
          std::string(current_section(unicode::trim_white_space(line.substr(1, line.size() - 2))));
      continue;
    }
    // The first "=" splits the line, so a value may contain more of them: "a=b=c" is key "a" with
    // value "b=c".
    const size_t eq = line.find('=');
    if (eq == line.npos) continue;
    const std::string_view key = unicode::trim_white_space(line.substr(0, eq));
    const std::string_view value = unicode::trim_white_space(line.substr(eq + 1));
    if (section == "container-shells") {
      // Free-form entries are stored under the key as written, and a repeated key replaces the
      // earlier value. An empty shell is skipped and does not erase one read before.
      if (!value.empty()) s.container_shells.insert_or_assign(std::string(key), std::string(value));
      continue;
    }
    if (section == "shortcuts") {
      // Unlike above, an empty value is stored too, so "key=" still counts as an override.
      s.shortcut_overrides.insert_or_assign(std::string(key), std::string(value));
      continue;
    }
    for (const Key& k : key_table()) {
      if (k.section == section && k.name == key) {
        // The result is ignored on purpose of the rule that a refused value changes nothing. For a
        // repeated key the last accepted value wins: "blink=true" followed by "blink=maybe" leaves
        // true.
        k.apply(s, value);
        break;
      }
    }
  }
  return s;
}

namespace {

// Collects the text and remembers the section last opened. Entries of one section must be passed
// in one run, because returning to an earlier section would open a second header for it.
class IniWriter {
 public:
  void entry(std::string_view section, std::string_view key, std::string_view value) {
    // A line break or "=" would write keys (or sections) of its own.
    if (!storable_setting(key, value)) return;
    // The header is written with the first entry that passes the check above, so a section whose
    // entries are all dropped leaves no empty header. A blank line separates sections, but none
    // comes before the first.
    if (section != section_) {
      if (!out_.empty()) out_ += '\n';
      out_ += '[';
      out_ += section;
      out_ += "]\n";
      section_ = std::string(section);
    }
    out_ += key;
    out_ += '=';
    out_ += value;
    out_ += '\n';
  }
  // Moves the text out, so it is called once, when the entries are done.
  std::string take() { return std::move(out_); }

 private:
  std::string out_;
  std::string section_;
};

const char* bool_text(bool b) { return b ? "true" : "false"; }

std::string auto_text(const machine::AutoOrNumber& n) {
  return n.fixed ? std::to_string(*n.fixed) : std::string("auto");
}

}  // namespace

// Tells whether key=value would be read back as one entry with this key. A key starting with ";"
// or "#" would read as a comment, one with "=" would be split early, and one with "[" could make a
// header, as in "[a" with the value "b]". The value may hold "=" since only the first one splits.
bool storable_setting(std::string_view key, std::string_view value) {
  const auto breaks = [](std::string_view t) { return t.find_first_of("\r\n") != std::string_view::npos; };
  const std::string_view trimmed = unicode::trim_white_space(key);
  return !trimmed.empty() && !breaks(key) && !breaks(value) &&
         key.find_first_of("=[") == std::string_view::npos && trimmed.front() != ';' &&
         trimmed.front() != '#';
}

// The two flags leave out the browser sections, or "containers" and "container-shells" together.
// In a merge, a section left out this way keeps its existing lines unless the caller lists it as
// owned.
std::string write_settings_ini(const Settings& s, bool browser_sections, bool container_sections) {
  IniWriter w;
  static constexpr const char* kPresets[] = {"Black", "White"};
  static constexpr const char* kAccents[] = {"Blue", "Rose", "Orange", "Green"};
  static constexpr const char* kWeights[] = {"Light", "Regular", "SemiBold"};
  static constexpr const char* kSpacings[] = {"none", "compact", "normal", "roomy"};
  // The masks and std::min calls keep each index inside its name table even for a value outside
  // the enum. A mask wraps, so preset 2 would be written as "Black"; std::min stops at the last
  // name, so weight 7 would be "SemiBold".
  w.entry("theme", "preset", kPresets[static_cast<int>(s.theme_preset) & 1]);
  w.entry("theme", "accent", kAccents[static_cast<int>(s.accent) & 3]);
  w.entry("theme", "font-family", s.font_family);
  w.entry("theme", "font-weight", kWeights[std::min(static_cast<int>(s.font_weight), 2)]);
  // Rounded to a whole number so that the text is "12" and not "12.000000"; parse_font_size rounds
  // as well, so the value survives the round trip.
  w.entry("theme", "base-font-size", std::to_string(static_cast<long>(std::round(s.base_font_size))));
  w.entry("theme", "terminal-ui-scale", render::scale_choice_text(s.terminal_ui_scale));
  w.entry("theme", "terminal-line-height", render::scale_choice_text(s.terminal_line_height));
  w.entry("theme", "edge-spacing", kSpacings[static_cast<int>(s.edge_spacing) & 3]);
  w.entry("terminal.appearance", "toolbar-background",
          s.toolbar_background == ToolbarBackground::Solid ? "solid" : "transparent");
  w.entry("terminal.appearance", "button-keys", bool_text(s.button_keys));
  w.entry("terminal.appearance", "shortcuts", bool_text(s.menu_shortcuts));
  w.entry("terminal.appearance", "tooltips", bool_text(s.tooltips));
  w.entry("terminal.bell", "sound", bool_text(s.bell_sound));
  w.entry("terminal.notifications", "enabled", bool_text(s.notifications_enabled));
  w.entry("terminal.notifications", "toasts", bool_text(s.toasts));
  w.entry("terminal.notifications", "toast-seconds", std::to_string(s.toast_seconds));
  w.entry("terminal.close", "app", bool_text(s.confirm_close_app));
  w.entry("terminal.close", "tabs", bool_text(s.confirm_close_tabs));
  w.entry("terminal.sessions", "scrollback", scrollback_setting_text(s.scrollback));
  // Indexed by the enum's own values, Block 0, Bar 1, Underline 2, which differ from the engine's
  // style numbers. A reordered enum needs this list reordered with it.
  static constexpr const char* kShapes[] = {"block", "bar", "underline"};
  w.entry("terminal.cursor", "shape", kShapes[std::min(static_cast<int>(s.cursor_shape), 2)]);
  w.entry("terminal.cursor", "blink", bool_text(s.cursor_blink));
  w.entry("terminal.cursor", "hide-mouse", bool_text(s.hide_mouse));
  static constexpr const char* kModes[] = {"off", "ask", "upload"};
  w.entry("terminal.ssh-files", "mode", kModes[std::min(static_cast<int>(s.ssh_files_mode), 2)]);
  w.entry("terminal.clipboard", "reads", s.clipboard_reads == ClipboardReads::Deny ? "deny" : "ask");
  w.entry("terminal.clipboard", "remember-reads", bool_text(s.remember_clipboard_reads));
  if (browser_sections) {
    static constexpr const char* kTracking[] = {"none", "basic", "balanced", "strict"};
    w.entry("browser.privacy", "tracking-prevention",
            kTracking[static_cast<int>(s.tracking_prevention) & 3]);
    w.entry("browser.browser", "accelerator-keys", bool_text(s.accelerator_keys));
    w.entry("browser.browser", "password-autosave", bool_text(s.password_autosave));
    w.entry("browser.browser", "general-autofill", bool_text(s.general_autofill));
    w.entry("browser.browser", "reputation-checking", bool_text(s.reputation_checking));
    w.entry("browser.browser", "close-confirmation", bool_text(s.close_confirmation));
    w.entry("browser.regional", "language",
            s.language.tag ? *s.language.tag : std::string("system"));
  }
  if (container_sections) {
    const machine::MachineSettings& m = s.containers;
    w.entry("containers", "processors", auto_text(m.processors));
    w.entry("containers", "memory-mb", auto_text(m.memory_mb));
    w.entry("containers", "disk-gb", std::to_string(m.disk_gb));
    w.entry("containers", "idle-seconds", std::to_string(m.idle_seconds));
    w.entry("containers", "network", m.network == machine::NetworkMode::Relayed ? "relayed" : "own");
    std::string dns;
    switch (m.dns.kind) {
      case machine::DnsSetting::Kind::Machine: dns = "machine"; break;
      case machine::DnsSetting::Kind::Computer: dns = "computer"; break;
      case machine::DnsSetting::Kind::Servers:
        // Joined with commas, as in "::1,::2", which parse_dns_servers splits again on reading.
        for (const auto& server : m.dns.servers) {
          if (!dns.empty()) dns += ',';
          dns += server;
        }
        break;
    }
    w.entry("containers", "dns", dns);
    w.entry("containers", "gpu", bool_text(m.gpu));
    w.entry("containers", "keep-running", bool_text(m.keep_running));
  }
  if (s.last_shell) w.entry("session", "last-shell", *s.last_shell);
  if (container_sections) {
    for (const auto& [k, v] : s.container_shells) w.entry("container-shells", k, v);
  }
  // std::map iterates in key order, so equal settings give equal text however the overrides were
  // added.
  for (const auto& [k, v] : s.shortcut_overrides) w.entry("shortcuts", k, v);
  return w.take();
}

}  // namespace vexa::app

namespace vexa::app {

namespace {

// One line taken apart for the merge. The views point into the text given to classify, which must
// outlive them. With both flags false the line is blank, a comment or something unreadable, and
// name is empty.
struct IniLine {
  std::string_view text;     // as written, without the line end
  std::string_view trimmed;
  bool header = false;       // "[name]"
  std::string_view name;     // section (header) or key (entry)
  bool entry = false;        // "key=value"
};

// Sorts lines by the same tests and in the same order as parse_settings_ini, header before entry,
// so "[a=b]" is a header in both. The two must change together, or the merge would treat a line
// differently from the reader.
IniLine classify(std::string_view text) {
  IniLine line;
  line.text = text;
  line.trimmed = unicode::trim_white_space(text);
  const std::string_view t = line.trimmed;
  if (t.empty() || t.front() == '#' || t.front() == ';') return line;
  if (t.size() >= 2 && t.front() == '[' && t.back() == ']') {
    line.header = true;
    line.name = unicode::trim_white_space(t.substr(1, t.size() - 2));
  } else if (const size_t eq = t.find('='); eq != t.npos) {
    line.entry = true;
    line.name = unicode::trim_white_space(t.substr(0, eq));
  }
  return line;
}

// A final line break does not produce an extra empty line: "a\n" and "a" both give one line,
// "a\n\nb" gives three. A "\r" before the break stays in the line.
std::vector<std::string_view> split_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  size_t start = 0;
  while (start < text.size()) {
    const size_t end = text.find('\n', start);
    lines.push_back(text.substr(start, end == text.npos ? text.npos : end - start));
    start = end == text.npos ? text.size() : end + 1;
  }
  return lines;
}

// A section of the canonical text. written runs parallel to entries and marks the keys already in
// the output, so that each is put out once.
struct CanonicalSection {
  std::string_view name;
  std::vector<std::pair<std::string_view, std::string_view>> entries;  // key, whole line
  std::vector<bool> written;
};

}  // namespace

// Existing lines decide the layout and canonical ones the values. A known key is replaced where it
// stands, missing keys go to the end of their section, and missing sections go to the end of the
// text. Unknown keys stay, except in owned sections. With empty existing text, all canonical
// sections are appended in their order.
std::string merge_settings_ini(std::string_view existing, std::string_view canonical,
                               std::span<const std::string_view> owned_sections) {
  std::vector<CanonicalSection> sections;
  for (std::string_view text : split_lines(canonical)) {
    const IniLine line = classify(text);
    if (line.header) sections.push_back({line.name, {}, {}});
    if (line.entry && !sections.empty()) sections.back().entries.emplace_back(line.name, line.trimmed);
  }
  // Done once all entries are collected, so the sizes match. From here on sections no longer
  // grows, which keeps the pointers from find_section valid.
  for (auto& section : sections) section.written.assign(section.entries.size(), false);
  auto find_section = [&](std::string_view name) -> CanonicalSection* {
    for (auto& section : sections) {
      if (section.name == name) return &section;
    }
    return nullptr;
  };

  std::string out;
  std::string blanks;  // blank lines held back so that added keys go before them
  std::vector<std::string_view> seen;
  CanonicalSection* current = nullptr;
  bool owned = false;
  // Writes the keys of the current section not yet put out. It appends to out directly and leaves
  // blanks waiting: if "accent" is missing from "[theme]", "preset=White", blank line,
  // "[terminal.bell]", it lands right after preset and the blank line still precedes the next
  // header.
  auto add_missing = [&] {
    if (current == nullptr) return;
    for (size_t i = 0; i < current->entries.size(); ++i) {
      if (current->written[i]) continue;
      out.append(current->entries[i].second).push_back('\n');
      current->written[i] = true;
    }
  };
  auto put = [&](std::string_view text) {
    out += blanks;
    blanks.clear();
    out.append(text).push_back('\n');
  };
  for (std::string_view text : split_lines(existing)) {
    const IniLine line = classify(text);
    if (line.trimmed.empty()) {
      blanks.append(text).push_back('\n');
      continue;
    }
    if (line.header) {
      // Must come before current changes and before the new header is put, or the missing keys
      // would land under the wrong section.
      add_missing();
      const std::string_view name = current_section(line.name);
      current = find_section(name);
      owned = std::find(owned_sections.begin(), owned_sections.end(), name) != owned_sections.end();
      seen.push_back(name);
      // A section under its former name is written under its name now.
      put(name == line.name ? std::string(text) : "[" + std::string(name) + "]");
      continue;
    }
    if (line.entry && current != nullptr) {
      bool known = false;
      for (size_t i = 0; i < current->entries.size(); ++i) {
        if (current->entries[i].first != line.name) continue;
        known = true;
        // The first line with this key takes the canonical value; later duplicates are dropped.
        // Since the reader lets the last one win, a stale duplicate left in place would override
        // the new value.
        if (!current->written[i]) put(current->entries[i].second);
        current->written[i] = true;
        break;
      }
      if (known) continue;
    }
    // In an owned section a key absent from the canonical text has been removed, so its line goes;
    // otherwise a deleted override would return at the next read. This also holds when the
    // canonical text lacks the whole section. Comments do not count as entries and stay.
    if (line.entry && owned) continue;
    put(text);
  }
  // No header follows the last section, so its missing keys are added here, still ahead of the
  // trailing blank lines.
  add_missing();
  out += blanks;
  for (auto& section : sections) {
    // seen holds present names, so a section found under its former name is not appended a second
    // time.
    if (std::find(seen.begin(), seen.end(), section.name) != seen.end()) continue;
    // Adds the separating blank line only if the text does not already end with one.
    if (!out.empty() && !out.ends_with("\n\n")) out += '\n';
    out += '[';
    out += section.name;
    out += "]\n";
    current = &section;
    add_missing();
  }
  return out;
}

}  // namespace vexa::app
