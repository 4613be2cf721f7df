#include "host/frame_presenter.h"
#include "render/pixel_format.h"

#include <gtest/gtest.h>

#include <vector>

namespace vexa::host {
namespace {

struct Frame {
  uint32_t width, height;
  std::vector<uint32_t> pixels;
  std::vector<render::DamageRect> damage;

  explicit Frame(uint32_t w, uint32_t h, uint32_t fill = 0) : width(w), height(h), pixels(size_t{w} * h, fill) {}
  render::FramePixels view() const {
    return {pixels, uint64_t{width} * height * 4, damage, width, height};
  }
};

// The bytes of a texture, downloaded back in GDK's default layout (B, G, R, A).
std::vector<uint8_t> bytes_of(const PresentedTile& tile) {
  std::vector<uint8_t> out(size_t{tile.width} * tile.height * 4);
  gdk_texture_download(tile.texture.get(), out.data(), tile.width * 4);
  return out;
}

std::vector<std::array<uint32_t, 4>> rects(const FramePresenter& p) {
  std::vector<std::array<uint32_t, 4>> out;
  for (const auto& t : p.tiles()) out.push_back({t.x, t.y, t.width, t.height});
  return out;
}

TEST(FramePresenterTest, CopiesTheWholeFirstFrameThenOnlyDamage) {
  FramePresenter p;
  Frame f(40, 64);
  f.damage = {{0, 0, 40, 16}};
  EXPECT_TRUE(p.present(f.view()));  // the first frame is copied whole whatever its damage
  EXPECT_EQ(rects(p), (std::vector<std::array<uint32_t, 4>>{{0, 0, 40, 64}}));
  const auto first = p.tiles().front().texture.get();

  f.damage = {{0, 32, 40, 16}};
  EXPECT_TRUE(p.present(f.view()));
  EXPECT_EQ(rects(p), (std::vector<std::array<uint32_t, 4>>{{0, 0, 40, 64}, {0, 32, 40, 16}}));
  EXPECT_EQ(p.tiles().front().texture.get(), first);  // unchanged bands keep their texture

  f.damage = {};
  EXPECT_FALSE(p.present(f.view()));  // nothing changed, nothing copied

  // A newer band over the same rows replaces the older one there.
  f.damage = {{0, 32, 40, 16}};
  p.present(f.view());
  EXPECT_EQ(p.tiles().size(), 2u);
}

TEST(FramePresenterTest, SizeChangeIncompleteFramesAndClipping) {
  FramePresenter p;
  Frame f(40, 64);
  p.present(f.view());
  Frame bigger(48, 64);
  bigger.damage = {{0, 0, 48, 16}};
  p.present(bigger.view());
  EXPECT_EQ(rects(p), (std::vector<std::array<uint32_t, 4>>{{0, 0, 48, 64}}));

  bigger.damage = {{40, 60, 100, 100}, {48, 0, 5, 5}, {0, 64, 48, 1}};
  p.present(bigger.view());  // clipped to the frame; rectangles outside it are skipped
  EXPECT_EQ(rects(p), (std::vector<std::array<uint32_t, 4>>{{0, 0, 48, 64}, {40, 60, 8, 4}}));

  render::FramePixels short_frame = bigger.view();
  short_frame.byte_len -= 1;
  EXPECT_FALSE(p.present(short_frame));
  render::FramePixels empty = bigger.view();
  empty.height = 0;
  EXPECT_FALSE(p.present(empty));

  p.invalidate();
  bigger.damage = {{0, 0, 48, 16}};
  p.present(bigger.view());
  EXPECT_EQ(rects(p), (std::vector<std::array<uint32_t, 4>>{{0, 0, 48, 64}}));
}

TEST(FramePresenterTest, PixelsAreOpaqueWithTheirColourBytes) {
  FramePresenter p;
  Frame f(2, 1);
  f.pixels = {render::frame_pixel(0x10, 0x20, 0x30, 0x00),
              render::frame_pixel(0xDD, 0xEE, 0xFF, 0x80)};
  p.present(f.view());
  EXPECT_EQ(bytes_of(p.tiles().front()), (std::vector<uint8_t>{0x30, 0x20, 0x10, 0xFF, 0xFF, 0xEE, 0xDD, 0xFF}));
}

}  // namespace
}  // namespace vexa::host
