// Chrome text on the software backend: box-drawing and block cells of an overlay's text are
// drawn as built-in glyph shapes fitted to their cells, as in the panes and tab titles.
#include <gtest/gtest.h>

#include "render/appearance.h"
#include "render/overlay_slots.h"
#include "render/scene.h"
#include "render/ui_palette.h"
#include "render_software/testing/backend_fixture.h"

namespace vexa::render_software {
namespace {

constexpr std::uint32_t kWhite = 0xFFFFFFFFu;
constexpr std::uint32_t kBlack = 0xFF000000u;

TEST(ChromeGlyphs, BoxAndBlockCellsOfAnOverlayAreDrawn) {
  testing::BackendFixture f(64, 32);
  render::OverlaySlot slot(*f.backend);
  render::OverlayContent content;
  content.rect = {0, 0, 64, 32};
  // Three 10 x 20 cells from (4, 4).
  content.grid = {4, 4, 30, 20, 10, 20, 0, 0, 0, 0, 16.0f, 3, 1};
  content.text_rows = {
      {{"\u2500", kWhite, 0, 1, 0}, {"\u2502", kWhite, 1, 1, 0}, {"\u2588", kWhite, 2, 1, 0}}};
  content.surface_color = render::Rgba{0, 0, 0, 1};
  const render::UiPalette palette =
      render::build_ui_palette(render::AppearanceSettings::defaults(true), true);
  slot.draw(*f.backend, palette, content, base::Instant{});
  render::Scene scene;
  slot.push_to(scene, {0, 0}, base::Instant{});
  f.backend->render(scene, {0, 0, 0, 1});

  struct Probe {
    const char* what;
    std::uint32_t x, y, pixel;
  };
  const Probe probes[] = {
      {"the horizontal line across its cell", 9, 14, kWhite},
      {"the horizontal line's cell above the line", 9, 6, kBlack},
      {"the vertical line down its cell", 19, 6, kWhite},
      {"beside the vertical line", 15, 6, kBlack},
      {"the full block's top left", 24, 4, kWhite},
      {"the full block's bottom right", 33, 23, kWhite},
      {"outside the cells", 36, 14, kBlack},
  };
  for (const Probe& p : probes) {
    EXPECT_EQ(f.pixel(p.x, p.y), p.pixel) << p.what << " " << p.x << "," << p.y;
  }
}

}  // namespace
}  // namespace vexa::render_software
