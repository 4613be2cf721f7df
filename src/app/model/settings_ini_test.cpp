/*
 * Checks that settings text and the Settings struct turn into each other without loss, and that
 * values which would break the line format stay out of the written file. Parsing starts from the
 * desktop defaults, so a rejected line shows as a default still in place. One full default file is
 * the reference for the writer, a table of short texts drives the reader, and a seeded random
 * round trip joins the two. The remaining tests call the value parsers, defaults and labels
 * directly.
 */
#include "app/model/settings_ini.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>

namespace vexa::app {
namespace {

// The writer's output is compared with this byte for byte, so a changed default, key order or
// spelling must be changed here too. One blank line separates sections and none follows the last.
// Sections that are empty by default, such as [shortcuts] and [container-shells], do not appear.
const std::string kDefaultFile =
    "[theme]\npreset=Black\naccent=Blue\nfont-family=Cascadia Mono\nfont-weight=Regular\n"
    "base-font-size=12\nterminal-ui-scale=1.00\nterminal-line-height=1.00\nedge-spacing=normal\n"
    "\n[terminal.appearance]\ntoolbar-background=transparent\nbutton-keys=true\nshortcuts=true\n"
    "tooltips=true\n\n[terminal.bell]\nsound=true\n\n[terminal.notifications]\nenabled=true\n"
    "toasts=true\ntoast-seconds=10\n\n[terminal.close]\napp=true\ntabs=true\n\n"
    "[terminal.sessions]\nscrollback=10000\n\n[terminal.cursor]\nshape=block\nblink=false\n"
    "hide-mouse=false\n\n[terminal.ssh-files]\nmode=ask\n\n[terminal.clipboard]\nreads=ask\n"
    "remember-reads=false\n\n[browser.privacy]\n"
    "tracking-prevention=balanced\n\n[browser.browser]\naccelerator-keys=true\npassword-autosave=false\n"
    "general-autofill=true\nreputation-checking=true\nclose-confirmation=true\n\n[browser.regional]\n"
    "language=system\n\n[containers]\nprocessors=auto\nmemory-mb=auto\ndisk-gb=1024\n"
    "idle-seconds=30\nnetwork=own\ndns=machine\ngpu=false\nkeep-running=false\n";

TEST(SettingsIniTest, DefaultsAreWrittenCanonically) {
  EXPECT_EQ(write_settings_ini(Settings::defaults(true), true, true), kDefaultFile);
  const std::string minimal = write_settings_ini(Settings::defaults(true), false, false);
  // Ending at the clipboard section shows that the container sections are gone too, since the full
  // file places them after this point.
  EXPECT_TRUE(minimal.ends_with("[terminal.clipboard]\nreads=ask\nremember-reads=false\n"));
  EXPECT_EQ(minimal.find("[browser."), std::string::npos);
  EXPECT_EQ(parse_settings_ini(""), Settings::defaults(true));
  EXPECT_EQ(parse_settings_ini("# only\n; comments\n"), Settings::defaults(true));
}

// Section and key names are matched by exact case. Some values, such as the preset and the
// language's "system", ignore case; others, such as the cursor shape and "unlimited", do not.
// Spaces inside the brackets and around "=" are dropped, but nothing else may follow a header or
// value: "[theme] ; note" is no header and "White # dark" is no preset.
TEST(SettingsIniTest, LinesAndValues) {
  using Check = std::function<bool(const Settings&)>;
  struct Case {
    std::string text;
    Check check;
  };
  // Captured by reference and compared in the containers case, so it has to outlive the table.
  const Settings d = Settings::defaults(true);
  // Numbers follow different rules by key. The font size is rounded and clamped: 12.5 gives 13, 9
  // gives 10, 40 and the float-overflowing 1e39 give 32, while abc, nan and inf leave 12. Toast
  // seconds are not clamped, so 61 leaves 10. The scale counts steps of 0.05 above 1.00, so 1.25
  // gives 5. For memory, 4294967296 is one more than 32 bits hold and leaves auto. An empty
  // container shell is dropped, but an empty shortcut override is kept.
  const Case cases[] = {
      {"preset=White\n[theme]\n", [&](auto& s) { return s.theme_preset == render::Preset::Black; }},
      {"[ theme ]\npreset=White", [](auto& s) { return s.theme_preset == render::Preset::White; }},
      {"[Theme]\npreset=White", [](auto& s) { return s.theme_preset == render::Preset::Black; }},
      {"[theme]\n  PRESET = White", [](auto& s) { return s.theme_preset == render::Preset::Black; }},
      {"[theme]\npreset = WHITE", [](auto& s) { return s.theme_preset == render::Preset::White; }},
      {"\xEF\xBB\xBF[theme]\npreset=White", [](auto& s) { return s.theme_preset == render::Preset::Black; }},
      {"[theme] ; note\npreset=White", [](auto& s) { return s.theme_preset == render::Preset::Black; }},
      {"[theme]\r\npreset=White\r\n", [](auto& s) { return s.theme_preset == render::Preset::White; }},
      {"[theme]\npreset=White\npreset=black", [](auto& s) { return s.theme_preset == render::Preset::Black; }},
      {"[theme]\nfont-family=DejaVu Sans Mono", [](auto& s) { return s.font_family == "Cascadia Mono"; }},
      {"[theme]\nbase-font-size=12.5", [](auto& s) { return s.base_font_size == 13.0f; }},
      {"[theme]\nbase-font-size=9", [](auto& s) { return s.base_font_size == 10.0f; }},
      {"[theme]\nbase-font-size=40", [](auto& s) { return s.base_font_size == 32.0f; }},
      {"[theme]\nbase-font-size=abc", [](auto& s) { return s.base_font_size == 12.0f; }},
      {"[theme]\nbase-font-size=nan", [](auto& s) { return s.base_font_size == 12.0f; }},
      {"[theme]\nbase-font-size=inf", [](auto& s) { return s.base_font_size == 12.0f; }},
      {"[theme]\nbase-font-size=1e39", [](auto& s) { return s.base_font_size == 32.0f; }},
      {"[theme]\nbase-font-size=-0", [](auto& s) { return s.base_font_size == 10.0f; }},
      {"[theme]\nterminal-ui-scale=1.25", [](auto& s) { return s.terminal_ui_scale == 5; }},
      {"[theme]\nterminal-ui-scale=1.5", [](auto& s) { return s.terminal_ui_scale == 0; }},
      {"[terminal.sessions]\nscrollback=1500", [](auto& s) { return s.scrollback == ScrollbackLimit{10000}; }},
      {"[terminal.sessions]\nscrollback=unlimited", [](auto& s) { return !s.scrollback.lines; }},
      {"[terminal.sessions]\nscrollback=Unlimited", [](auto& s) { return s.scrollback == ScrollbackLimit{10000}; }},
      {"[terminal.notifications]\ntoast-seconds=+15", [](auto& s) { return s.toast_seconds == 15; }},
      {"[terminal.notifications]\ntoast-seconds=015", [](auto& s) { return s.toast_seconds == 15; }},
      {"[terminal.notifications]\ntoast-seconds=61", [](auto& s) { return s.toast_seconds == 10; }},
      {"[terminal.cursor]\nshape=Bar", [](auto& s) { return s.cursor_shape == TerminalCursorShape::Block; }},
      {"[terminal.bell]\nsound=True", [](auto& s) { return s.bell_sound; }},
      {"[terminal.clipboard]\nreads=deny", [](auto& s) { return s.clipboard_reads == ClipboardReads::Deny; }},
      {"[terminal.clipboard]\nreads=allow", [](auto& s) { return s.clipboard_reads == ClipboardReads::Ask; }},
      {"[terminal.clipboard]\nremember-reads=true", [](auto& s) { return s.remember_clipboard_reads; }},
      {"[terminal.bell]\nsound=false", [](auto& s) { return !s.bell_sound; }},
      {"[browser.privacy]\ntracking-prevention=off", [](auto& s) { return s.tracking_prevention == TrackingPrevention::None; }},
      {"[browser.regional]\nlanguage=SYSTEM", [](auto& s) { return !s.language.tag; }},
      {"[browser.regional]\nlanguage=de-CH", [](auto& s) { return s.language.tag == "de-CH"; }},
      {"[browser.regional]\nlanguage=en_US", [](auto& s) { return !s.language.tag; }},
      {"[containers]\ndns=1.1.1.1, 8.8.8.8", [](auto& s) { return s.containers.dns.servers == std::vector<std::string>{"1.1.1.1", "8.8.8.8"}; }},
      {"[containers]\ndns=1.1.1.1 2.2.2.2 3.3.3.3 4.4.4.4", [](auto& s) { return s.containers.dns.kind == machine::DnsSetting::Kind::Machine; }},
      {"[containers]\ndns=,", [](auto& s) { return s.containers.dns.kind == machine::DnsSetting::Kind::Machine; }},
      {"[containers]\ndns=Machine", [](auto& s) { return s.containers.dns.servers.empty() && s.containers.dns.kind == machine::DnsSetting::Kind::Machine; }},
      {"[containers]\ndns=2001:DB8:0:0:0:0:0:1", [](auto& s) { return s.containers.dns.servers == std::vector<std::string>{"2001:db8::1"}; }},
      {"[containers]\ndisk-gb=0\nidle-seconds=0\nprocessors=0", [&](auto& s) { return s.containers == d.containers; }},
      {"[containers]\nprocessors=+4", [](auto& s) { return s.containers.processors.fixed == 4u; }},
      {"[containers]\nmemory-mb=4294967296", [](auto& s) { return !s.containers.memory_mb.fixed; }},
      {"[session]\nlast-shell=", [](auto& s) { return !s.last_shell; }},
      {"[container-shells]\nweb=\ndb=/bin/bash", [](auto& s) { return s.container_shells == std::map<std::string, std::string>{{"db", "/bin/bash"}}; }},
      {"[shortcuts]\nhost.tab.new=\n=x", [](auto& s) { return s.shortcut_overrides == std::map<std::string, std::string>{{"", "x"}, {"host.tab.new", ""}}; }},
      {"[theme]\npreset=White # dark", [](auto& s) { return s.theme_preset == render::Preset::Black; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_TRUE(c.check(parse_settings_ini(c.text)));
  }
}

// The values drawn must all be ones the reader accepts; others would fall back to defaults and
// compare unequal.
TEST(SettingsIniTest, WrittenValuesReadBack) {
  // The fixed seed gives the same 200 rounds on each run, and taking the remainder, unlike a
  // standard distribution, gives the same picks with every standard library.
  std::mt19937 random(7);
  auto pick = [&](int n) { return static_cast<int>(random() % n); };
  for (int round = 0; round < 200; ++round) {
    Settings s = Settings::defaults(true);
    s.theme_preset = static_cast<render::Preset>(pick(2));
    s.accent = static_cast<render::Accent>(pick(4));
    s.font_weight = static_cast<render::FontWeight>(pick(3));
    // 10 to 32, both ends included, which is the range the reader clamps to.
    s.base_font_size = static_cast<float>(10 + pick(23));
    s.terminal_ui_scale = static_cast<uint8_t>(pick(21));
    s.terminal_line_height = static_cast<uint8_t>(pick(21));
    s.edge_spacing = static_cast<render::EdgeSpacing>(pick(4));
    s.button_keys = pick(2);
    s.toast_seconds = static_cast<uint8_t>(10 + pick(51));
    // A limit has to be one the reader knows: 1500, for instance, would come back as the default
    // 10000.
    s.scrollback = pick(2) ? ScrollbackLimit{std::nullopt} : ScrollbackLimit{50000};
    s.cursor_shape = static_cast<TerminalCursorShape>(pick(3));
    s.ssh_files_mode = static_cast<SshFilesMode>(pick(3));
    s.tracking_prevention = static_cast<TrackingPrevention>(pick(4));
    s.language = pick(2) ? LanguageSetting{} : LanguageSetting{"zh-Hant-TW"};
    // Starts at 1, as a 0 would be rejected and read back as auto.
    s.containers.processors = pick(2) ? machine::AutoOrNumber{} : machine::AutoOrNumber{static_cast<uint32_t>(1 + pick(64))};
    // The IPv6 address is already in its short form; a long one would be read back shortened and
    // compare unequal.
    s.containers.dns = pick(2) ? machine::DnsSetting{} : machine::DnsSetting{machine::DnsSetting::Kind::Servers, {"10.0.0.1", "fd00::53"}};
    s.containers.gpu = pick(2);
    if (pick(2)) s.last_shell = "bash";
    if (pick(2)) s.container_shells["web"] = "/bin/sh";
    // Both an empty override and one with a comma and plus signs must survive as plain text; the
    // reader does not turn them into key combinations.
    if (pick(2)) s.shortcut_overrides["host.tab.new"] = pick(2) ? "" : "Ctrl+T, Ctrl+Shift+N";
    EXPECT_EQ(parse_settings_ini(write_settings_ini(s, true, true)), s) << write_settings_ini(s, true, true);
  }
}

// A line break in a value, or "=" in a key, would write keys and sections of its own.
TEST(SettingsIniTest, ValuesThatWouldInjectLinesAreNotWritten) {
  Settings s = Settings::defaults(true);
  // Written as it stands, this would open another [theme] section and set the preset to White.
  s.last_shell = "bash\n[theme]\npreset=White";
  // The "=" would end the first key early, and the line break in the second value would add an
  // entry named accent. Only the third fits on one line.
  s.container_shells = {{"web=x", "sh"}, {"db", "bash\r\naccent=Rose"}, {"ok", "zsh"}};
  s.shortcut_overrides = {{"host.tab.new\n[theme]", "named:F2"}};
  // The container sections must be on here, or the shells would be missing for the wrong reason.
  const std::string text = write_settings_ini(s, false, true);
  const Settings back = parse_settings_ini(text);
  EXPECT_EQ(back.theme_preset, render::Preset::Black) << text;
  EXPECT_EQ(back.accent, render::Accent::Blue) << text;
  EXPECT_FALSE(back.last_shell) << text;
  EXPECT_EQ(back.container_shells, (std::map<std::string, std::string>{{"ok", "zsh"}})) << text;
  EXPECT_TRUE(back.shortcut_overrides.empty()) << text;
  EXPECT_TRUE(storable_setting("host.tab.new", "ctrl+alt+char:n"));
  EXPECT_FALSE(storable_setting("; note", "x"));
  EXPECT_FALSE(storable_setting(" ", "x"));
}

TEST(SettingsTest, TouchDefaultsDifferInFiveKeys) {
  const Settings desktop = Settings::defaults(true);
  Settings touch = Settings::defaults(false);
  EXPECT_EQ(touch.terminal_ui_scale, 5);
  EXPECT_EQ(touch.terminal_line_height, 5);
  EXPECT_EQ(touch.edge_spacing, render::EdgeSpacing::Compact);
  EXPECT_FALSE(touch.button_keys);
  EXPECT_FALSE(touch.menu_shortcuts);
  // Levelling the fields that are allowed to differ and then comparing the whole structs shows
  // that the rest agree. A further touch difference fails the last check until it is copied here
  // too.
  touch.terminal_ui_scale = desktop.terminal_ui_scale;
  touch.terminal_line_height = desktop.terminal_line_height;
  touch.ui_text_scale = desktop.ui_text_scale;
  touch.ui_line_height = desktop.ui_line_height;
  touch.edge_spacing = desktop.edge_spacing;
  touch.button_keys = touch.menu_shortcuts = true;
  EXPECT_EQ(touch, desktop);
}

TEST(SettingsTest, ValueParsers) {
  EXPECT_EQ(parse_scrollback(" 20000 "), ScrollbackLimit{20000});
  // Unlike toast seconds, scrollback takes neither a sign nor a leading zero; 1500 is well formed
  // but not an accepted limit.
  for (const char* bad : {"010000", "10,000", "+10000", "Unlimited", "1500"}) {
    EXPECT_FALSE(parse_scrollback(bad)) << bad;
  }
  EXPECT_EQ(parse_toast_seconds("+60"), 60);
  EXPECT_EQ(parse_toast_seconds("060"), 60);
  for (const char* bad : {"9", "61", "256", "+", "-", "1 0"}) EXPECT_FALSE(parse_toast_seconds(bad)) << bad;
  for (const char* tag : {"en-US", "de", "zh-Hant-TW", "fr-FR"}) EXPECT_TRUE(is_language_tag(tag)) << tag;
  for (const char* bad : {"e", "english", "en_US", "en-", "en--US", "", "-en"}) EXPECT_FALSE(is_language_tag(bad)) << bad;
  EXPECT_EQ(parse_language_setting("  System ").kind, LanguageParse::Kind::System);
  EXPECT_EQ(parse_cursor_shape("bar"), TerminalCursorShape::Bar);
  EXPECT_FALSE(parse_cursor_shape("Bar"));
}

TEST(SettingsTest, ScrollbackChoiceLabels) {
  // 999 stays below the first separator, and 1,005 shows that the group after the comma keeps its
  // zeros.
  const std::pair<ScrollbackLimit, const char*> cases[] = {
      {{1000}, "1,000 lines"},     {{10000}, "10,000 lines"}, {{100000}, "100,000 lines"},
      {{999}, "999 lines"},        {{1005}, "1,005 lines"},
      {{std::nullopt}, "Unlimited"},
  };
  for (const auto& [limit, label] : cases) EXPECT_EQ(scrollback_choice_text(limit), label);
}

}  // namespace
}  // namespace vexa::app
