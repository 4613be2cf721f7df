// Tests for kitty graphics on a whole Terminal: sequences as a program writes them, the
// replies it reads back, the cursor after a placement, images scrolling with the text and
// going with clears, and Unicode placeholders printed as text.
#include "vt/kitty_graphics_terminal.h"

#include <gtest/gtest.h>

#include "base/base64.h"
#include "vt/testing/libpng_codec.h"
#include "vt/testing/test_terminal.h"

namespace vexa::vt {
namespace {

using testing::TestTerminal;

std::string apc(const std::string& keys, const std::string& data = {}) {
  return "\x1b_G" + keys + (data.empty() ? "" : ';' + base::base64_encode(data)) + "\x1b\\";
}

struct GraphicsTerminal : TestTerminal {
  TerminalGraphics graphics{term};
  GraphicsTerminal() : TestTerminal(20, 5) {
    install_png_decoder(&vt::testing::decode_png);
    resize(20, 5, 10, 20);
  }
  std::vector<KittyPlacementView> views() { return graphics.viewport_views(); }
};

TEST(TerminalGraphics, ProgramsSequencesAndReplies) {
  GraphicsTerminal t;
  std::string png = vt::testing::encode_png(25, 30, [](std::uint32_t, std::uint8_t* row) {
    std::fill(row, row + 25 * 4, 0x80);
  });
  // As a program writes it: text, the image in 64-character chunks, more text.
  std::string b64 = base::base64_encode(png);
  std::string out = "ab";
  for (std::size_t at = 0; at < b64.size(); at += 64) {
    bool last = at + 64 >= b64.size();
    out += "\x1b_G" + std::string(at == 0 ? "a=T,i=7,f=100," : "") + (last ? "m=0" : "m=1") +
           ";" + b64.substr(at, 64) + "\x1b\\";
  }
  t.feed(out);
  EXPECT_EQ(t.take_replies(), "\x1b_Gi=7;OK\x1b\\");
  // 25 x 30 pixels is 3 columns and 2 rows: the cursor moves past it.
  EXPECT_EQ(t.cursor(), (std::pair<int, int>{2, 5}));
  auto v = t.views();
  ASSERT_EQ(v.size(), 1u);
  EXPECT_EQ(v[0].col, 2);
  EXPECT_EQ(v[0].row, 0);
  t.feed("\x1b_Ga=p,i=99\x1b\\");
  EXPECT_EQ(t.take_replies(), "\x1b_Gi=99;ENOENT:no such image\x1b\\");
  // The support probe followed by DA1: both answered, in order.
  t.feed("\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\\x1b[c");
  EXPECT_EQ(t.take_replies(), "\x1b_Gi=31;OK\x1b\\\x1b[?62;22c");
}

TEST(TerminalGraphics, ImagesScrollWithTheTextAndGoWithClears) {
  GraphicsTerminal t;
  std::string px(10 * 20 * 3, '\x10');
  t.feed("\x1b[4;1H" + apc("a=T,i=1,f=24,s=10,v=20,C=1", px));
  ASSERT_EQ(t.views().size(), 1u);
  EXPECT_EQ(t.views()[0].row, 3);
  std::uint64_t gen = t.graphics.viewport_generation();
  t.feed("\x1b[5;1H\n\n");  // two line feeds at the bottom scroll two rows
  EXPECT_NE(t.graphics.viewport_generation(), gen);
  ASSERT_EQ(t.views().size(), 1u);
  EXPECT_EQ(t.views()[0].row, 1);
  // Scrolled back into the history it still shows, at its place there.
  t.feed("\n\n\n");
  EXPECT_TRUE(t.views().empty());
  t.term.scroll_viewport_rows(-3);
  ASSERT_EQ(t.views().size(), 1u);
  EXPECT_EQ(t.views()[0].row, 1);
  t.term.scroll_viewport_to_bottom();
  // The alternate screen has its own images, and 1049 leaves them behind.
  t.feed("\x1b[?1049h" + apc("a=p,i=1"));
  EXPECT_EQ(t.views().size(), 1u);
  t.feed("\x1b[?1049l");
  EXPECT_TRUE(t.views().empty());
  t.feed("\x1b[?1049h");
  EXPECT_TRUE(t.views().empty());
  t.feed("\x1b[?1049l\x1b[H" + apc("a=p,i=1"));
  EXPECT_EQ(t.views().size(), 1u);
  t.feed("\x1b[2J");
  EXPECT_TRUE(t.views().empty());
  // Erasing the screen leaves the history alone; ED 3 drops what is there.
  t.term.scroll_viewport_rows(-3);
  EXPECT_EQ(t.views().size(), 1u);
  t.term.scroll_viewport_to_bottom();
  t.feed("\x1b[H" + apc("a=p,i=1") + "\x1b[5;1H\n\n\n\n\n\x1b[3J");
  EXPECT_EQ(t.term.history_size(), RowCount(0));
  EXPECT_TRUE(t.graphics.store().placements().empty());
  // A reset forgets every image.
  t.feed("\x1b" "c");
  EXPECT_EQ(t.graphics.store().image(1), nullptr);
}

// Placed while output scrolls a full history, in the same feed: the store follows the lines
// from then on, until its last placement has scrolled out of the history, and again for the
// next one, in a region too.
TEST(TerminalGraphics, ImagesPlacedWhileOutputScrollsFollowIt) {
  GraphicsTerminal t;
  t.term.set_scrollback_limit(3);
  std::string px(10 * 20 * 3, '\x10');
  std::string lines;
  for (int i = 0; i < 12; ++i) lines += "line\r\n";
  auto rows = [&] {
    std::vector<std::int64_t> out;
    for (const KittyPlacement& p : t.graphics.store().placements()) out.push_back(p.row);
    return out;
  };
  t.feed(lines + apc("a=T,i=1,f=24,s=10,v=20,C=1", px) + "\r\n\r\n");
  EXPECT_EQ(rows(), (std::vector<std::int64_t>{2}));
  t.feed("\r\n\r\n\r\n\r\n");
  EXPECT_EQ(rows(), (std::vector<std::int64_t>{-2}));
  t.term.scroll_viewport_rows(-3);
  ASSERT_EQ(t.views().size(), 1u);
  EXPECT_EQ(t.views()[0].row, 1);
  t.term.scroll_viewport_to_bottom();
  t.feed(lines);
  EXPECT_TRUE(rows().empty());
  t.feed("\x1b[2;4r\x1b[4;1H" + apc("a=p,i=1,C=1") + "\r\n\r\n");
  EXPECT_EQ(rows(), (std::vector<std::int64_t>{1}));
}

TEST(TerminalGraphics, UnicodePlaceholdersPrintedAsText) {
  GraphicsTerminal t;
  std::string px(20 * 40 * 3, '\x10');
  t.feed(apc("a=T,U=1,i=42,c=2,r=2,f=24,s=20,v=40,q=2", px));
  EXPECT_EQ(t.take_replies(), "");
  EXPECT_TRUE(t.views().empty());  // nothing shows until placeholders are printed
  std::uint64_t gen = t.graphics.viewport_generation();
  // The document's 2x2 example for image 42: colour 42 in 256-colour mode.
  t.feed("\x1b[2;3H\x1b[38;5;42m\U0010EEEE\u0305\u0305\U0010EEEE\u0305\u030D\x1b[39m");
  t.feed("\x1b[3;3H\x1b[38;5;42m\U0010EEEE\u030D\u0305\U0010EEEE\u030D\u030D\x1b[39m");
  EXPECT_NE(t.graphics.viewport_generation(), gen);
  auto v = t.views();
  ASSERT_EQ(v.size(), 2u);
  EXPECT_EQ(v[0].image_id, 42u);
  EXPECT_EQ(v[0].row, 1);
  EXPECT_EQ(v[0].col, 2);
  EXPECT_EQ(v[0].width, 20u);
  EXPECT_EQ(v[1].row, 2);
  EXPECT_EQ(v[1].source_y, 20u);
  gen = t.graphics.viewport_generation();
  EXPECT_EQ(t.graphics.viewport_generation(), gen);  // unchanged text, same generation
  // Overwriting the placeholders removes the image from those cells.
  t.feed("\x1b[2;1H\x1b[2K\x1b[3;1H\x1b[2K");
  EXPECT_TRUE(t.views().empty());
  EXPECT_NE(t.graphics.viewport_generation(), gen);
  // A true-colour id with the row marks only, the rest inherited.
  t.feed("\x1b[1;1H\x1b[38;2;0;0;42m\U0010EEEE\u0305\U0010EEEE");
  v = t.views();
  ASSERT_EQ(v.size(), 1u);
  EXPECT_EQ(v[0].width, 20u);
}

}  // namespace
}  // namespace vexa::vt
