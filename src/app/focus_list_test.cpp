// The focus list over fake shells: opening and toggling it, filtering, the selection moves,
// choosing a session, the palette's commands, and renaming a session or a dock.
#include "app/pages/focus_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "app/app_core.h"
#include "app/input/shortcut_hints.h"
#include "app/model/app_action.h"
#include "app/model/page.h"
#include "app/model/page_record.h"
#include "app/model/testing/key_events.h"
#include "app/model/window_state.h"
#include "app/pages/prompt_dialog.h"
#include "app/testing/shell_app.h"

namespace vexa::app {
namespace {

using testing::char_key;
using testing::named_key;
using K = FocusRow::Kind;

// The modifiers are given to chord() apart from the key, so the constants below hold the bare key.
constexpr std::uint32_t kCtrlShift = modifier::ctrl | modifier::shift;
const KeyEvent kCtrlShiftT = char_key("T", KeyCode::KeyT);
const KeyEvent kCtrlShiftO = char_key("O", KeyCode::KeyO);
const KeyEvent kCtrlShiftP = char_key("P", KeyCode::KeyP);
const KeyEvent kEnter = named_key(NamedKey::Enter, KeyCode::Enter);
const KeyEvent kEscape = named_key(NamedKey::Escape, KeyCode::Escape);
const KeyEvent kDown = named_key(NamedKey::ArrowDown, KeyCode::ArrowDown);
const KeyEvent kUp = named_key(NamedKey::ArrowUp, KeyCode::ArrowUp);
const KeyEvent kLeft = named_key(NamedKey::ArrowLeft, KeyCode::ArrowLeft);
const KeyEvent kRight = named_key(NamedKey::ArrowRight, KeyCode::ArrowRight);
const KeyEvent kPageUp = named_key(NamedKey::PageUp, KeyCode::PageUp);
const KeyEvent kF2 = named_key(NamedKey::F2, KeyCode::F2);

// One step past an end wraps, a longer one stops there: from 3 by 1 comes 1, from 2 by 5 comes 3.
// Row 9 is not in the list, so a step down starts at the first row and a step up at the last.
TEST(FocusRows, MovesWrapOneStepAndStopAtTheEnds) {
  const std::vector<FocusRow> rows = {{K::Session, 1}, {K::Session, 2}, {K::Session, 3}};
  struct Case {
    FocusRow from;
    std::int64_t delta;
    std::uint64_t to;
  };
  for (const Case& c : {Case{{K::Session, 1}, -1, 3}, Case{{K::Session, 3}, 1, 1},
                        Case{{K::Session, 2}, -5, 1}, Case{{K::Session, 2}, 5, 3},
                        Case{{K::Session, 9}, -1, 3}, Case{{K::Session, 9}, 1, 1}}) {
    EXPECT_EQ(moved_selection(rows, c.from, c.delta), (FocusRow{K::Session, c.to}))
        << c.from.value << " by " << c.delta;
  }
  // With no rows there is nothing to select, and move_focus_selection then only turns the
  // highlight on.
  EXPECT_EQ(moved_selection({}, {K::Session, 1}, 1), std::nullopt);
}

TEST(FocusRows, HeadersPrecedeEachDockAndFilteringDropsThem) {
  std::vector<FocusEntry> entries(3);
  entries[0].title = "prod-ssh-1";
  entries[0].identity = SessionId{1};
  // A dock name that is present but empty still gets a header. The second entry has no dock name
  // at all, so it follows the first under the same header.
  entries[0].dock_name = "";
  entries[1].title = "prod-1";
  entries[1].identity = SessionId{2};
  entries[2].title = "build";
  entries[2].identity = SessionId{3};
  entries[2].dock_name = "right";
  // The ordinal becomes the value of the Dock row, which a rename later uses to find the dock in
  // the tree.
  entries[2].dock_ordinal = 1;
  // The true stands for the pinned-only view, which puts the ShowAll row above the first header.
  EXPECT_EQ(session_rows(entries, true),
            (std::vector<FocusRow>{{K::ShowAll, 0}, {K::Dock, 0}, {K::Session, 1},
                                   {K::Session, 2}, {K::Dock, 1}, {K::Session, 3}}));
  // The words match in any order and in either case: "prod-ssh-1" has both, "prod-1" lacks "ssh"
  // and "build" lacks both.
  const std::vector<FocusEntry> kept = filter_focus_entries(entries, "ssh PROD");
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0].title, "prod-ssh-1");
  EXPECT_FALSE(kept[0].dock_name.has_value()) << "no dock names while filtering";
}

class FocusListTest : public testing::ShellApp {
 protected:
  FocusListTest() : ShellApp(true) {}
  // Sends committed text, which takes another way into the app than the key events of press() and
  // chord().
  void type(std::string text) { app_->on_text_input({TextInput::Commit{std::move(text)}}); }
  // Layout, drawn rows and preview are results of drawing, so a test calls this before it reads
  // them.
  void frame() { app_->render(); }
  const Session& session_at(std::size_t i) { return app_->window_state().focused_leaf().sessions.at(i); }
  SessionId session(std::size_t i) { return session_at(i).id; }
  // Dereferences the list's state, so it may be called only while the list is open.
  const FocusList::State& list() { return *app_->focus_list().state(); }
  // Every row of the list as drawn.
  std::vector<std::string> drawn_rows() {
    std::vector<std::string> rows;
    const render::OverlaySlot* slot =
        app_->renderer()->overlay_slot({1001, render::OverlayLayer::Panels});
    // An overlay that is absent or has no content counts as no rows, so a closed list reads as an
    // empty vector.
    if (slot == nullptr || !slot->content()) return rows;
    for (const auto& row : slot->content()->text_rows) {
      std::string text;
      for (const auto& cell : row) text += cell.text;
      rows.push_back(std::move(text));
    }
    return rows;
  }
};

// A row says what its session is doing: a bell rung out of view is an alert with its age; the
// session in front has nothing to report.
TEST_F(FocusListTest, RowsShowTheirSessionsStatus) {
  // The escape sequence sets the terminal's title, and the \x07 at its end only closes it. The
  // lone \a further down is the same byte outside a sequence, and so a real bell.
  output(0, "\x1b]2;first\x07");
  // The new tab comes to the front, which puts session 0 out of view before its bell rings.
  chord(kCtrlShift, kCtrlShiftT);
  output(1, "\x1b]2;second\x07");
  time_->advance(base::Duration::from_millis(300));
  output(0, "\a");
  // The bell is five seconds old when the list is drawn, hence "alert 5s" below.
  time_->advance(base::Duration::from_millis(5000));
  chord(kCtrlShift, kCtrlShiftO);
  frame();
  const std::vector<std::string> rows = drawn_rows();
  const auto row_of = [&](std::string_view title) {
    const auto at = std::ranges::find_if(rows, [&](const std::string& r) { return r.find(title) != std::string::npos; });
    return at == rows.end() ? std::string() : *at;
  };
  EXPECT_NE(row_of("first").find("alert 5s"), std::string::npos) << row_of("first");
  EXPECT_EQ(row_of("second").find("alert"), std::string::npos) << row_of("second");
}

// The selected row's close button closes its session through the usual question, which belongs
// to that session.
TEST_F(FocusListTest, TheSelectedRowsCloseButtonAsksToCloseItsSession) {
  output(0, "\x1b]2;first\x07");
  chord(kCtrlShift, kCtrlShiftT);
  chord(kCtrlShift, kCtrlShiftO);
  press(kDown);  // the button shows on a highlighted row
  frame();
  // Copied before the click, so the prompt's owner is compared with what was selected then.
  const SessionId selected{list().selection.value};
  // The hit areas belong to the last drawn layout, so they can be looked up only after frame().
  const auto& hits = list().layout->list_hits;
  const auto close = std::ranges::find_if(hits, [](const auto& h) {
    return h.second.kind == render::FocusPopoverItem::kClose;
  });
  ASSERT_NE(close, hits.end());
  // The middle of the button, so the click does not depend on its exact size or place.
  const double x = close->first.x + close->first.width / 2.0;
  const double y = close->first.y + close->first.height / 2.0;
  mouse(PointerKind::LeftButton, false, x, y);
  mouse(PointerKind::LeftButton, true, x, y);
  ASSERT_NE(app_->prompt(), nullptr) << "closing asks first";
  EXPECT_EQ(app_->prompt()->owner_session, selected);
  // The question alone closes nothing; both tabs stay until it is answered.
  EXPECT_EQ(tab_count(), 2u);
}

// A footer hint follows the binding: a command whose keys were removed gets none.
TEST_F(FocusListTest, KeyHintsNameTheBoundKeysAndLeaveOutUnboundCommands) {
  // The hint is made of the bound key's label and the action's word, so the same call gives
  // nullopt once the binding has been removed.
  EXPECT_EQ(key_hint_text(app_->shortcut_label(CommandId::ListChoose), base::TextId::HintGo), "Enter go");
  (void)app_->apply_shortcut_edit(SettingsAction::RemoveShortcut{CommandId::ListChoose});
  EXPECT_EQ(key_hint_text(app_->shortcut_label(CommandId::ListChoose), base::TextId::HintGo), std::nullopt);
}

// Ctrl+Shift+O needs two sessions; a second press closes the list; the chord's releases still
// reach the shell that saw the presses.
TEST_F(FocusListTest, GoToSessionNeedsTwoSessionsAndToggles) {
  // There is one session and no pinned-only view, so toggle_session_list finds nothing worth
  // listing and opens nothing.
  chord(kCtrlShift, kCtrlShiftO);
  EXPECT_FALSE(app_->focus_list().is_open());
  chord(kCtrlShift, kCtrlShiftT);
  chord(kCtrlShift, kCtrlShiftO);
  ASSERT_TRUE(app_->focus_list().is_open());
  EXPECT_EQ(list().mode, FocusListMode::Sessions);
  EXPECT_EQ(list().selection, (FocusRow{K::Session, session(1).value}))
      << "nothing waits: the active session";
  // Another mode's chord switches the open list to that mode; only the chord of its own mode
  // closes it, as the next press shows.
  chord(kCtrlShift, kCtrlShiftP);
  ASSERT_TRUE(app_->focus_list().is_open());
  EXPECT_EQ(list().mode, FocusListMode::Commands) << "the palette replaces the session list";
  chord(kCtrlShift, kCtrlShiftP);
  EXPECT_FALSE(app_->focus_list().is_open());
}

TEST_F(FocusListTest, TypingFiltersAndEnterFocusesTheSession) {
  output(0, "\x1b]2;alpha\x07");
  chord(kCtrlShift, kCtrlShiftT);
  output(1, "\x1b]2;beta\x07");
  // Pending events are delivered before the list opens, because the filter typed below has to
  // match the titles set above.
  time_->advance(base::Duration::from_millis(1000));
  deliver_events();
  chord(kCtrlShift, kCtrlShiftO);
  // Typing also turns the highlight on, so the one Enter below chooses the row and is not spent on
  // showing it.
  type("alp");
  EXPECT_EQ(list().selection, (FocusRow{K::Session, session(0).value}));
  frame();
  press(kEnter);
  EXPECT_FALSE(app_->focus_list().is_open());
  EXPECT_EQ(active().id, session(0));
  EXPECT_EQ(shells_.at(0).typed(), "") << "the list's keys and text reach no shell";
  // Both shells are checked: the one in front while the list was open and the one Enter went to.
  EXPECT_EQ(shells_.at(1).typed(), "");
}

// Up from the first row wraps; PageUp stops at the first; the first Escape clears the filter,
// the second closes.
TEST_F(FocusListTest, KeysMoveTheSelectionAndEscapeClearsFirst) {
  // Makes three sessions with the last one active, so the list opens on session 2 and one step
  // down wraps to session 0.
  chord(kCtrlShift, kCtrlShiftT);
  chord(kCtrlShift, kCtrlShiftT);
  chord(kCtrlShift, kCtrlShiftO);
  frame();
  press(kDown);
  EXPECT_EQ(list().selection, (FocusRow{K::Session, session(0).value})) << "wrapped from the last";
  press(kUp);
  EXPECT_EQ(list().selection, (FocusRow{K::Session, session(2).value}));
  // Moves to the middle row first. From there PageUp asks for more rows than are left above and
  // stops at the first, where a single step from the first would wrap.
  press(kUp);
  press(kPageUp);
  EXPECT_EQ(list().selection, (FocusRow{K::Session, session(0).value}));
  type("zzz");
  // Escape with text in the filter opens the list afresh in the same mode, so it is still open and
  // its filter is empty.
  press(kEscape);
  ASSERT_TRUE(app_->focus_list().is_open());
  EXPECT_EQ(base::text_field_text(list().filter), "");
  press(kEscape);
  EXPECT_FALSE(app_->focus_list().is_open());
}

TEST_F(FocusListTest, PasteIntoTheFilterIsOneLine) {
  chord(kCtrlShift, kCtrlShiftT);
  chord(kCtrlShift, kCtrlShiftO);
  clipboard_text_ = "two\nlines";
  chord(modifier::ctrl, char_key("v", KeyCode::KeyV));
  // The clipboard's text comes back as an app event, so the filter stays empty until events are
  // delivered.
  deliver_events();
  EXPECT_EQ(base::text_field_text(list().filter), "two lines");
}

// The palette lists launchers, the commands that apply and Exit; running one dismisses the list.
TEST_F(FocusListTest, PaletteRunsItsCommands) {
  // A second tab gives "Next Tab" somewhere to go, which the change of the active session proves
  // further down.
  chord(kCtrlShift, kCtrlShiftT);
  // The entries are copied while the unfiltered palette is open. The copy outlives it, so titled()
  // still finds "Info" after the first command has run and closed the list.
  const std::vector<CommandEntry> entries = [&] {
    chord(kCtrlShift, kCtrlShiftP);
    return app_->focus_list().command_entries();
  }();
  const auto titled = [&](std::string_view title) {
    return std::ranges::find_if(entries, [&](const CommandEntry& e) { return e.title == title; });
  };
  ASSERT_NE(titled("Next Tab"), entries.end());
  EXPECT_EQ(titled("Pin only this")->section, CommandSection::Sessions);
  EXPECT_EQ(titled("Back"), entries.end()) << "no browser pane: its commands are not offered";
  EXPECT_TRUE(std::holds_alternative<ExitCommand>(entries.back().action));
  // Starts at 1 to compare each entry with the one before it; equal neighbours are fine, as a
  // section holds several commands.
  for (std::size_t i = 1; i < entries.size(); ++i) {
    EXPECT_LE(entries[i - 1].section, entries[i].section) << "sections in order";
  }
  // The filter leaves one command and selects it, so Enter runs exactly that one.
  type("next tab");
  ASSERT_EQ(app_->focus_list().command_entries().size(), 1u);
  const SessionId before = active().id;
  press(kEnter);
  EXPECT_FALSE(app_->focus_list().is_open());
  EXPECT_NE(active().id, before);

  // Info: the active session's details page.
  ASSERT_NE(titled("Info"), entries.end());
  EXPECT_EQ(titled("Info")->section, CommandSection::Sessions);
  chord(kCtrlShift, kCtrlShiftP);
  type("info");
  ASSERT_EQ(app_->focus_list().command_entries().size(), 1u);
  press(kEnter);
  ASSERT_NE(app_->current_page(), nullptr);
  EXPECT_EQ(app_->current_page()->page->form_fields().front().value, "Terminal");
}

// The list shows every row the window has room for; when some are hidden a scroll cue shows,
// and the wheel over the list scrolls it (not the terminal under it) and the cue with it.
TEST_F(FocusListTest, TheListShowsTheRowsThatFitAndTheWheelScrollsTheRest) {
  const auto cue = [&]() -> std::optional<render::PixelRect> {
    const render::OverlaySlot* slot =
        app_->renderer()->overlay_slot({1003, render::OverlayLayer::Panels});
    // No overlay content means that no cue is drawn, which is how the test tells that every row
    // fits.
    if (slot == nullptr || !slot->content()) return std::nullopt;
    return slot->content()->shapes.at(0).rect;
  };
  // Five new tabs and the one from the start make six sessions. The thirty added later make 36,
  // more than the window is expected to show.
  for (int i = 0; i < 5; ++i) chord(kCtrlShift, kCtrlShiftT);
  chord(kCtrlShift, kCtrlShiftO);
  frame();
  EXPECT_EQ(list().layout->visible_rows, 6u) << "six sessions, six rows";
  EXPECT_FALSE(cue()) << "nothing hidden";
  press(kEscape);

  for (int i = 0; i < 30; ++i) chord(kCtrlShift, kCtrlShiftT);
  chord(kCtrlShift, kCtrlShiftO);
  frame();
  // A copy of the layout, since the frames drawn below may replace the one in the list.
  const render::FocusPopoverLayout layout = *list().layout;
  EXPECT_LT(layout.visible_rows, 36u);
  EXPECT_GT(layout.rect.height, window_->size.height / 2)
      << "the rows fill the room below the strip";
  const std::optional<render::PixelRect> top = cue();
  ASSERT_TRUE(top) << "rows are hidden";
  const float scroll = list().scroll;
  // The terminal's own scroll position, taken down to show later that the wheel did not move it.
  const std::uint64_t shown = active().terminal->scrollbar().value().offset;
  // The pointer has to be over the list before the wheel turns, because its place decides what
  // scrolls.
  mouse(PointerKind::Moved, false, layout.view.viewport.x + 40.0, layout.view.viewport.y + 20.0);
  ASSERT_GT(scroll, 0.0f) << "the active session, last, is in view";
  app_->handle_window_event(WindowEvent::Wheel{WheelUnit::Steps, 0, 1});
  frame();
  // One wheel step is three rows, taken off a scroll that was resting near the end of the list.
  EXPECT_EQ(list().scroll, scroll - 3.0f * layout.row_height);
  ASSERT_TRUE(cue());
  EXPECT_LT(cue()->y, top->y) << "the cue follows the scroll";
  EXPECT_EQ(active().terminal->scrollbar().value().offset, shown);
  // The selected session is still the last one. A later redraw must not pull it back into view and
  // undo the user's scroll.
  time_->advance(base::Duration::from_millis(2000));
  app_->tick(time_->monotonic_now());
  frame();
  EXPECT_EQ(list().scroll, scroll - 3.0f * layout.row_height) << "a redraw keeps the scroll";
}

// F2 renames the selected session: 128 characters at most, all selected; Enter saves, and an
// empty name brings the original title back.
TEST_F(FocusListTest, RenamingASessionAndRestoringItsTitle) {
  // The title of 200 characters is longer than the rename field allows, so the field opens with
  // the first 128.
  output(0, "\x1b]2;" + std::string(200, 'a') + "\x07");
  chord(kCtrlShift, kCtrlShiftT);
  time_->advance(base::Duration::from_millis(1000));
  deliver_events();
  chord(kCtrlShift, kCtrlShiftO);
  press(kDown);
  ASSERT_EQ(list().selection, (FocusRow{K::Session, session(0).value}));
  press(kF2);
  ASSERT_TRUE(list().rename.has_value());
  EXPECT_EQ(base::text_field_len(list().rename->field), 128u);
  EXPECT_EQ(base::text_field_selected_text(list().rename->field), std::string(128, 'a'));
  // The whole old title is selected, so the typed text replaces it and is not added to its end.
  type("logs");
  press(kEnter);
  EXPECT_EQ(app_->window_state().focused_leaf().sessions[0].display_title, "logs");
  // The program titles its tab while the custom title is in force. Nothing shows yet, but the
  // terminal remembers it for the restore below.
  output(0, "\x1b]2;program\x07");
  time_->advance(base::Duration::from_millis(1000));
  deliver_events();
  EXPECT_EQ(app_->window_state().focused_leaf().sessions[0].display_title, "logs")
      << "a program does not retitle a renamed tab";
  EXPECT_TRUE(app_->rename_session(session(0), "   "));
  // The title restored is the program's latest, "program", and not the long one saved when the tab
  // was renamed.
  EXPECT_EQ(app_->window_state().focused_leaf().sessions[0].display_title, "program");
  // With no custom title left a blank name has nothing to remove, so rename_session reports no
  // change.
  EXPECT_FALSE(app_->rename_session(session(0), "")) << "nothing left to restore";
}

TEST_F(FocusListTest, EscapeAbandonsARenameAndKeepsTheList) {
  chord(kCtrlShift, kCtrlShiftT);
  chord(kCtrlShift, kCtrlShiftO);
  const std::string title = active().display_title;
  press(kF2);
  type("other");
  // The rename takes this Escape as its own and drops the typed text. The list does not see it,
  // and so neither resets nor closes.
  press(kEscape);
  ASSERT_TRUE(app_->focus_list().is_open());
  EXPECT_FALSE(list().rename.has_value());
  EXPECT_EQ(active().display_title, title);
}

// The preview beside the list: its cells in their own colours, read again only after the
// previewed program printed, and never on a filter keystroke.
class FocusPreviewTest : public FocusListTest {
 protected:
  // Null when no preview is drawn. The pointer goes to the overlay's own content, so a test can
  // compare two of them to see whether the card was replaced.
  const render::OverlayContent* card() {
    const render::OverlaySlot* slot =
        app_->renderer()->overlay_slot({1002, render::OverlayLayer::Panels});
    return slot != nullptr && slot->content() ? &*slot->content() : nullptr;
  }
  // Returns the first cell with exactly this text, from the top row down, so a test looks for a
  // character that appears once on the card.
  const render::OverlayCell* cell_of(std::string_view text) {
    if (card() == nullptr) return nullptr;
    for (const auto& row : card()->text_rows) {
      for (const auto& c : row) {
        if (c.text == text) return &c;
      }
    }
    return nullptr;
  }
  std::uint32_t palette_color(std::size_t i) {
    return app_->window_state().focused_leaf().sessions.at(0).palette->colors[i];
  }
  // The list open on the first of two sessions.
  void open_on_first() {
    // The new tab is active and selected when the list opens, so one step up reaches the first
    // session, whose screen holds the test's output.
    chord(kCtrlShift, kCtrlShiftT);
    chord(kCtrlShift, kCtrlShiftO);
    press(kUp);
    frame();
  }
};

TEST_F(FocusPreviewTest, CellsKeepTheirOwnColours) {
  // Red is palette entry 1, and bold green is 2 raised by 8 to 10. The blue ground is entry 4, and
  // the last cell swaps its two colours. The reset after each letter keeps its style from the
  // next.
  output(0, "\x1b[31mR\x1b[0m \x1b[1;32mG\x1b[0m \x1b[44mB\x1b[0m \x1b[7mI\x1b[0m");
  open_on_first();
  ASSERT_NE(card(), nullptr);
  ASSERT_NE(cell_of("R"), nullptr);
  EXPECT_EQ(cell_of("R")->color, palette_color(1));
  EXPECT_EQ(cell_of("G")->color, palette_color(10)) << "bold brightens, as in the pane";
  // Only this cell's ground was set, so its letter keeps the default foreground, entry 256. The
  // inverse cell below takes the default background, 257, for its letter.
  EXPECT_EQ(cell_of("B")->color, palette_color(256));
  EXPECT_EQ(cell_of("I")->color, palette_color(257)) << "inverse";
  const auto has_ground = [&](std::uint32_t packed) {
    // Unpacks red, green and blue from the top three bytes and sets alpha to 1: 0x336699FF gives
    // 0.2, 0.4, 0.6. Cell backgrounds are drawn as shapes, so the search goes through those.
    const render::Rgba want{((packed >> 24) & 0xFF) / 255.0f, ((packed >> 16) & 0xFF) / 255.0f,
                            ((packed >> 8) & 0xFF) / 255.0f, 1.0f};
    return std::ranges::any_of(card()->shapes, [&](const render::OverlayShape& s) { return s.color == want; });
  };
  EXPECT_TRUE(has_ground(palette_color(4))) << "the blue background";
  EXPECT_TRUE(has_ground(palette_color(256))) << "the inverse cell's background";
}

TEST_F(FocusPreviewTest, OutputIsShownAfterAQuarterSecondAndQuietScreensWakeNothing) {
  output(0, "before");
  open_on_first();
  EXPECT_EQ(app_->focus_list().deadline(), std::nullopt) << "nothing printed, nothing to read";
  // Copied now, because the next read of the screen replaces the time that the deadline is counted
  // from.
  const base::Instant taken = list().preview->taken_at;
  output(0, "\r\nafter");
  ASSERT_TRUE(app_->focus_list().deadline().has_value());
  EXPECT_EQ(*app_->focus_list().deadline(), taken + base::Duration::from_millis(250));
  // The letter "a" tells the two outputs apart: "after" has one and "before" has none.
  EXPECT_EQ(cell_of("a"), nullptr) << "not read before it is due";
  // Goes exactly to the deadline, so a read must count as due at that moment and not only after
  // it.
  time_->advance(base::Duration::from_millis(250));
  app_->tick(base::clock_now(app_->clock()));
  frame();
  EXPECT_NE(cell_of("a"), nullptr);
  EXPECT_EQ(app_->focus_list().deadline(), std::nullopt);
}

TEST_F(FocusPreviewTest, AFilterKeystrokeKeepsTheCardOfTheSameSession) {
  output(0, "\x1b]2;alpha\x07text");
  open_on_first();
  const render::OverlayContent* before = card();
  ASSERT_NE(before, nullptr);
  const base::Instant taken = list().preview->taken_at;
  // Twice the quarter second that holds reads back, so it is not the wait that keeps the card as
  // it was.
  time_->advance(base::Duration::from_millis(500));
  type("alp");
  frame();
  ASSERT_EQ(list().selection, (FocusRow{K::Session, session(0).value}));
  EXPECT_EQ(list().preview->taken_at, taken) << "the screen was not read again";
  EXPECT_TRUE(list().preview->uploaded);
  // The same address and an unchanged read time together show that the keystroke left the card
  // alone.
  EXPECT_EQ(card(), before);
}

// A screen wider than the card: the arrows across show its other columns, four at a time, up to
// one past its last; another row starts again at the left edge.
TEST_F(FocusPreviewTest, ArrowsAcrossShowTheColumnsOfAWideScreen) {
  // The sequence asks for column 999, and the terminal stops the cursor at its last column, so R
  // lands there whatever the width.
  output(0, "L\x1b[999GR");  // R in the last column
  open_on_first();
  ASSERT_TRUE(list().preview.has_value());
  const std::uint32_t columns = session_at(0).terminal->size().columns;
  const std::uint32_t shown = list().preview->card_columns;
  // These two checks make sure the screen is wider than the card, so that L and R cannot both show
  // at once.
  ASSERT_GT(shown, 20u);
  ASSERT_LT(shown, columns - 1);
  EXPECT_NE(cell_of("L"), nullptr);
  EXPECT_EQ(cell_of("R"), nullptr);
  for (int i = 0; i < 30; ++i) press(kRight);
  frame();
  // With 100 columns and 40 shown, the limit is 61 and the card shows columns 61 to 100, counted
  // from 0. R in column 99 then stands at 99 - 61 = 38, which is shown - 2.
  EXPECT_EQ(list().preview_column, columns + 1 - shown) << "stops one past the last column";
  EXPECT_EQ(cell_of("L"), nullptr);
  ASSERT_NE(cell_of("R"), nullptr);
  EXPECT_EQ(cell_of("R")->column, shown - 2);
  press(kLeft);
  frame();
  // One step left from the limit is four columns: in the same example 61 - 4 = 57, which is 100 -
  // 3 - 40.
  EXPECT_EQ(list().preview_column, columns - 3 - shown);
  // Leaves the row and comes back to it, which is enough to put the preview at its left edge
  // again.
  press(kDown);
  press(kUp);
  frame();
  EXPECT_EQ(list().preview_column, 0u);
  EXPECT_NE(cell_of("L"), nullptr);
}

// A page's tab is previewed as its title, subtitle and rows, read again once the page changed.
class ServersPage final : public Page {
 public:
  std::string title() const override { return "Servers"; }
  std::optional<std::string> subtitle() const override { return std::to_string(hosts_.size()) + " hosts"; }
  std::vector<ListItem> list_items() const override {
    std::vector<ListItem> items;
    for (const std::string& host : hosts_) items.push_back({host, "ssh", std::nullopt});
    return items;
  }
  // Takes a successful result as a new host and resets the event to mark it as used. Any other
  // event stays set for the caller. The event must hold a value on entry, since it is dereferenced
  // unchecked.
  AppAction on_task_result(std::optional<PageEvent>& event) override {
    if (const auto* result = std::get_if<PageTaskResult>(&*event); result != nullptr && result->outcome) {
      hosts_.push_back(*result->outcome);
      event.reset();
    }
    return {};
  }

 private:
  std::vector<std::string> hosts_{"alpha", "beta"};
};

TEST_F(FocusPreviewTest, APageIsShownAsItsRowsAndReadAgainWhenItChanges) {
  // The page goes onto session 0 before the list opens, so the first preview already reads the
  // page and not the terminal.
  ASSERT_TRUE(app_->push_session_page(session(0), std::make_unique<ServersPage>()));
  open_on_first();
  ASSERT_NE(card(), nullptr);
  const auto rows = [&] {
    std::vector<std::string> texts;
    for (const auto& row : card()->text_rows) {
      std::string text;
      // Cells are joined with no gap, so a row with the title "alpha" and the detail "ssh" reads
      // "alphassh".
      for (const auto& c : row) text += c.text;
      texts.push_back(std::move(text));
    }
    return texts;
  };
  EXPECT_EQ(rows(), (std::vector<std::string>{"Servers", "2 hosts", "alphassh", "betassh"}));
  // No value comes back because the page used the result up, so its host list has grown by now
  // while the card still shows the old one.
  EXPECT_FALSE(app_->deliver_page_result(PageTaskResult{1, std::string("gamma")}).has_value());
  frame();
  EXPECT_EQ(rows().size(), 4u) << "not read before it is due";
  time_->advance(base::Duration::from_millis(250));
  app_->tick(base::clock_now(app_->clock()));
  frame();
  EXPECT_EQ(rows(), (std::vector<std::string>{"Servers", "3 hosts", "alphassh", "betassh", "gammassh"}));
}

// The rows' ages tick while the list stays open, woken only when a shown age changes.
TEST_F(FocusListTest, AgesTickWhileTheListStaysOpen) {
  output(0, "\x1b]2;first\x07");
  chord(kCtrlShift, kCtrlShiftT);
  output(1, "\x1b]2;second\x07");
  chord(kCtrlShift, kCtrlShiftO);
  frame();
  EXPECT_EQ(app_->focus_list().deadline(), std::nullopt) << "no row shows an age";
  // The list is closed before the bell rings, and opened again so that the alert is there from its
  // first frame.
  press(kEscape);
  time_->advance(base::Duration::from_millis(300));
  output(0, "\a");
  chord(kCtrlShift, kCtrlShiftO);
  frame();
  const auto row_of = [&](std::string_view title) {
    // Reads the drawn rows anew on each call, because the same row is compared before and after
    // the clock moves.
    const std::vector<std::string> rows = drawn_rows();
    const auto at = std::ranges::find_if(rows, [&](const std::string& r) { return r.find(title) != std::string::npos; });
    return at == rows.end() ? std::string() : *at;
  };
  ASSERT_NE(row_of("first").find("alert 0s"), std::string::npos) << row_of("first");
  const auto due = app_->focus_list().deadline();
  ASSERT_TRUE(due.has_value());
  // Moves the clock exactly to the deadline the list gave. The age must change from 0s to 1s
  // there, so the wake-up comes neither too early nor for nothing.
  time_->advance(*due - base::clock_now(app_->clock()));
  app_->tick(base::clock_now(app_->clock()));
  frame();
  EXPECT_NE(row_of("first").find("alert 1s"), std::string::npos) << row_of("first");
}

}  // namespace
}  // namespace vexa::app
