// The Terminal and Theme pages: their forms, choices and actions, and what the App does with
// them on an App with two shell tabs and a settings file in a temporary folder.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <limits>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/app_core.h"
#include "app/fakes/fake_app_parts.h"
#include "app/fakes/fake_platform_services.h"
#include "app/fakes/fake_shells.h"
#include "app/fakes/fake_window_handle.h"
#include "app/input/shortcut_pages.h"
#include "app/model/app_action.h"
#include "app/model/dock_tree.h"
#include "app/model/page_record.h"
#include "app/model/window_state.h"
#include "app/pages/about_pages.h"
#include "app/pages/settings_pages.h"
#include "app/pages/theme_page.h"
#include "app/terminal_view/terminal_settings_page.h"
#include "base/fake_time_source.h"

namespace vexa::app {
namespace {

// These tests drive settings pages in two ways. The first builds a page directly and reads its
// fields, choices, buttons and banner. The second opens pages on an App whose preferences file
// sits in a temporary folder, then performs the actions the pages return. In both, a page only
// returns an AppAction, and nothing outside the page changes until a test hands that action to the
// App through carry_out. The helpers find fields, buttons and rows by their visible label, so a
// reworded label breaks the tests that name it.
std::vector<std::string> labels(const Page& page) {
  std::vector<std::string> out;
  for (const FormField& f : page.form_fields()) out.push_back(f.label);
  return out;
}

std::vector<std::string> button_labels(const Page& page) {
  std::vector<std::string> out;
  for (const FooterButton& b : page.buttons()) out.push_back(b.label);
  return out;
}

// A label that is missing gives the number of fields, one past the last index. The callers rely on
// that: at() in value_of then throws, and pick gets no choices and reports the field.
std::size_t field_index(const Page& page, std::string_view label) {
  const std::vector<std::string> all = labels(page);
  return static_cast<std::size_t>(std::find(all.begin(), all.end(), label) - all.begin());
}

std::string value_of(const Page& page, std::string_view label) {
  return page.form_fields().at(field_index(page, label)).value.value_or("");
}

// Picks the choice of that label, as the field's picker does.
AppAction pick(Page& page, std::string_view field, std::string_view choice) {
  // The index travels with the action because the choice alone does not tell the page which field
  // it was picked for.
  const std::size_t index = field_index(page, field);
  const std::optional<std::vector<FieldChoice>> choices = page.field_choices(index);
  if (!choices) {
    // ASSERT macros need a void function, so the helpers that return a value record the failure
    // and hand back an empty action.
    ADD_FAILURE() << field << " has no choices";
    return {};
  }
  for (const FieldChoice& c : *choices) {
    if (c.label == choice) return page.handle_action(c.action, index);
  }
  ADD_FAILURE() << "no choice " << choice << " for " << field;
  return {};
}

AppAction press(Page& page, std::string_view button) {
  for (const FooterButton& b : page.buttons()) {
    // A footer button belongs to no field or row, hence the empty index.
    if (b.label == button) return page.handle_action(b.action, std::nullopt);
  }
  ADD_FAILURE() << "no button " << button;
  return {};
}

// This returns void so that ASSERT_NE can be used. A failed assertion leaves only this helper, and
// the calling test runs on.
void type_alert_seconds(TerminalSettingsPage& page, std::string_view text) {
  base::TextField* field = page.text_field_mut(field_index(page, "Alert stays (seconds)"));
  ASSERT_NE(field, nullptr);
  *field = base::TextField(text);
}

TEST(TerminalSettingsPage, DesktopAndTouchShowTheirOwnFieldsAndButtons) {
  const TerminalSettingsPage desktop(Settings::defaults(true), true);
  EXPECT_EQ(labels(desktop),
            (std::vector<std::string>{"Key letters on buttons", "Shortcuts in menus", "Tooltips",
                                      "Cursor shape", "Cursor blinks", "Hide mouse while typing",
                                      "Bell sound", "Alerts on screen", "Alert stays (seconds)",
                                      "Notifications when away", "Ask before quitting",
                                      "Ask before closing tabs", "Scrollback", "Pasted images and files"}));
  EXPECT_EQ(button_labels(desktop), (std::vector<std::string>{"Save", "Restore All", "Show Settings File"}));
  std::vector<std::string> sections;
  for (const FormField& f : desktop.form_fields()) {
    // Only the field that opens a section carries its name, so the fourteen desktop fields give
    // five entries here. Moving a field to the front of its section means moving the name with it.
    if (f.section) sections.push_back(*f.section);
  }
  EXPECT_EQ(sections, (std::vector<std::string>{"Buttons", "Cursor", "Alerts", "Sessions", "SSH"}));

  const TerminalSettingsPage touch(Settings::defaults(false), false);
  EXPECT_EQ(labels(touch).front(), "Key bar background");
  EXPECT_EQ(button_labels(touch), (std::vector<std::string>{"Save", "Test bell", "Restore All"}));
}

// If a field showed a text that is not among its choices, the picker would have nothing to mark as
// current. Scrollback is first moved to Unlimited so that a value other than the default is
// checked as well.
TEST(TerminalSettingsPage, EveryChoiceFieldShowsOneOfItsChoices) {
  TerminalSettingsPage page(Settings::defaults(true), true);
  (void)pick(page, "Scrollback", "Unlimited");
  EXPECT_EQ(value_of(page, "Scrollback"), "Unlimited");
  const std::vector<FormField> fields = page.form_fields();
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const auto choices = page.field_choices(i);
    if (fields[i].kind == FormField::Kind::TextInput) {
      // A typed field must offer no choices at all, since field_choices is how pick tells a field
      // with a picker from one without.
      EXPECT_FALSE(choices) << fields[i].label;
      continue;
    }
    ASSERT_TRUE(choices) << fields[i].label;
    EXPECT_TRUE(std::any_of(choices->begin(), choices->end(),
                            [&](const FieldChoice& c) { return c.label == fields[i].value; }))
        << fields[i].label << " shows " << fields[i].value.value_or("");
  }
  // One past the last field must answer with nothing instead of reading beyond the list.
  // field_index returns exactly this index for an unknown label.
  EXPECT_FALSE(page.field_choices(fields.size()));
}

// An enum can hold a number that none of its names has, so a lookup by value must cope with 7 or
// 200. For pasted files the fallback is the first label, Off, and not the default, which is Ask.
TEST(TerminalSettingsPage, ValuesFromOutsideTheirListsShowTheFirstLabel) {
  Settings odd = Settings::defaults(true);
  odd.cursor_shape = static_cast<TerminalCursorShape>(7);
  odd.ssh_files_mode = static_cast<SshFilesMode>(200);
  const TerminalSettingsPage page(odd, true);
  EXPECT_EQ(value_of(page, "Cursor shape"), "Block");
  EXPECT_EQ(value_of(page, "Pasted images and files"), "Off");
}

// Each text goes through the Save button, because the check runs there and not while typing. A
// refused text gives no action and a banner, while an accepted one arrives as a number in
// SaveTerminal.
TEST(TerminalSettingsPage, AlertTimesOutsideTenToSixtyAreRefused) {
  const struct {
    std::string_view text;
    std::optional<std::uint8_t> stored;
  } cases[] = {{"9", {}},  {"61", {}}, {"", {}},   {"+", {}},   {"-5", {}}, {"1a", {}},
               {"300", {}}, {"10", 10}, {"60", 60}, {" 45 ", 45}, {"+30", 30}};
  for (const auto& c : cases) {
    // A new page for each case keeps the banner of a refused text from showing up in the next one.
    TerminalSettingsPage page(Settings::defaults(true), true);
    type_alert_seconds(page, c.text);
    AppAction answer = press(page, "Save");
    if (!c.stored) {
      EXPECT_TRUE(answer.is_none()) << c.text;
      ASSERT_TRUE(page.banner()) << c.text;
      EXPECT_EQ(page.banner()->text, "An alert stays 10 to 60 seconds.");
      continue;
    }
    // get_if with an assertion reports the text that failed. A plain get would throw and end the
    // test without naming it.
    auto* change = std::get_if<AppAction::ChangeSettings>(&answer.value);
    ASSERT_NE(change, nullptr) << c.text;
    const auto& save = std::get<SettingsAction::SaveTerminal>(change->action.value);
    EXPECT_EQ(save.values.toast_seconds, *c.stored) << c.text;
    EXPECT_FALSE(page.banner());
  }
}

// Every value set here differs from its default, so a field that Restore All skipped would show.
// The empty answer means the App has nothing to carry out: the defaults stay in the form until
// Save is pressed.
TEST(TerminalSettingsPage, RestoreAllPutsTheDefaultsBackWithoutSaving) {
  Settings mine = Settings::defaults(true);
  mine.scrollback = ScrollbackLimit{1000};
  mine.cursor_shape = TerminalCursorShape::Underline;
  mine.ssh_files_mode = SshFilesMode::Upload;
  mine.toast_seconds = 45;
  TerminalSettingsPage page(mine, true);
  EXPECT_TRUE(press(page, "Restore All").is_none());
  EXPECT_EQ(value_of(page, "Scrollback"), "10,000 lines");
  EXPECT_EQ(value_of(page, "Cursor shape"), "Block");
  EXPECT_EQ(value_of(page, "Pasted images and files"), "Ask");
  // The seconds are typed text, so they are read from the text field itself and not through
  // value_of.
  EXPECT_EQ(base::text_field_text(*page.text_field_mut(field_index(page, "Alert stays (seconds)"))), "10");
}

TEST(ThemePage, ChoicesPreviewAndTheSizesFollowTheLayout) {
  ThemePage page(render::AppearanceSettings::defaults(true), true);
  // The flag given to the page chooses the list of sizes: 23 on the desktop, 7 on touch.
  EXPECT_EQ(page.field_choices(field_index(page, "Size"))->size(), 23u);
  EXPECT_EQ(ThemePage(render::AppearanceSettings::defaults(false), false)
                .field_choices(field_index(page, "Size"))->size(), 7u);
  AppAction answer = pick(page, "Preset", "White");
  auto& change = std::get<AppAction::ChangeSettings>(answer.value);
  // Picking a preset returns a preview and not a save, so the App can show the colours while the
  // saved settings stay as they were.
  EXPECT_EQ(std::get<SettingsAction::PreviewAppearance>(change.action.value).appearance.preset,
            render::Preset::White);
  EXPECT_EQ(page.appearance().preset_name, "Black") << "a given name stays";
  EXPECT_EQ(value_of(page, "Preset"), "White");

  render::AppearanceSettings odd = render::AppearanceSettings::defaults(true);
  odd.font_size = 12.5f;
  odd.accent = static_cast<render::Accent>(9);
  const ThemePage shown(odd, true);
  // 12.5 lies halfway between two whole sizes and is shown as 13, so a half rounds up here.
  EXPECT_EQ(value_of(shown, "Size"), "13 pt") << "the size is in points";
  EXPECT_EQ(value_of(shown, "Accent"), "Blue");
  // A NaN has no whole number, and converting it to an integer is undefined in C++, so it must be
  // caught before the label is made. It shows as 0 pt.
  odd.font_size = std::numeric_limits<float>::quiet_NaN();
  EXPECT_EQ(value_of(ThemePage(odd, true), "Size"), "0 pt");
  // Closing this page is itself a change of settings, since a preview may have to be taken back.
  EXPECT_TRUE(std::holds_alternative<AppAction::ChangeSettings>(page.close_action().value));
}

// Holds one App and what it runs on. The clock, the window and the folder outlive a restart, while
// the App and its platform are built anew by start(). Members are destroyed in reverse order, so
// app_, declared last, goes before the things it uses.
class SettingsPagesAppTest : public ::testing::Test {
 protected:
  SettingsPagesAppTest() { start(); }
  // A new App over the settings file as it is now, as the program starts.
  void start() {
    // The old App goes first: platform_ points into the platform given to it, and that pointer is
    // replaced below.
    app_.reset();
    auto platform = std::make_unique<FakePlatformServices>();
    serve_fake_shells(*platform, shells_);
    platform->preferences_file = folder_ / "vexa" / "vexa.ini";
    // The raw pointer is taken before the unique_ptr is moved into the parts. Moving the owner
    // leaves the object where it is, so the pointer stays good for as long as the platform lives.
    platform_ = platform.get();
    window_->size = {800, 400};
    AppParts parts = fake_app_parts(time_, window_, std::move(platform));
    // The settings are read once, here, so a test that wants the App to begin with a certain file
    // must write it before calling start(). When nothing can be loaded the desktop defaults are
    // used.
    parts.settings = platform_->preferences_store().load().value_or(Settings::defaults(true));
    parts.fonts = FontSizes{12.0f, 12.0f, {8, 16, 12, 4}, {8, 16, 12, 4}};
    app_.emplace(std::move(parts));
    app_->window_state().client_width = window_->size.width;
    app_->window_state().client_height = window_->size.height;
    register_settings_pages(*app_);
    app_->open_initial_session(fake_shell_request());
  }
  // The body runs before the members are destroyed, so the App still exists while its folder is
  // removed.
  ~SettingsPagesAppTest() override { std::filesystem::remove_all(folder_); }

  // Launches the applet and returns the page now on top. The App holds the page, so use the
  // reference only while that page is open.
  Page& open(Applet applet) {
    LaunchRequest request;
    request.applet = applet;
    EXPECT_TRUE(app_->launch(request));
    return *app_->current_page()->page;
  }
  bool carry_out(AppAction action) { return app_->perform_action(std::move(action)); }
  // A file that cannot be opened gives an empty string, so a later search for a text in it fails
  // as an ordinary expectation.
  std::string file_text() {
    std::ifstream in(platform_->preferences_file);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  // The process id in the name keeps test programs that run at the same time out of each other's
  // folder.
  std::filesystem::path folder_ =
      std::filesystem::temp_directory_path() / ("vexa-settings-pages-" + std::to_string(::getpid()));
  std::shared_ptr<base::FakeTimeSource> time_ = std::make_shared<base::FakeTimeSource>();
  std::shared_ptr<FakeWindowHandle> window_ = std::make_shared<FakeWindowHandle>();
  FakePlatformServices* platform_ = nullptr;
  std::vector<FakeShell> shells_;
  std::optional<AppCore> app_;
};

TEST_F(SettingsPagesAppTest, SavingTheTerminalPageReachesTheTerminalsAndTheFile) {
  // The App is already running and has not read this file, so it still has its defaults. The save
  // therefore has to merge into text it meets on disk, keeping the user's remark and the key it
  // does not know.
  std::filesystem::create_directories(platform_->preferences_file.parent_path());
  std::ofstream(platform_->preferences_file) << "; mine\n[terminal.cursor]\nshape=block\nextra=kept\n";
  Page& page = open(Applet::TerminalSettings);
  (void)pick(page, "Cursor shape", "Bar");
  EXPECT_EQ(app_->settings().cursor_shape, TerminalCursorShape::Block) << "nothing applies before Save";
  carry_out(press(page, "Save"));
  EXPECT_EQ(app_->current_page(), nullptr) << "a good save closes the page";
  EXPECT_EQ(app_->settings().cursor_shape, TerminalCursorShape::Bar);
  // The sessions were opened before the save, so this proves that running terminals take the new
  // shape and not just those opened later.
  for_each_session(app_->window_state().dock_root, [](Session& s) {
    EXPECT_EQ(s.terminal->snapshot()->cursor->visual, terminal::CursorVisual::Bar);
  });
  const std::string text = file_text();
  EXPECT_NE(text.find("shape=bar"), std::string::npos) << text;
  EXPECT_NE(text.find("; mine"), std::string::npos) << text;
  EXPECT_NE(text.find("extra=kept"), std::string::npos) << text;
}

TEST_F(SettingsPagesAppTest, AFailedSaveKeepsThePageOpenWithTheReason) {
  // The settings folder cannot be made: its parent is a file.
  std::filesystem::create_directories(folder_);
  // With a plain file called blocker in the way, a path below it can be neither created nor
  // written, whatever the rights of the user running the test.
  std::ofstream(folder_ / "blocker") << "x";
  platform_->preferences_file = folder_ / "blocker" / "vexa.ini";
  Page& page = open(Applet::TerminalSettings);
  (void)pick(page, "Cursor shape", "Underline");
  carry_out(press(page, "Save"));
  // A save that wrongly closed the page would leave a null here, so the test must stop before it
  // reads the banner.
  ASSERT_NE(app_->current_page(), nullptr);
  const std::optional<Banner> banner = app_->current_page()->page->banner();
  ASSERT_TRUE(banner);
  EXPECT_TRUE(banner->text.starts_with("Could not save terminal settings")) << banner->text;
  EXPECT_NE(banner->text.find("blocker"), std::string::npos) << banner->text;
  // The form keeps the unsaved choice, so the user can press Save again without picking it once
  // more.
  EXPECT_EQ(value_of(*app_->current_page()->page, "Cursor shape"), "Underline");
}

TEST_F(SettingsPagesAppTest, AThemePreviewLastsUntilThePageClosesUnlessSaved) {
  // Taken before any page opens, as the measure for what closing without Save must bring back.
  const render::UiPalette black = render::build_ui_palette(app_->settings().appearance(), true);
  Page& page = open(Applet::Theme);
  carry_out(pick(page, "Preset", "White"));
  EXPECT_NE(app_->palette(), black);
  // The preview changes the palette only. The settings still say Black, and that is what there is
  // to return to.
  EXPECT_EQ(app_->settings().theme_preset, render::Preset::Black);
  app_->close_current_page();
  EXPECT_EQ(app_->palette(), black) << "closing without Save puts the saved theme back";

  Page& again = open(Applet::Theme);
  carry_out(pick(again, "Preset", "White"));
  const render::UiPalette white = app_->palette();
  carry_out(press(again, "Save"));
  EXPECT_EQ(app_->current_page(), nullptr);
  // Save closes the page too, but this close must not take the preview back as the one above did.
  EXPECT_EQ(app_->palette(), white);
  EXPECT_EQ(app_->settings().theme_preset, render::Preset::White);
  EXPECT_NE(file_text().find("White"), std::string::npos) << file_text();
  // The new App shares only the file with the old one as far as settings go, so White can only
  // come from disk.
  start();
  EXPECT_EQ(app_->settings().theme_preset, render::Preset::White) << "a restart keeps the choice";
}

TEST_F(SettingsPagesAppTest, AboutLeadsToTheLicencesAndThePrivacyStatement) {
  Page& about = open(Applet::About);
  EXPECT_EQ(about.text_document()->paragraphs.at(0), "vexa");
  EXPECT_TRUE(about.text_document()->paragraphs.at(1).starts_with("Version ")) << "names the version";
  ASSERT_EQ(button_labels(about), (std::vector<std::string>{"Licenses", "Privacy"}));
  // An action with another page's tag must do nothing, even though its other values could match a
  // button of this page.
  EXPECT_TRUE(about.handle_action(PageAction{kTerminalPageTag}, std::nullopt).is_none());

  carry_out(press(about, "Licenses"));
  Page& licences = *app_->current_page()->page;
  EXPECT_EQ(licences.title(), "Third-party licenses");
  const std::vector<ListItem> rows = licences.list_items();
  // At least three rows: the first, the closing row that counts the rest, and one between them.
  ASSERT_GE(rows.size(), 3u);
  EXPECT_EQ(rows.front().title, "GTK");
  EXPECT_NE(rows.front().detail.find("LGPL-2.1-or-later"), std::string::npos) << rows.front().detail;
  EXPECT_TRUE(rows.back().title.starts_with("and ")) << rows.back().title;
  EXPECT_TRUE(licences.item_action(rows.size() - 1).is_none()) << "the count opens nothing";
  // item_action gives the row's action and handle_action turns it into what the App performs. The
  // fake platform records the address instead of opening a browser.
  carry_out(licences.handle_action(licences.item_action(0), 0));
  EXPECT_EQ(platform_->opened_urls, std::vector<std::string>{"https://spdx.org/licenses/LGPL-2.1-or-later.html"});

  // The pages form a stack, so closing the licences brings About back, and its Privacy button can
  // be pressed.
  app_->close_current_page();
  carry_out(press(*app_->current_page()->page, "Privacy"));
  const TextDocument* privacy = app_->current_page()->page->text_document();
  ASSERT_NE(privacy, nullptr);
  EXPECT_EQ(privacy->paragraphs.size(), 4u);
  EXPECT_EQ(privacy->paragraphs.front(), "vexa does not collect anything about you.");
}

// Whatever the file held, saving from every page keeps the user's text: in the file, or set
// aside beside it when it could not be read.
TEST_F(SettingsPagesAppTest, SavingFromEveryPageNeverLosesTheUsersText) {
  const std::filesystem::path file = folder_ / "vexa" / "vexa.ini";
  const struct {
    std::string_view name;
    std::string text;
    bool folder;
  } cases[] = {
      {"a byte that is not UTF-8", "; keep me\n[theme]\npreset=Wh\xffte\n", false},
      {"no read access", "; keep me\n[theme]\npreset=White\n", false},
      {"a folder of that name", "; keep me\n", true},
      {"an accent past the list", "; keep me\n[theme]\naccent=9\n", false},
      {"a size that is not a number", "; keep me\n[theme]\nbase-font-size=nan\n", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from an empty folder. Text set aside by an earlier case would otherwise
    // count as kept in this one.
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(file.parent_path());
    if (c.folder) {
      std::filesystem::create_directories(file);
      // Here the settings path is itself a folder, and the user's text is in a file inside it.
      std::ofstream(file / "notes") << c.text;
    } else {
      std::ofstream(file, std::ios::binary) << c.text;
      // The case is chosen by its name, so renaming it in the table would silently turn it into a
      // plain readable file.
      if (c.name == "no read access") std::filesystem::permissions(file, std::filesystem::perms::none);
    }
    // The App must start after the file is in place, since loading happens there.
    start();
    // The three pages save one after the other, so the second and third also meet whatever the
    // first one left behind.
    carry_out(press(open(Applet::TerminalSettings), "Save"));
    carry_out(press(open(Applet::Theme), "Save"));
    carry_out(press(open(Applet::Shortcuts), "Restore All"));
    bool kept = false;
    // The search covers every file under the folder because the text may now be under another
    // name. Finding it once is enough.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder_)) {
      // A file set aside may still have no read access. Rights are added to each entry before it
      // is opened, and to a folder before the iterator steps into it.
      std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::add);
      if (!entry.is_regular_file()) continue;
      std::ifstream in(entry.path(), std::ios::binary);
      std::stringstream text;
      text << in.rdbuf();
      if (text.str().find("; keep me") != std::string::npos) kept = true;
    }
    EXPECT_TRUE(kept);
    EXPECT_TRUE(std::filesystem::is_regular_file(file)) << "a fresh file was written";
  }
}

// value() throws on a spec that does not parse, so a mistyped one fails the test at once.
KeyCombo combo(std::string_view spec) { return parse_key_spec(spec).value(); }

std::size_t row_of(const Page& page, std::string_view title) {
  const std::vector<ListItem> items = page.list_items();
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (items[i].title == title) return i;
  }
  ADD_FAILURE() << "no row " << title;
  // Row 0 only satisfies the return type. The failure is already recorded, and what follows acts
  // on the wrong row.
  return 0;
}

TEST(EditShortcutPage, AKeyTheFileCannotSpellIsRefusedAndApplyWaitsForAGoodOne) {
  EditShortcutPage page(CommandId::TabNew, KeyboardStyle::Standard);
  const PageAction apply = page.buttons().at(0).action;
  // The action was fetched before any key was captured and is used again below. Whether it does
  // anything depends on what the page holds at that moment.
  EXPECT_TRUE(page.handle_action(apply, std::nullopt).is_none()) << "nothing captured yet";
  // The browser's Back key has no name the settings file can spell: saved, it would read back unbound.
  KeyCombo back;
  back.kind = KeyComboKind::Named;
  back.key = static_cast<std::uint16_t>(NamedKey::BrowserBack);
  page.capture_key(back);
  ASSERT_TRUE(page.banner());
  EXPECT_EQ(page.banner()->text, "That key cannot be assigned to a shortcut");
  // A refused key is not kept, so Apply still has nothing to set.
  EXPECT_TRUE(page.handle_action(apply, std::nullopt).is_none());

  page.capture_key(combo("ctrl+alt+char:x"));
  // The later key replaces the earlier one: x, then n, leaves Ctrl+Alt+N, and the good key also
  // takes the banner away.
  page.capture_key(combo("ctrl+alt+char:n"));
  EXPECT_FALSE(page.banner());
  EXPECT_EQ(page.description(), "Ctrl+Alt+N");
  AppAction answer = page.handle_action(apply, std::nullopt);
  const auto& set = std::get<SettingsAction::SetShortcut>(
      std::get<AppAction::ChangeSettings>(answer.value).action.value);
  EXPECT_EQ(set.combo, combo("ctrl+alt+char:n"));
}

TEST_F(SettingsPagesAppTest, SettingAShortcutBindsItAtOnceAndSavesIt) {
  Page& page = open(Applet::Shortcuts);
  // The list shows the rows of the chosen tab only, so New Tab can be found just while Tabs is
  // selected.
  ASSERT_EQ(page.tabs().at(page.selected_tab()), "Tabs");
  const std::size_t row = row_of(page, "New Tab");
  EXPECT_EQ(page.list_items()[row].detail, "Ctrl+Shift+T");
  // This opens the editor above the list. The list page stays alive underneath, which is why page
  // can be used again once the editor closes.
  carry_out(page.handle_action(page.item_action(row), row));
  Page& editor = *app_->current_page()->page;
  EXPECT_EQ(editor.title(), "Edit Shortcut");
  editor.capture_key(combo("ctrl+alt+char:n"));
  carry_out(editor.handle_action(editor.buttons().at(0).action, std::nullopt));

  EXPECT_EQ(app_->current_page()->page.get(), &page) << "the editor closes";
  // The list holds exactly one key: setting a shortcut replaces the default Ctrl+Shift+T and does
  // not add to it.
  EXPECT_EQ(app_->shortcut_bindings().bindings_of(CommandId::TabNew),
            std::vector<KeyCombo>{combo("ctrl+alt+char:n")});
  EXPECT_EQ(page.list_items()[row].detail, "Ctrl+Alt+N");
  EXPECT_EQ(page.banner()->text, "Set New Tab to Ctrl+Alt+N");
  EXPECT_NE(file_text().find("host.tab.new=ctrl+alt+char:n"), std::string::npos) << file_text();

  // Remove, then Remove again, then Restore Default, then Restore All.
  const PageAction remove = page.item_menu(row).at(1).action;
  carry_out(page.handle_action(remove, row));
  EXPECT_EQ(page.list_items()[row].detail, "None");
  // With no key left, the same action only explains itself in the banner.
  carry_out(page.handle_action(remove, row));
  EXPECT_EQ(page.banner()->text, "No shortcut is assigned to New Tab");
  // Entry 1 of the row's menu removes and entry 2 restores the default, so the order of the menu
  // matters to this test.
  carry_out(page.handle_action(page.item_menu(row).at(2).action, row));
  EXPECT_EQ(page.list_items()[row].detail, "Ctrl+Shift+T");
  carry_out(page.handle_action(page.buttons().at(0).action, std::nullopt));
  EXPECT_EQ(page.banner()->text, "Restored all default shortcuts");
  // Remove works on a row. Without one it must do nothing and not fall back to some other row.
  EXPECT_TRUE(page.handle_action(remove, std::nullopt).is_none()) << "no row chosen";
}

TEST_F(SettingsPagesAppTest, AClashIsRefusedOnTheEditorAndChangesNothing) {
  Page& page = open(Applet::Shortcuts);
  const std::size_t row = row_of(page, "New Tab");
  carry_out(page.handle_action(page.item_action(row), row));
  Page& editor = *app_->current_page()->page;
  // Ctrl+Shift+W belongs to Close Tab, which is in force without ever having been set by the user,
  // so defaults take part in the check for clashes.
  editor.capture_key(combo("ctrl+shift+char:w"));
  carry_out(editor.handle_action(editor.buttons().at(0).action, std::nullopt));
  ASSERT_EQ(app_->current_page()->page.get(), &editor) << "the editor stays open";
  EXPECT_EQ(editor.banner()->text, "Ctrl+Shift+W is already assigned to Close Tab");
  EXPECT_EQ(app_->shortcut_bindings().bindings_of(CommandId::TabNew),
            std::vector<KeyCombo>{combo("ctrl+shift+char:t")});
  // No file existed when the test began, so its absence shows that the refused change never got as
  // far as writing.
  EXPECT_FALSE(std::filesystem::exists(platform_->preferences_file)) << "nothing is saved";
}

}  // namespace
}  // namespace vexa::app
