#include "render/chrome_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render/chrome_fit.h"
#include "render/testing/fake_tabs.h"
#include "render/testing/test_palette.h"
#include "render/ui_palette.h"

namespace vexa::render {
namespace {

struct Shaped {
  std::string text;
  std::vector<std::uint16_t> widths;
};

Shaped summary(const ChromeText& cells) {
  Shaped out;
  for (const ChromeCell& cell : cells) {
    out.text += std::string(cell.text.as_bytes()) + "/";
    out.widths.push_back(cell.width);
  }
  return out;
}

ChromeTextShaper make_shaper() { return ChromeTextShaper(testing::test_palette()); }

TEST(ChromeTextShaperTest, CellsFollowTheEngineAndTheChromeWidthRule) {
  struct Case {
    std::string input;
    std::string cells;
    std::vector<std::uint16_t> widths;
  };
  const std::vector<Case> cases = {
      {"", "", {}},
      {"ab ", "a/b/ /", {1, 1, 1}},
      {" ab", " /a/b/", {1, 1, 1}},
      {"a|", "a/|/", {1, 1}},
      {"|", "|/", {1}},
      {"\u4e2dx", "\u4e2d/x/", {2, 1}},
      {"a\ufe0f", "a\ufe0f/", {2}},
      {"\u2197\u2196", "\u2197/\u2196/", {1, 2}},
      {"\u00a9\u00e9", "\u00a9/\u00e9/", {2, 1}},
      {"e\u0301", "e\u0301/", {1}},
      {"\ue0b0>", "\ue0b0/>/", {1, 1}},
  };
  ChromeTextShaper shaper = make_shaper();
  for (const Case& c : cases) {
    const Shaped got = summary(shape_chrome_text(shaper, c.input));
    EXPECT_EQ(got.text, c.cells) << c.input;
    EXPECT_EQ(got.widths, c.widths) << c.input;
  }
  EXPECT_GE(shaper.columns(), 6);
}

// Outside text never steers the hidden terminal: controls and escape sequences become spaces,
// so an erase or a cursor move in a title cannot reorder or hide what the title shows.
TEST(ChromeTextShaperTest, OutsideTextCannotDriveTheTerminal) {
  ChromeTextShaper shaper = make_shaper();
  EXPECT_EQ(cells_text(shape_chrome_str(shaper, "a\nb")), "a b");
  EXPECT_EQ(cells_text(shape_chrome_str(shaper, "x\x1b[2Jy\x1b[Hz")), "x [2Jy [Hz");
  EXPECT_EQ(cells_text(shape_chrome_str(shaper, "c1\xc2\x9b" "5Cq")), "c1 5Cq");
  // The interface's own markup characters are taken out of outside text.
  EXPECT_EQ(cells_text(shape_chrome_str(shaper, "a\ue002b\ue000c\ue005")), "abc");
  // Stray bytes around a mark do not join into one once it is gone: they show as U+FFFD.
  EXPECT_EQ(clean_chrome_controls("\xEE\xEE\x80\x80\x80\x80"), "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");
  // The bidi formatting controls go, so that no title reorders what is shown after it; the
  // letters of right-to-left scripts stay.
  EXPECT_EQ(clean_chrome_controls(
                "\u200Ea\u200Fb\u202Ac\u202Bd\u202Ce\u202Df\u202Eg\u2066h\u2067i\u2068j\u2069"
                "\u05D0\u0627"),
            "abcdefghij\u05D0\u0627");
}

TEST(ChromeTextShaperTest, HugeTitlesAreCutBeforeShaping) {
  ChromeTextShaper shaper = make_shaper();
  std::string title;
  for (int i = 0; i < 40'000; ++i) title += "\u4e2d";
  const ChromeText cells = shape_chrome_str(shaper, title);
  EXPECT_EQ(cells.size(), kMaxShapedChars);
  EXPECT_EQ(cells_width(cells), 2 * kMaxShapedChars);
  const ChromeText fitted = ellipsize_chrome_cells(cells, 30);
  EXPECT_EQ(cells_width(fitted), 29);
  EXPECT_EQ(fitted.back().text, std::string_view("\u2026"));
}

using testing::FakeTab;
using testing::FakeTabs;

TEST(ChromeLabelCacheTest, ReshapesOnlyChangedTitlesAndKeepsOnlyPresentTabs) {
  FakeTab a("one"), b("two"), c("three");
  FakeTabs tabs;
  tabs.slots = {&a, &b, &c};
  ChromeLabelCache cache(make_shaper());
  EXPECT_EQ(shape_chrome_label(cache, tabs), 3u);
  EXPECT_EQ(shape_chrome_label(cache, tabs), 0u);
  b.text = "t\two";
  EXPECT_EQ(shape_chrome_label(cache, tabs), 1u);
  EXPECT_EQ(cells_text(cache.shaped[1]), "t wo");
  // A slot without a tab: the later tabs move up by ordinal and no stale entry stays.
  tabs.slots = {&a, nullptr, &c};
  shape_chrome_label(cache, tabs);
  ASSERT_EQ(cache.shaped.size(), 2u);
  EXPECT_EQ(cells_text(cache.shaped[1]), "three");
}

ChromeText cells_of(const std::string& text) {
  ChromeTextShaper shaper = make_shaper();
  return shape_chrome_text(shaper, text);
}

TEST(ChromeFitTest, CutsKeepTheWidthAndMarkWhatIsHidden) {
  const ChromeText abc = cells_of("abcdefgh");
  const ChromeText wide = cells_of("\u4e2d\u4e2d\u4e2d");
  struct Case {
    ChromeText got;
    std::string want;
  };
  const std::vector<Case> cases = {
      {ellipsize_chrome_cells(abc, 0), ""},
      {ellipsize_chrome_cells(abc, 8), "abcdefgh"},
      {ellipsize_chrome_cells(abc, 5), "abcd\u2026"},
      {ellipsize_chrome_cells(abc, 1), "\u2026"},
      {ellipsize_chrome_cells(wide, 4), "\u4e2d\u2026"},
      {ellipsize_chrome_cells_front(abc, 4), "\u2026fgh"},
      {ellipsize_chrome_cells_dots(abc, 6), "abc..."},
      {ellipsize_chrome_cells_dots(wide, 4), "...."},
      {ellipsize_chrome_cells_front_dots(abc, 5), "...gh"},
      {window_chrome_cells(abc, 0, 5), "abcd\u2026"},
      {window_chrome_cells(abc, 2, 5), "\u2026cde\u2026"},
      {window_chrome_cells(abc, 99, 5), "\u2026efgh"},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(cells_text(cases[i].got), cases[i].want) << i;
  }
}

}  // namespace
}  // namespace vexa::render
