// The binding's input side: mouse and paste encoding into the program, the selection and its
// gesture, search, the cell and link under a point, and kitty images as the renderer reads
// them.
#include <gtest/gtest.h>

#include <string_view>

#include "base/base64.h"
#include "terminal/terminal.h"
#include "vt/key.h"
#include "vt/testing/libpng_codec.h"

namespace vexa::terminal {
namespace {

using namespace std::chrono_literals;
using base::Col;
using base::ColCount;
using base::Row;
using base::RowCount;

ScreenPoint at(std::uint32_t row, std::uint16_t column) { return {Row(row), Col(column)}; }

std::span<const std::uint8_t> bytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

struct Fixture {
  std::unique_ptr<Terminal> t;
  std::string sent;
  explicit Fixture(std::uint16_t cols = 10, std::uint16_t rows = 4) {
    t = std::move(*Terminal::create(ColCount(cols), RowCount(rows), TerminalColors{}));
    t->set_pty_writer([this](session::Bytes b) { sent.append(b.begin(), b.end()); });
    (void)t->resize(ColCount(cols), RowCount(rows), 8, 16);
  }
  void feed(std::string_view s) { t->feed(bytes(s)); }
  std::string take() {
    std::string out;
    out.swap(sent);
    return out;
  }
};

// A pane of 10 x 4 cells of 8 x 16 pixels with 2 pixels of padding on each side.
MouseInput mouse(std::uint8_t action, std::uint8_t button, float x, float y,
                 std::uint16_t mods = 0, bool held = false) {
  return {84, 68, 8, 16, 2, 2, 2, 2, x, y, mods, action, button, held};
}

TEST(TerminalInput, MouseReportsFollowTheProgramsModes) {
  Fixture f;
  EXPECT_EQ(f.t->encode_mouse(mouse(0, 0, 3, 3)), "");  // nothing tracked yet
  f.feed("\x1b[?1002h\x1b[?1006h");
  // Button codes: 0 left, 1 right, 2 middle, 3 and 4 the wheel, 7 back.
  EXPECT_EQ(f.t->encode_mouse(mouse(0, 0, 3, 3)), "\x1b[<0;1;1M");
  EXPECT_EQ(f.t->encode_mouse(mouse(0, 1, 3, 3)), "\x1b[<2;1;1M");
  EXPECT_EQ(f.t->encode_mouse(mouse(0, 2, 3, 3)), "\x1b[<1;1;1M");
  EXPECT_EQ(f.t->encode_mouse(mouse(0, 3, 3, 3)), "\x1b[<64;1;1M");
  EXPECT_EQ(f.t->encode_mouse(mouse(0, 4, 3, 3, vt::key_mods::ctrl)), "\x1b[<81;1;1M");
  EXPECT_EQ(f.t->encode_mouse(mouse(0, 7, 3, 3)), "\x1b[<128;1;1M");
  EXPECT_EQ(f.t->encode_mouse(mouse(0, 11, 3, 3)), "");  // no such button
  // Drag motion once per cell; the padding is not part of the grid.
  EXPECT_EQ(f.t->encode_mouse(mouse(2, 0, 11, 19, 0, true)), "\x1b[<32;2;2M");
  EXPECT_EQ(f.t->encode_mouse(mouse(2, 0, 12, 20, 0, true)), "");
  f.t->reset_mouse_encoder();
  EXPECT_EQ(f.t->encode_mouse(mouse(2, 0, 12, 20, 0, true)), "\x1b[<32;2;2M");
  EXPECT_EQ(f.t->encode_mouse(mouse(2, 255, 30, 20)), "");  // no button held: not in 1002
  EXPECT_EQ(f.t->encode_mouse(mouse(1, 0, 30, 20)), "\x1b[<0;4;2m");
  f.feed("\x1b[?1002l\x1b[?1006l\x1b[?1000h");
  EXPECT_EQ(f.t->encode_mouse(mouse(1, 0, 30, 20)), "\x1b[M#$\"");
}

// The paste is the user's input: it comes back to be sent where typed input goes, and none of
// it goes through the reply writer, which drops what the program leaves unread.
TEST(TerminalInput, PasteIsEncodedForTheProgram) {
  Fixture f;
  EXPECT_EQ(f.t->paste_text("ls\n", false), "ls\r");
  EXPECT_EQ(f.t->paste_text("a\x1b[201~b", true), "\x1b[200~ab\x1b[201~");
  EXPECT_EQ(f.t->paste_text("", true), std::nullopt);
  EXPECT_EQ(f.take(), "");
}

TEST(TerminalInput, SelectionAndItsText) {
  Fixture f;
  f.feed("one two three\r\nfour");
  EXPECT_FALSE(f.t->selection());
  EXPECT_EQ(f.t->selection_text(), "");
  // Given in either order, kept in reading order.
  ASSERT_TRUE(f.t->set_selection(at(2, 1), at(0, 4)));
  EXPECT_EQ(f.t->selection(), (Selection{at(0, 4), at(2, 1)}));
  EXPECT_EQ(f.t->selection_text(), "two three\nfo");
  // "three" over the wrap
  EXPECT_EQ(f.t->select_word_at(Row(1), Col(1)), (Selection{at(0, 8), at(1, 2)}));
  EXPECT_EQ(f.t->select_line_at(Row(1), Col(0)), (Selection{at(0, 0), at(1, 9)}));
  EXPECT_EQ(selection_row_spans(*f.t->selection(), ColCount(10)),
            (std::vector<SelectionRowSpan>{{Row(0), Col(4), Col(10)},
                                           {Row(1), Col(0), Col(10)},
                                           {Row(2), Col(0), Col(2)}}));
  f.t->clear_selection();
  EXPECT_FALSE(f.t->selection());
}

TEST(TerminalInput, SelectionAndSearchFollowTheTextAsTheHistoryDropsLines) {
  Fixture f(10, 2);
  ASSERT_TRUE(f.t->set_scrollback_limit(3));
  f.feed("a1\r\nb2\r\nc3\r\nd4\r\ne5");
  ASSERT_TRUE(f.t->search_set("c3"));
  ASSERT_TRUE(f.t->set_selection(at(2, 0), at(3, 1)));  // "c3\nd4"
  EXPECT_EQ(f.t->selection_text(), "c3\nd4");
  f.feed("\r\nf6\r\ng7");
  EXPECT_EQ(f.t->selection_text(), "c3\nd4");
  auto matches = f.t->search_matches();
  ASSERT_TRUE(matches);
  ASSERT_EQ(matches->size(), 1u);
  EXPECT_EQ((*matches)[0].start_row, Row(0));
  // A selection whose text left the history goes.
  f.feed("\r\nh8\r\ni9");
  EXPECT_FALSE(f.t->selection());
}

// Lines are followed while there is a selection or a match: each, set again after output
// scrolled on with neither, follows the text, and the search keeps following after the
// selection went.
TEST(TerminalInput, SelectionAndSearchSetAgainFollowTheText) {
  Fixture f(10, 2);
  ASSERT_TRUE(f.t->set_scrollback_limit(3));
  f.feed("a1\r\nb2\r\nc3\r\nd4\r\ne5");
  ASSERT_TRUE(f.t->search_set("none"));  // no match: nothing to follow
  // Rows: c3 d4 e5 f6 g7.
  f.feed("\r\nf6\r\ng7");
  ASSERT_TRUE(f.t->set_selection(at(1, 0), at(1, 1)));
  ASSERT_TRUE(f.t->search_set("f6"));
  f.feed("\r\nh8");
  EXPECT_EQ(f.t->selection_text(), "d4");
  f.t->clear_selection();
  f.feed("\r\ni9");
  auto match_row = [&] {
    auto matches = f.t->search_matches();
    return matches && matches->size() == 1u ? (*matches)[0].start_row.value : 99u;
  };
  EXPECT_EQ(match_row(), 1u);  // rows: e5 f6 g7 h8 i9
  f.t->search_clear();
  f.feed("\r\nj0");
  ASSERT_TRUE(f.t->set_selection(at(2, 0), at(2, 1)));  // "h8"
  f.feed("\r\nk1");
  EXPECT_EQ(f.t->selection_text(), "h8");
  ASSERT_TRUE(f.t->search_set("j0"));
  f.feed("\r\nl2\r\nm3\r\nn4");  // h8 goes, and with it the selection
  EXPECT_FALSE(f.t->selection());
  EXPECT_EQ(match_row(), 0u);
  f.feed("\r\no5");  // j0 goes too
  EXPECT_EQ(match_row(), 99u);
}

TEST(TerminalInput, SearchImagesAndSelectionFollowTheTextThroughAReflow) {
  terminal::install_png_decoder(&vt::testing::decode_png);
  Fixture f(10, 8);
  std::string png = vt::testing::encode_png(8, 16, [](std::uint32_t, std::uint8_t* row) {
    std::fill(row, row + 8 * 4, 0x22);
  });
  // An 18-cell line wrapped over two rows, then an image (C=1 keeps the cursor) after "xyz".
  f.feed("0123456789ABCDEFGH\r\nxyz\x1b_Ga=T,i=5,f=100,C=1;" + base::base64_encode(png) +
         "\x1b\\\r\nend");
  ASSERT_TRUE(f.t->search_set("ABC"));
  ASSERT_TRUE(f.t->set_selection(at(2, 0), at(2, 2)));
  // The match's ends, then the image's row and column.
  auto where = [&] {
    auto matches = f.t->search_matches();
    f.t->forget_image_placement_generation();
    auto images = f.t->image_placements();
    if (!matches || matches->size() != 1u || !images || images->size() != 1u) {
      ADD_FAILURE() << "expected one match and one image";
      return std::vector<int>{};
    }
    const SearchMatch& m = matches->at(0);
    return std::vector<int>{int(m.start_row.value), int(m.start_col.value),
                            int(m.end_row.value), int(m.end_col.value), images->at(0).row,
                            images->at(0).column};
  };
  EXPECT_EQ(where(), (std::vector<int>{1, 0, 1, 2, 2, 3}));
  // Narrower: the line takes three rows and the match breaks over two of them.
  ASSERT_TRUE(f.t->resize(ColCount(6), RowCount(8), 8, 16));
  EXPECT_EQ(where(), (std::vector<int>{1, 4, 2, 0, 3, 3}));
  EXPECT_EQ(f.t->selection_text(), "xyz");
  // Wider: the line joins up again in one row.
  ASSERT_TRUE(f.t->resize(ColCount(20), RowCount(8), 8, 16));
  EXPECT_EQ(where(), (std::vector<int>{0, 10, 0, 12, 1, 3}));
  EXPECT_EQ(f.t->selection_text(), "xyz");
}

TEST(TerminalInput, GestureThroughTheBinding) {
  Fixture f;
  f.feed("hello world");
  GestureGeometry g{ColCount(10), 8, 2, 2 + 4 * 16};
  auto press = f.t->gesture_press(at(0, 1), 2 + 8 + 1, 10, 8, 500ms, 1s);
  EXPECT_FALSE(press.by_click_count);
  auto drag = f.t->gesture_drag(Row(0), Col(3), 2 + 3 * 8 + 6, 10, g);
  ASSERT_TRUE(drag);
  EXPECT_TRUE(drag->changed);
  EXPECT_EQ(drag->selection, (Selection{at(0, 1), at(0, 3)}));
  EXPECT_EQ(drag->autoscroll, 0);
  auto release = f.t->gesture_release(at(0, 3));
  EXPECT_TRUE(release.dragged);
  auto again = f.t->gesture_press(at(0, 1), 2 + 8 + 1, 10, 8, 500ms, 1s + 200ms);
  EXPECT_TRUE(again.by_click_count);
  EXPECT_EQ(again.selection, (Selection{at(0, 0), at(0, 4)}));
  f.t->gesture_reset();
  EXPECT_FALSE(f.t->gesture_press(at(0, 1), 11, 10, 8, 500ms, 1s + 300ms).by_click_count);
}

TEST(TerminalInput, Search) {
  Fixture f(20, 3);
  for (int i = 0; i < 8; ++i) f.feed("row " + std::to_string(i) + " hit\r\n");
  EXPECT_EQ(f.t->search_status(), std::nullopt);
  ASSERT_TRUE(f.t->search_set("HIT"));
  EXPECT_EQ(f.t->search_status(), (SearchStatus{8, std::nullopt}));
  auto visible = f.t->search_viewport_matches();
  ASSERT_TRUE(visible);
  ASSERT_EQ(visible->size(), 2u);  // rows 6 and 7 show, then the cursor's row
  EXPECT_EQ((*visible)[0].index, 6u);
  f.t->search_select_index(6);
  ASSERT_TRUE(f.t->search_select(true));
  EXPECT_EQ(f.t->search_status(), (SearchStatus{8, 5}));
  EXPECT_EQ(*f.t->search_selected_match(), (std::pair{Row(5), Row(5)}));
  ASSERT_TRUE(f.t->search_select(false));
  ASSERT_TRUE(f.t->search_select(false));
  EXPECT_EQ(f.t->search_status()->selected, 7u);
  f.t->search_clear();
  EXPECT_EQ(f.t->search_status(), std::nullopt);
  EXPECT_EQ(*f.t->search_selected_match(), std::nullopt);
}

TEST(TerminalInput, CellsAndHyperlinks) {
  Fixture f;
  f.feed("\x1b]8;;https://example.com/\x1b\\link\x1b]8;;\x1b\\ \xe4\xb8\xad");
  EXPECT_EQ(f.t->hyperlink_at(at(0, 0)), "https://example.com/");
  EXPECT_EQ(f.t->hyperlink_at(at(0, 3)), "https://example.com/");
  EXPECT_EQ(f.t->hyperlink_at(at(0, 4)), std::nullopt);
  EXPECT_EQ(f.t->hyperlink_at(at(9, 0)), std::nullopt);
  EXPECT_EQ(f.t->cell_info_at(Row(0), Col(0)), (CellInfo{U'l', true, false}));
  EXPECT_EQ(f.t->cell_info_at(Row(0), Col(5)), (CellInfo{0x4E2D, true, false}));
  EXPECT_EQ(f.t->cell_info_at(Row(0), Col(6)), (CellInfo{0, false, true}));
  EXPECT_EQ(f.t->cell_info_at(Row(0), Col(9)), (CellInfo{0, false, false}));
  EXPECT_EQ(f.t->cell_info_at(Row(0), Col(10)), std::nullopt);
  EXPECT_EQ(f.t->cell_info_at(Row(40), Col(0)), std::nullopt);
}

TEST(TerminalInput, KittyImagesForTheRenderer) {
  terminal::install_png_decoder(&vt::testing::decode_png);
  Fixture f;
  auto first = f.t->image_placements();
  ASSERT_TRUE(first);
  EXPECT_TRUE(first->empty());
  EXPECT_EQ(f.t->image_placements(), std::nullopt);  // nothing changed
  std::string png = vt::testing::encode_png(16, 16, [](std::uint32_t, std::uint8_t* row) {
    std::fill(row, row + 16 * 4, 0x22);
  });
  f.feed("\x1b[2;3H\x1b_Ga=T,i=5,f=100;" + base::base64_encode(png) + "\x1b\\");
  EXPECT_EQ(f.take(), "\x1b_Gi=5;OK\x1b\\");
  auto placed = f.t->image_placements();
  ASSERT_TRUE(placed);
  ASSERT_EQ(placed->size(), 1u);
  EXPECT_EQ((*placed)[0].image_id, 5u);
  EXPECT_EQ((*placed)[0].column, 2);
  EXPECT_EQ((*placed)[0].row, 1);
  EXPECT_EQ((*placed)[0].width, 16u);
  EXPECT_EQ((*placed)[0].layer, 2);
  EXPECT_EQ(f.t->image_placements(), std::nullopt);
  f.t->forget_image_placement_generation();
  EXPECT_TRUE(f.t->image_placements());
  auto rgba = f.t->kitty_image_rgba(5);
  ASSERT_TRUE(rgba);
  EXPECT_EQ(rgba->width, 16u);
  EXPECT_EQ(rgba->pixels.size(), 16u * 16 * 4);
  EXPECT_EQ(f.t->kitty_image_rgba(6), std::nullopt);

  // An animation drives the clock: frames of 100 ms.
  EXPECT_EQ(f.t->kitty_graphics_generation(0), std::nullopt);  // nothing animates
  std::string frame(16 * 16 * 4, '\x33');
  f.feed("\x1b_Ga=f,i=5,s=16,v=16,z=100;" + base::base64_encode(frame) + "\x1b\\");
  f.feed("\x1b_Ga=a,i=5,r=1,z=100\x1b\\\x1b_Ga=a,i=5,s=3\x1b\\");
  EXPECT_EQ(f.t->kitty_graphics_generation(1000), 1100u);
  std::uint64_t gen = f.t->kitty_image_rgba(5)->generation;
  EXPECT_EQ(f.t->kitty_graphics_generation(1100), 1200u);
  EXPECT_NE(f.t->kitty_image_rgba(5)->generation, gen);
  EXPECT_EQ(f.t->kitty_image_rgba(5)->pixels[0], 0x33);
  auto moved = f.t->image_placements();
  ASSERT_TRUE(moved);  // the image's pixels changed
  EXPECT_NE((*moved)[0].generation, (*placed)[0].generation);

  // Shared memory only once allowed (for programs on this machine).
  f.take();
  f.feed("\x1b_Gi=9,f=24,s=1,v=1,t=s;" + base::base64_encode("/vexa-none") + "\x1b\\");
  EXPECT_EQ(f.take(), "\x1b_Gi=9;EPERM:file and shared memory transmission is not enabled\x1b\\");
  f.t->allow_kitty_local_media();
  f.feed("\x1b_Gi=9,f=24,s=1,v=1,t=s;" + base::base64_encode("/vexa-none") + "\x1b\\");
  EXPECT_EQ(f.take(), "\x1b_Gi=9;EBADF:cannot open the shared memory object\x1b\\");
}

}  // namespace
}  // namespace vexa::terminal
