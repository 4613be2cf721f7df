// The tab drag's pictures: compass tiles and landing, the strip's insertion index and marker,
// the landing's glide and fades, and the dragged tab's ghost.
#include <gtest/gtest.h>

#include "base/fake_time_source.h"
#include "render/drag_ghost.h"
#include "render/drag_indicator.h"
#include "render/drop_indicator.h"
#include "render/tab_drag_geometry.h"
#include "render/testing/test_palette.h"

namespace vexa::render {
namespace {

const UiPalette& palette() { return testing::test_palette(); }

// The rectangle of the k-th six-vertex quad.
PixelRect quad(const std::vector<ColorVertex>& v, std::size_t k) {
  const ColorVertex& a = v.at(6 * k);
  const ColorVertex& d = v.at(6 * k + 4);
  return {static_cast<uint32_t>(a.x), static_cast<uint32_t>(a.y),
          static_cast<uint32_t>(d.x - a.x), static_cast<uint32_t>(d.y - a.y)};
}

TEST(DropIndicatorTest, TilesFrameAndMarkTheirSide) {
  // 72 x 72 active: unit 2, a 4-pixel frame in the accent over a 0.22 wash, inset 14, a left
  // marker 17 x 44.
  const DropIndicator active{{{{0, 0, 72, 72}, 1, true}}, std::nullopt, std::nullopt, {}};
  const auto a = draw_drag_indicator(palette(), active);
  ASSERT_EQ(a.size(), 6u * 6);
  EXPECT_EQ(quad(a, 0), (PixelRect{0, 0, 72, 72}));
  EXPECT_FLOAT_EQ(a[0].color.a, 0.22f);
  EXPECT_EQ(quad(a, 1), (PixelRect{0, 0, 72, 4}));
  EXPECT_EQ(a[6].color, palette().accent.rgba);
  EXPECT_EQ(quad(a, 5), (PixelRect{14, 14, 17, 44}));
  EXPECT_FLOAT_EQ(a[30].color.a, 0.85f);

  // 10 x 10 inactive: no wash, a 1-pixel frame at 0.75, inset 2, a top marker 6 x 2.
  const DropIndicator idle{{{{0, 0, 10, 10}, 3, false}}, std::nullopt, std::nullopt, {}};
  const auto b = draw_drag_indicator(palette(), idle);
  ASSERT_EQ(b.size(), 5u * 6);
  EXPECT_EQ(quad(b, 0), (PixelRect{0, 0, 10, 1}));
  EXPECT_FLOAT_EQ(b[0].color.a, 0.75f);
  EXPECT_EQ(quad(b, 4), (PixelRect{2, 2, 6, 2}));

  // The tab-row tile: a tab and a bar under it.
  const DropIndicator row{{{{0, 0, 72, 72}, 0, false}}, std::nullopt, std::nullopt, {}};
  const auto c = draw_drag_indicator(palette(), row);
  ASSERT_EQ(c.size(), 6u * 6);
  EXPECT_EQ(quad(c, 4), (PixelRect{14, 14, 17, 11}));
  EXPECT_EQ(quad(c, 5), (PixelRect{14, 25, 44, 2}));

  EXPECT_TRUE(draw_drag_indicator(palette(), std::nullopt).empty());
  const DropIndicator empty{{{{0, 0, 0, 9}, 1, true}}, std::nullopt, std::nullopt, {}};
  EXPECT_TRUE(draw_drag_indicator(palette(), empty).empty());
}

TEST(DropIndicatorTest, TheLandingWinsOverTheMarker) {
  const DropIndicator both{{}, PixelRect{10, 10, 100, 50}, PixelRect{5, 5, 4, 20}, {}};
  const auto v = drag_indicator_layout(palette(), both);
  ASSERT_EQ(v.size(), 5u * 6) << "a wash and a 2-pixel outline with no tiles";
  EXPECT_EQ(quad(v, 0), (PixelRect{10, 10, 100, 50}));
  EXPECT_EQ(quad(v, 1), (PixelRect{10, 10, 100, 2}));
  const DropIndicator marker{{}, std::nullopt, PixelRect{5, 5, 4, 20}, {}};
  const auto m = drag_indicator_layout(palette(), marker);
  ASSERT_EQ(m.size(), 6u);
  EXPECT_EQ(quad(m, 0), (PixelRect{5, 5, 4, 20}));
  EXPECT_TRUE(drag_indicator_layout(palette(), {{}, PixelRect{1, 1, 0, 5}, std::nullopt, {}}).empty());
}

TEST(DropIndicatorTest, ObstaclesCutGapsIntoTheOutlineAndTheMarker) {
  struct Case {
    PixelRect edge;
    std::vector<PixelRect> obstacles;
    std::vector<PixelRect> pieces;
  };
  const Case cases[] = {
      // Across the middle of a top edge: two pieces, 2 pixels clear on each side.
      {{0, 0, 100, 4}, {{40, 0, 20, 10}}, {{0, 0, 38, 4}, {62, 0, 38, 4}}},
      // Only touching the band (its grown top at the band's end) leaves the edge whole.
      {{0, 0, 100, 4}, {{40, 6, 20, 10}}, {{0, 0, 100, 4}}},
      // A vertical edge, two obstacles out of order, one past the end clipped.
      {{10, 0, 2, 100}, {{8, 80, 6, 30}, {8, 10, 6, 10}}, {{10, 0, 2, 8}, {10, 22, 2, 56}}},
      // Overlapping obstacles make one gap; one at the very start leaves no empty piece.
      {{0, 0, 100, 4}, {{0, 0, 10, 4}, {50, 0, 10, 4}, {55, 0, 10, 4}},
       {{0, 0, 0, 0}, {12, 0, 36, 4}, {67, 0, 33, 4}}},
  };
  for (const Case& c : cases) {
    std::vector<PixelRect> want;
    for (const PixelRect& p : c.pieces) {
      if (p.width != 0) want.push_back(p);
    }
    EXPECT_EQ(uncovered_segments(c.edge, c.obstacles), want) << c.edge.x << "," << c.edge.width;
  }

  // A right-half landing whose left edge runs through the centre tile: that edge is cut.
  DropIndicator drop{{{{180, 130, 40, 40}, 0, false}}, PixelRect{200, 0, 200, 300}, std::nullopt,
                     {{180, 130, 40, 40}}};
  const auto v = drag_indicator_layout(palette(), drop);
  ASSERT_EQ(v.size(), 6u * 6) << "the wash, top, bottom, the left edge in two, right";
  EXPECT_EQ(quad(v, 3), (PixelRect{200, 2, 2, 126}));
  EXPECT_EQ(quad(v, 4), (PixelRect{200, 172, 2, 126}));
  const DropIndicator marker{{}, std::nullopt, PixelRect{100, 0, 2, 32}, {{90, 10, 30, 10}}};
  EXPECT_EQ(drag_indicator_layout(palette(), marker).size(), 2u * 6);
}

TabBarLayout strip(std::initializer_list<std::pair<uint64_t, uint32_t>> tabs) {
  TabBarLayout l;
  l.rect = {100, 0, 400, 32};
  for (const auto& [slot, x] : tabs) l.tabs.push_back({slot, {x, 0, 100, 32}, {}, 0, 0, true});
  return l;
}

TEST(TabDragGeometryTest, InsertIndexFollowsTabCentres) {
  const TabBarLayout l = strip({{0, 100}, {1, 200}, {2, 300}});
  struct Case {
    float x, y;
    std::optional<uint64_t> index;
  } cases[] = {
      {120, 10, 0}, {150, 10, 1} /* exactly at a centre: not that tab */, {151, 10, 1},
      {260, 31, 2}, {390, 5, 3},  {99, 10, std::nullopt},  {200, 32, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(drag_tab_insert_index(l, c.x, c.y), c.index) << c.x << "," << c.y;
  }
  EXPECT_EQ(drag_tab_insert_index_tall(l, 200, 59, 1.0), 1u) << "28 pixels below still counts";
  EXPECT_EQ(drag_tab_insert_index_tall(l, 200, 60, 0.5), std::nullopt) << "scale raised to 1";
  EXPECT_EQ(drag_tab_insert_index(strip({}), 300, 3), 0u);
}

TEST(TabDragGeometryTest, MarkerSitsBeforeTheSlotInsideTheBar) {
  const TabBarLayout l = strip({{0, 100}, {1, 200}, {2, 300}});
  EXPECT_EQ(drag_tab_marker_rect(l, 1, 1.0), (PixelRect{198, 4, 4, 24}));
  EXPECT_EQ(drag_tab_marker_rect(l, 3, 1.0), (PixelRect{398, 4, 4, 24})) << "after the last tab";
  EXPECT_EQ(drag_tab_marker_rect(l, 0, 0.5), (PixelRect{100, 4, 4, 24})) << "clamped to the bar";
  TabBarLayout low = l;
  low.rect.height = 6;
  EXPECT_EQ(drag_tab_marker_rect(low, 1, 1.0).height, 1u);
  TabBarLayout end = strip({{0, 400}});
  end.rect = {100, 0, 400, 32};
  EXPECT_EQ(drag_tab_marker_rect(end, 1, 1.0).x, 496u) << "never past the bar's right edge";
}

TEST(DragIndicatorTest, GlidesWithinAKindAndJumpsAcrossKinds) {
  auto time = std::make_shared<base::FakeTimeSource>();
  const auto now = [&] { return time->monotonic_now(); };
  DragIndicator d = DragIndicator::appear(0, {0, 0, 100, 100}, now());
  EXPECT_TRUE(d.is_animating(now()));
  EXPECT_FLOAT_EQ(d.transform(now()).opacity, 0.0f);
  time->advance(base::Duration::from_millis(90));
  d.retarget(0, {200, 0, 50, 100}, now());
  const Transform half = d.transform(now());
  EXPECT_GT(half.opacity, 0.0f) << "the fade-in goes on from where it was";
  EXPECT_FLOAT_EQ(half.scale_x, 100.0f / 50.0f) << "drawn at the new target, shown at the old";
  time->advance(base::Duration::from_millis(200));
  EXPECT_FALSE(d.is_animating(now()));
  EXPECT_EQ(d.transform(now()), (Transform{0, 0, 1, 1, 1}));

  d.retarget(1, {5, 5, 4, 20}, now());
  EXPECT_EQ(d.rect.value(now()), (Vec4{5, 5, 4, 20})) << "another kind jumps";
  EXPECT_FLOAT_EQ(d.opacity.value(now()), 0.0f);
  time->advance(base::Duration::from_millis(200));
  d.fade_out(now());
  time->advance(base::Duration::from_millis(65));
  EXPECT_TRUE(d.is_animating(now()));
  time->advance(base::Duration::from_millis(70));
  EXPECT_FALSE(d.is_animating(now()));
  EXPECT_FLOAT_EQ(d.transform(now()).opacity, 0.0f);
  DragIndicator flat = DragIndicator::appear(1, {0, 0, 0, 10}, now());
  EXPECT_FLOAT_EQ(flat.transform(now()).scale_x, 0.0f) << "a zero width counts as 1";
}

TEST(DragGhostTest, LabelWidthCountsCellsCappedAndKeptWithinItsBounds) {
  UiPalette phone = palette();
  phone.desktop = false;
  const std::string fifty(50, 'x');
  struct Case {
    const UiPalette* palette;
    std::string_view text;
    std::uint32_t minimum;
    std::uint32_t maximum;
    std::uint32_t width;
  };
  const Case cases[] = {
      {&palette(), "", 0, 1000, 20},           // an empty label is two cells
      {&phone, fifty, 0, 1000, 320},           // 30 cells and one each side
      {&palette(), fifty, 0, 1000, 380},       // 36 on the desktop
      {&palette(), "ab", 200, 1000, 200},      // never narrower than the tab
      {&palette(), fifty, 0, 100, 100},        // nor wider than the room
      {&palette(), "ab", 0, 0, 1},             // a room of 0 still gives a pixel
      {&palette(), "\u6f22\u5b57", 0, 1000, 60},  // wide characters count two cells
  };
  for (const Case& c : cases) {
    EXPECT_EQ(label_width(*c.palette, c.text, c.minimum, c.maximum, 10), c.width) << c.text;
  }
}

TEST(DragGhostTest, TheTitleIsCentredAndShortenedFromItsFront) {
  const CellMetrics metrics{10, 20, 15, 5};
  const auto row_of = [&](std::string_view text) {
    const OverlayContent c = centered_label_overlay(palette(), text, {5, 7, 100, 30}, 16.0f, metrics);
    EXPECT_EQ(c.rect, (PixelRect{5, 7, 100, 30}));
    EXPECT_EQ(c.grid.pad_top, 5u) << "the row sits in the middle";
    std::string text_out;
    for (const OverlayCell& cell : c.text_rows.at(0)) text_out += cell.text;
    return std::pair{c.text_rows.at(0).front().column, text_out};
  };
  EXPECT_EQ(row_of("ab"), (std::pair<std::uint16_t, std::string>{4, "ab"}));
  EXPECT_EQ(row_of("build-and-test"), (std::pair<std::uint16_t, std::string>{1, "...-test"}));
}

}  // namespace
}  // namespace vexa::render
