/*
 * Checks how key events turn into commands, given a bindings table, the modifiers held and a fake
 * that says which commands can run now. The fake also records what it was asked, so a test can
 * prove that a match was made without a question. Two shared tables, one with browser bindings and
 * one without, serve the tests. The expectations show which matcher lets which kind of command
 * through, and that a refused binding gives nullopt rather than a default.
 */
#include "app/input/shortcut_match.h"

#include <gtest/gtest.h>

#include <set>

#include "app/model/testing/key_events.h"

namespace vexa::app {
namespace {

using testing::char_key;
using testing::named_key;
using testing::released;
using testing::repeated;

constexpr std::uint32_t kShift = modifier::shift;
constexpr std::uint32_t kCtrl = modifier::ctrl;
constexpr std::uint32_t kAlt = modifier::alt;

// Says yes only to the commands it was built with, so a default one models a state where no
// command that asks can run. The query is const, hence the mutable record.
class Availability : public CommandAvailability {
 public:
  explicit Availability(std::set<CommandId> available = {}) : available_(std::move(available)) {}
  bool command_available(CommandId command) const override {
    asked_.insert(command);
    return available_.contains(command);
  }
  std::set<CommandId> available_;
  // Filled whatever the answer was, so an empty set after a match means that the matcher never
  // asked.
  mutable std::set<CommandId> asked_;
};

// Drops the rest of the match, so that a test can compare the command alone; no match stays
// nullopt and so differs from every command.
std::optional<CommandId> command_of(const std::optional<ShortcutMatch>& match) {
  return match ? std::optional(match->command) : std::nullopt;
}

// Built at the first call and then shared by the tests, which can only read it.
const ShortcutBindings& plain() {
  static const ShortcutBindings bindings = new_shortcut_bindings(KeyboardStyle::Standard, false);
  return bindings;
}

// Same style as plain(), but with the flag on that brings in bindings such as BrowserZoomOut.
const ShortcutBindings& browser() {
  static const ShortcutBindings bindings = new_shortcut_bindings(KeyboardStyle::Standard, true);
  return bindings;
}

KeyEvent ctrl_shift_home() { return named_key(NamedKey::Home, KeyCode::Home); }

// Two commands share Ctrl+Shift+Home. With both available the selection wins; with only ScrollTop
// available the search goes on past the selection binding, so an unavailable command must not end
// it.
TEST(MatchShortcutGlobal, SelectionWinsOverScrollOnlyWhileAvailable) {
  const Availability selecting({CommandId::SelectionBufferHome, CommandId::ScrollTop});
  const auto match = match_shortcut_global(plain(), ctrl_shift_home(), kCtrl | kShift, selecting);
  ASSERT_TRUE(match);
  // The whole match is compared here, which pins its two flags as well as the command.
  EXPECT_EQ(*match, (ShortcutMatch{CommandId::SelectionBufferHome, false, true}));

  const Availability scrolling({CommandId::ScrollTop});
  EXPECT_EQ(command_of(match_shortcut_global(plain(), ctrl_shift_home(), kCtrl | kShift,
                                             scrolling)),
            CommandId::ScrollTop);
  // Nothing available: the key goes on to the session.
  EXPECT_EQ(match_shortcut_global(plain(), ctrl_shift_home(), kCtrl | kShift, Availability{}),
            std::nullopt);
}

TEST(MatchShortcutGlobal, EventFilterFollowsReleaseAndRepeatFlags) {
  const Availability selecting({CommandId::SelectionLeft});
  const KeyEvent left = named_key(NamedKey::ArrowLeft, KeyCode::ArrowLeft);
  // Shift+Left matches in all three phases, so for this command a release is not filtered out.
  for (const KeyEvent& event : {left, repeated(left), released(left)}) {
    EXPECT_EQ(command_of(match_shortcut_global(plain(), event, kShift, selecting)),
              CommandId::SelectionLeft)
        << event.released << event.repeat;
  }
  // TabNew matches the first press only. The same chord held down or let go gives nothing, so
  // holding Ctrl+Shift+T does not open tab after tab.
  const KeyEvent t = char_key("T", KeyCode::KeyT);
  const Availability none;
  EXPECT_EQ(command_of(match_shortcut_global(plain(), t, kCtrl | kShift, none)),
            CommandId::TabNew);
  EXPECT_EQ(match_shortcut_global(plain(), repeated(t), kCtrl | kShift, none), std::nullopt);
  EXPECT_EQ(match_shortcut_global(plain(), released(t), kCtrl | kShift, none), std::nullopt);
  // A command that does not ask is matched without a question.
  EXPECT_TRUE(none.asked_.empty());
  // Zoom repeats while the key is held.
  EXPECT_EQ(command_of(match_shortcut_global(plain(), repeated(char_key("+", KeyCode::Equal)),
                                             kCtrl | kShift, none)),
            CommandId::ZoomIn);
}

// Ctrl+Minus has two meanings in the browser table: browser zoom while that is available,
// otherwise ZoomOut. The plain table gives ZoomOut even though the fake would allow browser zoom,
// so there the table decides and not availability.
TEST(MatchShortcutGlobal, BrowserZoomComesFirstWhenBrowserPanesExist) {
  const KeyEvent minus = char_key("-", KeyCode::Minus);
  const Availability browser_active({CommandId::BrowserZoomOut});
  EXPECT_EQ(command_of(match_shortcut_global(browser(), minus, kCtrl, browser_active)),
            CommandId::BrowserZoomOut);
  EXPECT_EQ(command_of(match_shortcut_global(browser(), minus, kCtrl, Availability{})),
            CommandId::ZoomOut);
  EXPECT_EQ(command_of(match_shortcut_global(plain(), minus, kCtrl, browser_active)),
            CommandId::ZoomOut);
}

// All three commands are declared available, so the refusals of Ctrl+Shift+PageUp and Ctrl+Shift+C
// come from the page matcher's own filter. TabNew is not in the set and still matches, because it
// does not ask.
TEST(MatchShortcutPage, OnlyTabsCommandsThatAsk) {
  const Availability all({CommandId::TabNext, CommandId::ScrollPageUp, CommandId::Copy});
  EXPECT_EQ(command_of(match_shortcut_page(plain(), named_key(NamedKey::Tab, KeyCode::Tab), kCtrl,
                                           all)),
            CommandId::TabNext);
  EXPECT_EQ(match_shortcut_page(plain(), named_key(NamedKey::PageUp, KeyCode::PageUp),
                                kCtrl | kShift, all),
            std::nullopt);
  EXPECT_EQ(match_shortcut_page(plain(), char_key("C", KeyCode::KeyC), kCtrl | kShift, all),
            std::nullopt);
  EXPECT_EQ(command_of(match_shortcut_page(plain(), char_key("T", KeyCode::KeyT), kCtrl | kShift,
                                           all)),
            CommandId::TabNew);
}

// The filter differs from the page's: SessionGoTo and PinToggleOnly pass, while Ctrl+Tab is
// refused although TabNext is available. PaletteOpen passes without being in the set.
TEST(MatchShortcutFocusList, OnlyTheListCommandsThatAsk) {
  const Availability all({CommandId::SessionGoTo, CommandId::TabNext, CommandId::PinToggleOnly});
  EXPECT_EQ(command_of(match_shortcut(plain(), char_key("O", KeyCode::KeyO), kCtrl | kShift, all)),
            CommandId::SessionGoTo);
  EXPECT_EQ(command_of(match_shortcut(plain(), char_key("M", KeyCode::KeyM), kCtrl | kShift, all)),
            CommandId::PinToggleOnly);
  EXPECT_EQ(match_shortcut(plain(), named_key(NamedKey::Tab, KeyCode::Tab), kCtrl, all),
            std::nullopt);
  EXPECT_EQ(command_of(match_shortcut(plain(), char_key("P", KeyCode::KeyP), kCtrl | kShift, all)),
            CommandId::PaletteOpen);
}

// The last argument stands in for an availability object: with it true Alt+Left goes back, with it
// false the same key gives nothing. Ctrl+Shift+C is refused even when it is true, and TabNew
// matches even when it is false.
TEST(MatchShortcutBrowser, BrowserCommandsOnlyInABrowserPane) {
  const KeyEvent back = named_key(NamedKey::ArrowLeft, KeyCode::ArrowLeft);
  const auto match = match_shortcut_browser(browser(), back, kAlt, true);
  ASSERT_TRUE(match);
  EXPECT_EQ(*match, (ShortcutMatch{CommandId::NavigationBack, false, true}));
  EXPECT_EQ(match_shortcut_browser(browser(), back, kAlt, false), std::nullopt);
  EXPECT_EQ(match_shortcut_browser(browser(), char_key("C", KeyCode::KeyC), kCtrl | kShift, true),
            std::nullopt);
  EXPECT_EQ(command_of(match_shortcut_browser(browser(), char_key("T", KeyCode::KeyT),
                                              kCtrl | kShift, false)),
            CommandId::TabNew);
}

// A typed combo already carries its modifiers, so the matchers take no separate mask. Ctrl+V
// without Shift finds Paste only while Paste is available and the third argument is false.
TEST(MatchShortcutCombo, TypedCharactersWithStickyModifiers) {
  const Availability paste_only({CommandId::Paste});
  const KeyCombo ctrl_v = *typed_key_combo("v", kCtrl);
  const KeyCombo ctrl_shift_v = *typed_key_combo("V", kCtrl | kShift);
  EXPECT_EQ(command_of(match_shortcut_combo(plain(), ctrl_v, false, paste_only)),
            CommandId::Paste);
  EXPECT_EQ(match_shortcut_combo(plain(), ctrl_v, true, paste_only), std::nullopt);
  EXPECT_EQ(match_shortcut_combo(plain(), ctrl_v, false, Availability{}), std::nullopt);

  // The fields: paste without asking, Shift either way; other asking commands never.
  EXPECT_EQ(command_of(match_shortcut_combo_fields(plain(), ctrl_v, false, false)),
            CommandId::Paste);
  EXPECT_EQ(command_of(match_shortcut_combo_fields(plain(), ctrl_shift_v, false, true)),
            CommandId::Paste);
  // The last flag is what differs between the next two checks: clear, it lets TabNew through; set,
  // it holds TabNew back, though Paste passed with it set just above. A lower-case t with Shift in
  // the mask still finds the binding.
  const KeyCombo ctrl_shift_t = *typed_key_combo("t", kCtrl | kShift);
  EXPECT_EQ(command_of(match_shortcut_combo_fields(plain(), ctrl_shift_t, false, false)),
            CommandId::TabNew);
  EXPECT_EQ(match_shortcut_combo_fields(plain(), ctrl_shift_t, false, true), std::nullopt);
  const KeyCombo ctrl_shift_j = *typed_key_combo("j", kCtrl | kShift);
  EXPECT_EQ(match_shortcut_combo_fields(plain(), ctrl_shift_j, false, false), std::nullopt);
}

// The same key means different things by context: Escape closes the list, closes the search or
// cancels the rename. Repeat is judged per command: a held Shift+Tab goes on pinning, but a held
// Enter must not choose again.
TEST(PanelShortcuts, ContextAndRepeatDecide) {
  const KeyEvent tab = named_key(NamedKey::Tab, KeyCode::Tab);
  const KeyEvent enter = named_key(NamedKey::Enter, KeyCode::Enter);
  const KeyEvent escape = named_key(NamedKey::Escape, KeyCode::Escape);
  using C = ShortcutContext;
  EXPECT_EQ(panel_shortcut_command(plain(), C::FocusList, repeated(tab), kShift),
            CommandId::ListPin);
  EXPECT_EQ(panel_shortcut_command(plain(), C::FocusList, enter, 0), CommandId::ListChoose);
  EXPECT_EQ(panel_shortcut_command(plain(), C::FocusList, repeated(enter), 0), std::nullopt);
  EXPECT_EQ(panel_shortcut_command(plain(), C::FocusList, released(escape), 0),
            CommandId::ListClose);
  EXPECT_EQ(panel_shortcut_command(plain(), C::SearchBar, enter, kShift),
            CommandId::SearchPrevious);
  EXPECT_EQ(panel_shortcut_command(plain(), C::SearchBar, escape, 0), CommandId::SearchClose);
  EXPECT_EQ(panel_shortcut_command(plain(), C::RenameField, escape, 0), CommandId::RenameCancel);
  EXPECT_EQ(panel_shortcut_command(plain(), C::RenameField, enter, kCtrl), std::nullopt);

  // Here the command is given and the question is whether the event triggers it. The dedicated
  // paste key counts even with Alt held, as does Ctrl+Shift+V; a bare v does not, so it can still
  // be typed into the list's field.
  EXPECT_TRUE(match_list_shortcut(plain(), CommandId::Paste, named_key(NamedKey::Paste), kAlt));
  EXPECT_TRUE(match_list_shortcut(plain(), CommandId::Paste, char_key("V", KeyCode::KeyV),
                                  kCtrl | kShift));
  EXPECT_FALSE(match_list_shortcut(plain(), CommandId::Paste, char_key("v", KeyCode::KeyV), 0));
  EXPECT_FALSE(match_list_shortcut(plain(), CommandId::TabToggleMute, tab, kCtrl));
}

// Uses the browser table, several available commands and a true browser flag, so nullopt can't be
// put down to a narrow setup. The Control press arrives with its own modifier bit set, which must
// not count as a shortcut.
TEST(Matchers, NothingForALoneModifierOrAnUnboundKey) {
  const Availability all({CommandId::Copy, CommandId::Paste, CommandId::TabNext});
  for (const KeyEvent& event :
       {named_key(NamedKey::Control, KeyCode::ControlLeft), char_key("q", KeyCode::KeyQ)}) {
    EXPECT_EQ(match_shortcut_global(browser(), event, kCtrl, all), std::nullopt);
    EXPECT_EQ(match_shortcut_page(browser(), event, kCtrl, all), std::nullopt);
    EXPECT_EQ(match_shortcut(browser(), event, kCtrl, all), std::nullopt);
    EXPECT_EQ(match_shortcut_browser(browser(), event, kCtrl, true), std::nullopt);
    for (auto context : {ShortcutContext::SearchBar, ShortcutContext::FocusList,
                         ShortcutContext::RenameField}) {
      EXPECT_EQ(panel_shortcut_command(browser(), context, event, kCtrl), std::nullopt);
    }
  }
}

}  // namespace
}  // namespace vexa::app
