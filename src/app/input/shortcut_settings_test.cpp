// The "shortcuts" section through the real settings file: what the bindings write reads back,
// a hand-edited file applies per command, and a file of an earlier version still loads.
#include <stdlib.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/input/shortcut_bindings.h"
#include "app/model/preferences_store.h"

namespace vexa::app {
namespace {

namespace fs = std::filesystem;

class ShortcutSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the unique name over the X characters, so the pattern must be a writable
    // array and not a pointer to a literal. Each test gets a folder of its own.
    char pattern[] = "/tmp/vexa-shortcuts-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
  }
  void TearDown() override { fs::remove_all(folder_); }

  std::string file_text() const {
    // Binary mode keeps the line ends as written, which the exact searches for "\n" rely on. A
    // file that cannot be opened reads as empty text.
    std::ifstream in(folder_ / "vexa.ini", std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
  }

  fs::path folder_;
};

// Dereferences the parse result unchecked, so it is only for specs known to parse.
KeyCombo spec(const char* text) { return *parse_key_spec(text); }

TEST_F(ShortcutSettingsTest, ChangedBindingsSurviveSaveAndLoad) {
  ShortcutBindings edited = new_shortcut_bindings(KeyboardStyle::Standard, true);
  // u+2b is the code point of the plus sign, which as a bare character would look like the
  // separator between the parts of a spec.
  ASSERT_EQ(set_command_bindings(edited, CommandId::TabNew,
                                 {spec("ctrl+alt+char:t"), spec("shift+meta+char:u+2b")})
                .kind,
            BindingChange::Kind::Set);
  // An empty list leaves the command with no keys. That has to be saved as a change of its own, or
  // loading would bring the default back.
  ASSERT_EQ(set_command_bindings(edited, CommandId::TabClose, {}).kind, BindingChange::Kind::Set);
  ASSERT_EQ(set_command_bindings(edited, CommandId::NavigationReload, {spec("named:F5")}).kind,
            BindingChange::Kind::Set);
  ASSERT_EQ(set_command_bindings(edited, CommandId::ListPin,
                                 {spec("code:Numpad0"), spec("alt?+char:u+20")})
                .kind,
            BindingChange::Kind::Set);

  const PreferencesStore store(folder_ / "vexa.ini", true, true);
  Settings settings = Settings::defaults(true);
  settings.shortcut_overrides = shortcut_overrides_section(edited);
  ASSERT_TRUE(store.save(settings));
  // The line breaks on both sides tie the match to a whole line, so a longer line that merely
  // contains the text does not pass.
  EXPECT_NE(file_text().find("\n[shortcuts]\n"), std::string::npos) << file_text();
  EXPECT_NE(file_text().find("\nhost.tab.new=ctrl+alt+char:t, shift+meta+char:u+2b\n"),
            std::string::npos)
      << file_text();

  const auto loaded = store.load();
  ASSERT_TRUE(loaded);
  // Starts from fresh defaults, so whatever differs from them after loading can only have come
  // from the file.
  ShortcutBindings reread = new_shortcut_bindings(KeyboardStyle::Standard, true);
  load_shortcut_overrides(reread, loaded->shortcut_overrides);
  // Goes through the whole registry and not just the four edited commands, so an override that
  // leaks into another command fails too.
  for (const ShortcutCommand& command : shortcut_registry()) {
    EXPECT_EQ(bindings_of_command(reread, command.command),
              bindings_of_command(edited, command.command))
        << command.id;
  }
}

TEST_F(ShortcutSettingsTest, HandEditedSectionAppliesPerCommand) {
  // The stream is a temporary, closed at the end of this statement, so the text is on disk before
  // the store reads it.
  std::ofstream(folder_ / "vexa.ini") << "[shortcuts]\n"
                                         "host.tab.new =\n"
                                         "host.tab.close = ctrl+char:n, bogus\n"
                                         "host.copy = ctrl+char:c,ctrl+char:x\n"
                                         "host.paste = ctrl+char:v, ctrl+char:v\n"
                                         "host.tab.next = ctrl+named:PageDown\n"
                                         "browser.navigation.back = alt+char:b\n";
  const auto loaded = PreferencesStore(folder_ / "vexa.ini", false, false).load();
  ASSERT_TRUE(loaded);
  ShortcutBindings bindings = new_shortcut_bindings(KeyboardStyle::Standard, false);
  load_shortcut_overrides(bindings, loaded->shortcut_overrides);
  // A key with nothing after the equals sign means no shortcut; it does not fall back to the
  // default.
  EXPECT_TRUE(bindings_of_command(bindings, CommandId::TabNew).empty());
  // One unreadable entry rejects the whole line: ctrl+char:n is well formed, but bogus beside it
  // leaves the command at ctrl+shift+char:w.
  EXPECT_EQ(bindings_of_command(bindings, CommandId::TabClose),
            (std::vector<KeyCombo>{spec("ctrl+shift+char:w")}));
  // Neither of the two combinations is taken over, and the command keeps its single earlier one.
  // The lines after it still apply.
  EXPECT_EQ(bindings_of_command(bindings, CommandId::Copy),
            (std::vector<KeyCombo>{spec("ctrl+shift+char:c")}));
  // The same combination given twice is kept once.
  EXPECT_EQ(bindings_of_command(bindings, CommandId::Paste),
            (std::vector<KeyCombo>{spec("ctrl+char:v")}));
  EXPECT_EQ(bindings_of_command(bindings, CommandId::TabNext),
            (std::vector<KeyCombo>{spec("ctrl+named:PageDown")}));
  // These bindings were made with false as the second argument and have no entry for this command;
  // the line for it in the file does not create one.
  EXPECT_FALSE(bindings.has_entry(CommandId::NavigationBack));
}

// Earlier versions named the browser sections and commands "edge.*": a file written so loads as
// one with the present names does, and saving it writes the present names only.
TEST_F(ShortcutSettingsTest, EarlierBrowserNamesLoadAndSavingWritesThePresentOnes) {
  for (const std::string prefix : {"edge", "browser"}) {
    SCOPED_TRACE(prefix);
    // Opening the file again truncates it, so the second pass does not see what the first one
    // saved.
    std::ofstream(folder_ / "vexa.ini")
        << "# mine\n[" << prefix << ".privacy]\ntracking-prevention=strict\n"
        << "[" << prefix << ".browser]\npassword-autosave=true\n"
        << "[" << prefix << ".regional]\nlanguage=de-CH\n"
        << "[shortcuts]\n"
        << prefix << ".navigation.back = alt+char:b\n"
        << prefix << ".zoom.reset =\n";
    const PreferencesStore store(folder_ / "vexa.ini", true, false);
    auto loaded = store.load();
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->tracking_prevention, TrackingPrevention::Strict);
    EXPECT_TRUE(loaded->password_autosave);
    EXPECT_EQ(loaded->language.tag, "de-CH");
    ShortcutBindings bindings = new_shortcut_bindings(KeyboardStyle::Standard, true);
    load_shortcut_overrides(bindings, loaded->shortcut_overrides);
    EXPECT_EQ(bindings_of_command(bindings, CommandId::NavigationBack),
              (std::vector<KeyCombo>{spec("alt+char:b")}));
    EXPECT_TRUE(bindings_of_command(bindings, CommandId::BrowserZoomReset).empty());

    // Replaces the section as loaded with one generated from the bindings, which is what an edit
    // would save.
    loaded->shortcut_overrides = shortcut_overrides_section(bindings);
    ASSERT_TRUE(store.save(*loaded));
    const std::string text = file_text();
    EXPECT_EQ(text.find("edge."), std::string::npos) << text;
    // The leading comment must survive the save. password-autosave is searched apart from its
    // section heading, so other keys may stand between the two.
    for (const char* line :
         {"# mine\n", "[browser.privacy]\ntracking-prevention=strict\n", "[browser.browser]\n",
          "\npassword-autosave=true\n", "[browser.regional]\nlanguage=de-CH\n",
          "\nbrowser.navigation.back=alt+char:b\n", "\nbrowser.zoom.reset=\n"}) {
      EXPECT_NE(text.find(line), std::string::npos) << line << " in\n" << text;
    }
    const auto reread = store.load();
    ASSERT_TRUE(reread);
    // Compares the settings as a whole, so a field that the save loses or alters fails here even
    // if no line above names it.
    EXPECT_EQ(*reread, *loaded);
  }
}

}  // namespace
}  // namespace vexa::app
