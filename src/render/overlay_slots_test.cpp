// Overlay slots over time: fading in and out by appear style, moves at once and animated, the
// countdown meter, equal content uploading nothing, and the slots a layer refuses.
#include "render/overlay_slots.h"

#include <gtest/gtest.h>

#include "base/fake_time_source.h"
#include "render/renderer.h"
#include "render/testing/recording_backend.h"

namespace vexa::render {
namespace {

using base::Duration;

// The tests work on this one layer, so slot() names a slot by index 0 and this layer alone.
constexpr OverlayLayer kLayer = OverlayLayer::Toasts;

// Drives a real Renderer over a recording backend and a fake clock. Time moves only through
// later(), so a test can state to the millisecond when an animation must still run and when it
// must have ended.
class OverlaySlotTest : public ::testing::Test {
 protected:
  // The raw pointer is taken before the move because the renderer owns the backend afterwards;
  // backend_ is good only as long as renderer_ holds its value. time_ has a default initializer,
  // so it is ready when this body runs.
  OverlaySlotTest() {
    auto owned = std::make_unique<testing::RecordingBackend>();
    backend_ = owned.get();
    renderer_.emplace(std::move(owned), 800, 600, 1.0, base::clock_new(time_),
                      build_ui_palette(AppearanceSettings::defaults(true), true));
  }
  OverlayContent content(std::uint8_t style) {
    OverlayContent c;
    c.rect = {10, 10, 100, 40};
    c.grid = {10, 10, 100, 40, 10, 20, 0, 0, 0, 0, 16.0f, 10, 2};
    c.text_rows = {{{"a", 0xFFFFFFFF, 0, 1, 0}}};
    c.appear_style = style;
    return c;
  }
  // Dereferences the lookup without a check, so a test must have set slot 0 before it calls this.
  // Each call looks the slot up again, so no reference is kept across a change to the layer.
  const OverlaySlot& slot() { return *renderer_->overlay_slot({0, kLayer}); }
  base::Instant now() { return time_->monotonic_now(); }
  void later(std::uint64_t ms) { time_->advance(Duration::from_millis(ms)); }

  // Shared with the renderer's clock: advancing it here is what the renderer sees as time passing.
  std::shared_ptr<base::FakeTimeSource> time_ = std::make_shared<base::FakeTimeSource>();
  testing::RecordingBackend* backend_ = nullptr;
  std::optional<Renderer> renderer_;
};

TEST_F(OverlaySlotTest, StylesFadeInAndOut) {
  renderer_->set_overlay(0, kLayer, content(kAppearFade));
  EXPECT_TRUE(slot().animating(now())) << "fades in over 90 ms";
  // 100 ms is past the 90 ms fade, so the slot has settled before the clear that follows.
  later(100);
  EXPECT_FALSE(slot().animating(now()));
  renderer_->set_overlay(0, kLayer, std::nullopt);
  EXPECT_TRUE(slot().closing()) << "a clear starts the fade out";
  EXPECT_TRUE(slot().shown());
  // No time passes between the two clears, so it is the second call and not the end of the fade
  // that empties the slot.
  renderer_->set_overlay(0, kLayer, std::nullopt);
  EXPECT_FALSE(slot().shown()) << "a second clear empties it at once";
  renderer_->set_overlay(0, kLayer, content(kAppearAtOnce));
  EXPECT_FALSE(slot().animating(now()));
  renderer_->set_overlay(0, kLayer, std::nullopt);
  EXPECT_FALSE(slot().shown()) << "style 0 goes at once";
}

TEST_F(OverlaySlotTest, MovesAtOnceOrOverTime) {
  renderer_->set_overlay(0, kLayer, content(kAppearAtOnce));
  renderer_->animate_overlay(
      {0, kLayer}, {OverlayAnimation::Kind::Offset, base::Easing::Linear, {0.0f, -50.0f}, {}});
  EXPECT_FALSE(slot().animating(now())) << "a zero duration moves at once";
  EXPECT_EQ(slot().animated_position(now()), (Vec2{0.0f, -50.0f}));
  // Starts from the -50 reached above, not from 0. Half way through, the linear move is at -50 +
  // 0.5 * (-100) = -100.
  renderer_->animate_overlay({0, kLayer}, {OverlayAnimation::Kind::Offset,
                                           base::Easing::Linear,
                                           {0.0f, -150.0f},
                                           Duration::from_millis(100)});
  later(50);
  EXPECT_EQ(slot().animated_position(now())[1], -100.0f);
  // 110 ms in all, past the 100 ms duration: the position holds at the target instead of running
  // on.
  later(60);
  EXPECT_EQ(slot().animated_position(now())[1], -150.0f);
  EXPECT_FALSE(slot().animating(now()));
}

TEST_F(OverlaySlotTest, TheMeterPausesAndResumes) {
  renderer_->set_overlay(0, kLayer, content(kAppearAtOnce));
  const OverlayAnimation run{OverlayAnimation::Kind::Meter, base::Easing::Linear, {0.0f, 0.0f},
                             Duration::from_millis(1000)};
  // Sent before the slot has a meter, so it must not be kept and started once one is set; the same
  // animation is sent again below.
  renderer_->animate_overlay({0, kLayer}, run);
  EXPECT_FALSE(slot().animating(now())) << "no meter: nothing runs";
  renderer_->set_overlay_meter({0, kLayer}, PixelRect{10, 48, 100, 2});
  renderer_->animate_overlay({0, kLayer}, run);
  // Only running time counts: 400 ms here, none of the 5000 ms while paused, then 500 ms makes 900
  // and the last 200 ms makes 1100, past the 1000 ms.
  later(400);
  renderer_->animate_overlay({0, kLayer}, {OverlayAnimation::Kind::PauseMeter, {}, {}, {}});
  later(5000);
  EXPECT_FALSE(slot().animating(now())) << "paused";
  renderer_->animate_overlay({0, kLayer}, {OverlayAnimation::Kind::ResumeMeter, {}, {}, {}});
  later(500);
  EXPECT_TRUE(slot().animating(now()));
  later(200);
  EXPECT_FALSE(slot().animating(now())) << "ran 1000 ms in all";
}

TEST_F(OverlaySlotTest, EqualContentUploadsNothing) {
  renderer_->set_overlay(0, kLayer, content(kAppearAtOnce));
  // The first set does upload; clearing the log leaves only what the second, equal set causes.
  backend_->clear_log();
  renderer_->set_overlay(0, kLayer, content(kAppearAtOnce));
  EXPECT_TRUE(backend_->log.empty()) << backend_->log_text();
}

TEST_F(OverlaySlotTest, AbsurdIndicesAreRefused) {
  // The limit itself is the first index refused, and the refusal must not grow the layer.
  EXPECT_FALSE(renderer_->set_overlay(kMaxOverlaySlots, kLayer, content(kAppearAtOnce)));
  EXPECT_TRUE(renderer_->overlay_layer(kLayer).empty());
  // Setting slot 3 alone makes slots 0 to 3, hence a size of 4. Removing from index 1 on then
  // leaves slot 0.
  renderer_->set_overlay(3, kLayer, content(kAppearAtOnce));
  ASSERT_EQ(renderer_->overlay_layer(kLayer).size(), 4u);
  renderer_->remove_overlay_range(kLayer, 1);
  EXPECT_EQ(renderer_->overlay_layer(kLayer).size(), 1u);
}

// A slot that follows another moves with it.
TEST_F(OverlaySlotTest, AFollowingSlotMovesWithItsLeader) {
  renderer_->set_overlay(1, kLayer, content(kAppearAtOnce));
  OverlayContent follower = content(kAppearAtOnce);
  follower.follows = OverlaySlotId{1, kLayer};
  renderer_->set_overlay(2, kLayer, follower);
  renderer_->animate_overlay(
      {1, kLayer}, {OverlayAnimation::Kind::Offset, base::Easing::Linear, {0.0f, -30.0f}, {}});
  const Scene scene = renderer_->build_scene({}, now());
  int moved = 0;
  // Counts transforms rather than slots. The check is for at least two, as a slot may need more
  // than one.
  for (const Transform& t : scene.transforms()) moved += t.offset_y == -30.0f ? 1 : 0;
  EXPECT_GE(moved, 2) << "the leader's and the follower's items";
}

// A picture is uploaded when it or its place changes, kept otherwise, and released with the
// content; pixels shorter than the picture are refused.
TEST_F(OverlaySlotTest, PicturesUploadOnceAndGoWithTheirContent) {
  auto picture = std::make_shared<terminal::RgbaImage>();
  picture->width = 4;
  picture->height = 2;
  picture->pixels.assign(4 * 2 * 4, 0xFF);
  OverlayContent c = content(kAppearAtOnce);
  c.image = OverlayImage{picture, {20, 20, 8, 4}};
  renderer_->set_overlay(0, kLayer, c);
  ASSERT_TRUE(slot().image());
  // The texture id tells a kept picture from one uploaded again: the content changes below compare
  // against it.
  const std::uint32_t texture = slot().image()->texture.id();
  EXPECT_EQ(backend_->live_count(ResourceKind::Texture), 1u);

  c.text_rows = {{{"b", 0xFFFFFFFF, 0, 1, 0}}};
  renderer_->set_overlay(0, kLayer, c);
  ASSERT_TRUE(slot().image());
  EXPECT_EQ(slot().image()->texture.id(), texture) << "new text, same picture: not uploaded again";
  const Scene scene = renderer_->build_scene({}, now());
  bool drawn = false;
  for (const DrawItem& item : scene.planes().back().list(PlaneList::Top)) {
    if (const auto* image = std::get_if<ImageDraw>(&item)) drawn = image->texture == texture;
  }
  EXPECT_TRUE(drawn);

  c.image->rect = {30, 20, 8, 4};
  renderer_->set_overlay(0, kLayer, c);
  ASSERT_TRUE(slot().image());
  EXPECT_NE(slot().image()->texture.id(), texture) << "moved: uploaded at the new place";

  auto short_picture = std::make_shared<terminal::RgbaImage>(*picture);
  // 7 bytes against the 32 that 4 x 2 pixels of four bytes need.
  short_picture->pixels.resize(7);
  c.image = OverlayImage{short_picture, {30, 20, 8, 4}};
  renderer_->set_overlay(0, kLayer, c);
  EXPECT_FALSE(slot().image());
  // The refused picture left the slot without an image, so the good one has to be taken anew
  // although its place is the same as before.
  c.image = OverlayImage{picture, {30, 20, 8, 4}};
  renderer_->set_overlay(0, kLayer, c);
  EXPECT_TRUE(slot().image());
  renderer_->set_overlay(0, kLayer, std::nullopt);
  EXPECT_FALSE(slot().image());
  // Released textures are collected before the count, so zero shows that none of the uploads above
  // is still held.
  backend_->collect_released();
  EXPECT_EQ(backend_->live_count(ResourceKind::Texture), 0u);
}

}  // namespace
}  // namespace vexa::render
