// The binding over the engine: snapshots (dirty levels, cells, runs, cursor), the viewport,
// modes and reports, and what goes back to the program.
#include "terminal/terminal.h"

#include <gtest/gtest.h>

#include <string_view>

#include "vt/key.h"
#include "vt/progress.h"

namespace vexa::terminal {
namespace {

std::span<const std::uint8_t> bytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

TerminalColors test_colors() {
  TerminalColors colors;
  for (std::uint8_t i = 0; i < 16; ++i) colors.ansi[i] = {i, i, i};
  colors.foreground = {200, 201, 202};
  colors.background = {1, 2, 3};
  colors.cursor = {9, 9, 9};
  return colors;
}

std::unique_ptr<Terminal> make(std::uint16_t cols = 10, std::uint16_t rows = 4) {
  return std::move(*Terminal::create(base::ColCount(cols), base::RowCount(rows), test_colors()));
}

std::string row_text(const SnapshotRow& row) {
  std::string out;
  for (const SnapshotCell& cell : row.cells) out += cell.text.as_bytes();
  return out;
}

TEST(Terminal, PaletteFromColors) {
  const Palette palette = palette_from_colors(test_colors());
  EXPECT_EQ(palette.colors[3], packed_rgb(3, 3, 3));
  EXPECT_EQ(palette.colors[16], packed_rgb(0, 0, 0));
  EXPECT_EQ(palette.colors[21], packed_rgb(0, 0, 255));
  EXPECT_EQ(palette.colors[255], packed_rgb(238, 238, 238));
  EXPECT_EQ(palette.colors[256], packed_rgb(200, 201, 202));
  EXPECT_EQ(palette.colors[257], packed_rgb(1, 2, 3));
}

TEST(Terminal, SnapshotsHoldOnlyWhatChanged) {
  auto t = make();
  RenderSnapshot first = *t->snapshot();
  EXPECT_EQ(first.dirty, DirtyLevel::Full);
  EXPECT_EQ(first.rows.size(), 4u);
  EXPECT_EQ(t->snapshot()->dirty, DirtyLevel::None);

  t->feed(bytes("\x1b[3;1Hhello"));
  RenderSnapshot partial = *t->snapshot();
  EXPECT_EQ(partial.dirty, DirtyLevel::Partial);
  ASSERT_EQ(partial.rows.size(), 1u);
  EXPECT_EQ(partial.rows[0].y, 2);
  EXPECT_EQ(row_text(partial.rows[0]), "hello");

  t->mark_dirty();
  EXPECT_EQ(t->snapshot()->rows.size(), 4u);
  ASSERT_TRUE(t->resize(base::ColCount(12), base::RowCount(5), 8, 16));
  RenderSnapshot resized = *t->snapshot();
  EXPECT_EQ(resized.dirty, DirtyLevel::Full);
  EXPECT_EQ(resized.rows.size(), 5u);
  EXPECT_EQ(t->size(),
            (session::TerminalSize{.columns = 12, .rows = 5, .cell_width = 8, .cell_height = 16}));
}

TEST(Terminal, CellsRunsAndDecorations) {
  auto t = make(12, 2);
  (void)t->snapshot();
  // Red on blue "ab", inverse "c", bold underlined "d", a wide character, then a blank run
  // with a background.
  t->feed(bytes("\x1b[31;44mab\x1b[0;7mc\x1b[0;1;4md\x1b[0m\xe4\xb8\xad\x1b[42m  \x1b[0m"));
  const RenderSnapshot s = *t->snapshot();
  ASSERT_EQ(s.rows.size(), 1u);
  const SnapshotRow& row = s.rows[0];
  ASSERT_EQ(row.cells.size(), 5u);
  EXPECT_EQ(row.cells[0].color, (CellColor{CellColor::Kind::Indexed, 1, 0}));
  EXPECT_EQ(row.cells[2].text, "c");
  EXPECT_EQ(row.cells[2].color.kind, CellColor::Kind::DefaultBackground);
  EXPECT_EQ(row.cells[3].style, 1);
  EXPECT_EQ(row.cells[4].text, "\xe4\xb8\xad");
  EXPECT_EQ(row.cells[4].column, 4);
  EXPECT_EQ(row.cells[4].width, 2);
  const std::vector<BackgroundRun> backgrounds = {
      {{CellColor::Kind::Indexed, 4, 0}, 0, 2},
      {{CellColor::Kind::DefaultForeground, 0, 0}, 2, 3},
      {{CellColor::Kind::Indexed, 2, 0}, 6, 8},
  };
  EXPECT_EQ(row.backgrounds, backgrounds);
  ASSERT_EQ(row.decorations.size(), 1u);
  EXPECT_EQ(row.decorations[0], (DecorationRun{{}, 3, 1, Decoration::Underline, true, false}));
}

TEST(Terminal, CursorFollowsModesAndTheViewport) {
  auto t = make(10, 3);
  t->feed(bytes("\x1b[2;4H\x1b[5 q"));
  RenderSnapshot s = *t->snapshot();
  ASSERT_TRUE(s.cursor);
  EXPECT_EQ(*s.cursor, (SnapshotCursor{3, 1, false, CursorVisual::Bar, true}));
  EXPECT_EQ(s.cursor_color, packed_rgb(9, 9, 9));
  t->feed(bytes("\x1b[?25l"));
  EXPECT_FALSE(t->snapshot()->cursor);
  EXPECT_EQ(t->cursor_position(), (std::pair{base::Col(3), base::Row(1)}));
}

TEST(Terminal, ViewportScrollsBackThroughTheScrollback) {
  auto t = make(10, 3);
  for (int i = 0; i < 10; ++i) t->feed(bytes("line\r\n"));
  EXPECT_TRUE(t->viewport_at_bottom());
  // Ten lines and the empty one the cursor stands on; three shown.
  EXPECT_EQ(t->scrollbar(), (Scrollbar{11, 8, 3}));
  (void)t->snapshot();
  t->scroll_viewport(ScrollTarget::DeltaRows, -4);
  EXPECT_FALSE(t->viewport_at_bottom());
  EXPECT_EQ(t->scrollbar()->offset, 4u);
  RenderSnapshot s = *t->snapshot();
  EXPECT_EQ(s.dirty, DirtyLevel::Full);
  EXPECT_EQ(row_text(s.rows[0]), "line");
  t->scroll_viewport(ScrollTarget::Bottom);
  EXPECT_TRUE(t->viewport_at_bottom());
}

TEST(Terminal, ModesReportsAndReplies) {
  auto t = make();
  EXPECT_FALSE(t->focus_reporting());
  t->feed(bytes("\x1b[?1004h\x1b[?2026h\x1b[?1049h\x1b[?1000h"));
  EXPECT_TRUE(t->focus_reporting());
  EXPECT_TRUE(t->synchronized_output());
  EXPECT_TRUE(t->alternate_screen_active());
  EXPECT_TRUE(t->mouse_tracking());
  ASSERT_TRUE(t->set_synchronized_output(false));
  EXPECT_FALSE(t->synchronized_output());
  EXPECT_EQ(t->encode_focus(true), "\x1b[I");

  t->feed(bytes("\x1b]2;  build  \x07\x1b]7;file://h/tmp\x07\x07\x1b]9;4;1;40\x07"));
  const CallbackFlags flags = t->take_callback_flags();
  EXPECT_TRUE(flags.title_changed);
  EXPECT_TRUE(flags.pwd_changed);
  EXPECT_TRUE(flags.bell);
  EXPECT_FALSE(t->take_callback_flags().bell);
  EXPECT_EQ(t->title(), "build");
  EXPECT_EQ(t->take_progress(), (vt::Progress{vt::Progress::State::normal, 40}));
  EXPECT_EQ(t->take_progress(), std::nullopt);

  std::vector<session::Bytes> replies;
  t->set_pty_writer([&](session::Bytes reply) { replies.push_back(std::move(reply)); });
  t->feed(bytes("\x1b[6n"));
  ASSERT_EQ(replies.size(), 1u);
  t->clear_pty_writer();
  t->feed(bytes("\x1b[6n"));
  EXPECT_EQ(replies.size(), 1u);
}

TEST(Terminal, KeysAreEncodedWithTheTerminalsModes) {
  auto t = make();
  vt::KeyEvent up;
  up.key = vt::Key::arrow_up;
  EXPECT_EQ(t->encode_key(up), "\x1b[A");
  t->feed(bytes("\x1b[?1h"));
  EXPECT_EQ(t->encode_key(up), "\x1bOA");
  EXPECT_FALSE(t->kitty_keyboard_active());
  t->feed(bytes("\x1b[>1u"));
  EXPECT_TRUE(t->kitty_keyboard_active());
  vt::KeyEvent shift;
  shift.key = vt::Key::shift_left;
  shift.mods = vt::key_mods::shift;
  EXPECT_EQ(t->encode_key(shift), std::nullopt);
}

TEST(Terminal, SmallTextKeepsItsBytesInlineOrOwned) {
  for (std::size_t n : {0u, 1u, 14u, 15u, 64u}) {
    SCOPED_TRACE(n);
    const std::string bytes(n, 'x');
    SmallText a(bytes);
    EXPECT_EQ(a.as_bytes(), bytes);
    SmallText copy = a;
    SmallText moved = std::move(a);
    EXPECT_EQ(copy.as_bytes(), bytes);
    EXPECT_EQ(moved.as_bytes(), bytes);
    EXPECT_TRUE(a.empty());  // NOLINT(bugprone-use-after-move): a moved-from text is empty
    copy = SmallText("short");
    moved = copy;
    EXPECT_EQ(moved.as_bytes(), "short");
  }
}

TEST(Terminal, ErrorsPrintTheirKindAndField) {
  EXPECT_EQ(Terminal::create(base::ColCount(0), base::RowCount(5), test_colors()).error().text(),
            "TerminalNew size");
  // A page holds 16 bits of rows; a RowCount counts the scrollback too.
  EXPECT_EQ(Terminal::create(base::ColCount(5), base::RowCount(70000), test_colors())
                .error()
                .text(),
            "TerminalNew size");
  auto t = make();
  EXPECT_EQ(t->resize(base::ColCount(0), base::RowCount(5), 8, 16).error().text(),
            "TerminalOp resize");
  EXPECT_EQ((TerminalError{TerminalError::Kind::TerminalModeSet, "synchronized_output"}.text()),
            "TerminalModeSet synchronized_output");
}

TEST(Terminal, ScrolledBackViewShowsPageChangesOnlyWhileThePageIsInSight) {
  auto t = make(10, 4);
  for (int i = 0; i < 20; ++i) t->feed(bytes("line\r\n"));
  t->scroll_viewport(ScrollTarget::DeltaRows, -2);
  (void)t->snapshot();
  // Two page rows are in sight: output redraws the view (it stays on the same lines).
  t->feed(bytes("more\r\n"));
  EXPECT_EQ(t->snapshot()->dirty, DirtyLevel::Full);
  // Scrolled past the page, the view holds history only and output changes nothing in it.
  t->scroll_viewport(ScrollTarget::DeltaRows, -10);
  (void)t->snapshot();
  t->feed(bytes("\x1b[1;1Hxy"));
  EXPECT_EQ(t->snapshot()->dirty, DirtyLevel::None);
}

TEST(Terminal, ReverseVideoConcealAndCursorBlink) {
  auto t = make(10, 2);
  t->feed(bytes("\x1b[?5h"));
  RenderSnapshot s = *t->snapshot();
  EXPECT_EQ(s.palette.colors[256], packed_rgb(1, 2, 3));
  EXPECT_EQ(s.palette.colors[257], packed_rgb(200, 201, 202));
  // Concealed text keeps its background and loses its text and underline.
  t->feed(bytes("\x1b[?5l"));
  (void)t->snapshot();
  t->feed(bytes("\x1b[8;4;44mab\x1b[0m"));
  s = *t->snapshot();
  ASSERT_EQ(s.rows.size(), 1u);
  EXPECT_TRUE(s.rows[0].cells.empty());
  EXPECT_TRUE(s.rows[0].decorations.empty());
  EXPECT_EQ(s.rows[0].backgrounds.size(), 1u);
  // DECSCUSR starts a blinking bar; DECRST 12 stops the blinking and keeps the bar.
  t->feed(bytes("\x1b[5 q"));
  EXPECT_TRUE(t->snapshot()->cursor->blinking);
  t->feed(bytes("\x1b[?12l"));
  EXPECT_EQ(*t->snapshot()->cursor, (SnapshotCursor{2, 0, false, CursorVisual::Bar, false}));
}

TEST(Terminal, ScrollbackLimit) {
  auto t = make(10, 3);
  ASSERT_TRUE(t->set_scrollback_limit(5));
  for (int i = 0; i < 30; ++i) t->feed(bytes("x\r\n"));
  EXPECT_EQ(t->scrollbar()->total, 8u);
  // A lower limit under a viewport scrolled to the top moves the view to what is left.
  t->scroll_viewport(ScrollTarget::Top);
  ASSERT_TRUE(t->set_scrollback_limit(2));
  EXPECT_EQ(t->scrollbar(), (Scrollbar{5, 0, 3}));
  // No limit keeps every line.
  ASSERT_TRUE(t->set_scrollback_limit(std::nullopt));
  for (int i = 0; i < 20000; ++i) t->feed(bytes("y\r\n"));
  EXPECT_EQ(t->scrollbar()->total, 20005u);
}

TEST(Terminal, NotificationsClipboardAndProgramStatus) {
  auto t = make();
  t->feed(bytes("\x1b]777;notify;Build;done\x07\x1b]9;plain\x07"));
  t->push_desktop_notification({"Pushed", std::nullopt, 2});
  std::vector<DesktopNotification> taken = t->take_desktop_notifications();
  const std::vector<DesktopNotification> want = {
      {"Build", "done", 0}, {"", "plain", 0}, {"Pushed", std::nullopt, 2}};
  EXPECT_EQ(taken, want);
  // Pushed and program notifications share one ring of 16; the oldest go first.
  for (int i = 0; i < 20; ++i) t->push_desktop_notification({std::to_string(i), {}, 2});
  taken = t->take_desktop_notifications();
  ASSERT_EQ(taken.size(), 16u);
  EXPECT_EQ(taken.front().title, "4");

  std::string replies;
  t->set_pty_writer([&](session::Bytes r) { replies.append(r.begin(), r.end()); });
  t->feed(bytes("\x1b]52;c;?\x07"));
  EXPECT_EQ(replies, "");  // the read waits for its answer
  const std::vector<vt::ClipboardRead> reads = t->take_clipboard_reads();
  ASSERT_EQ(reads.size(), 1u);
  t->answer_clipboard_read(reads[0], "hi");
  EXPECT_EQ(replies, "\x1b]52;c;aGk=\x07");
  t->feed(bytes("\x1b]52;c;aGk=\x07"));
  EXPECT_EQ(t->take_clipboard_write(), "hi");

  EXPECT_FALSE(t->alternate_scroll_mode());
  t->feed(bytes("\x1b[?1007h"));
  EXPECT_TRUE(t->alternate_scroll_mode());

  EXPECT_FALSE(t->has_program_status());
  EXPECT_EQ(t->program_status(), std::nullopt);
  EXPECT_FALSE(t->take_program_status_changed());
  EXPECT_FALSE(t->prune_program_status());
  EXPECT_FALSE(t->take_callback_flags().program_status_changed);
}

TEST(Terminal, OutputNeverSwitchesWin32InputMode) {
  auto t = make();
  t->scan_win32_input_mode(bytes("\x1b[?9001h"));
  EXPECT_EQ(t->take_win32_input_mode(), session::Win32InputModeChange::None);
}

}  // namespace
}  // namespace vexa::terminal
