// Overlay slots: what the window shows above the panes, kept between frames in numbered layers.
// A slot owns the backend resources of one overlay; the content record describes the overlay in
// window pixels and is turned into the slot's text rows and batches only when it is set (and
// differs from what the slot shows). Movement and fading happen in the scene through the slot's
// transitions, so moving a slot uploads nothing.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/clock.h"
#include "render/backend.h"
#include "render/grid_layout.h"
#include "render/overlay_layer.h"
#include "render/resources.h"
#include "render/scene.h"
#include "render/shape_tessellation.h"
#include "render/texture_quad.h"
#include "render/transition.h"
#include "render/ui_palette.h"
#include "terminal/image_placement.h"

namespace vexa::render {

// Slots past this index of a layer are refused: no caller needs so many, and each costs
// backend resources.
inline constexpr std::uint64_t kMaxOverlaySlots = 4096;

// Names one slot: its index in its layer.
struct OverlaySlotId {
  std::uint64_t index = 0;
  OverlayLayer layer = OverlayLayer::PanePages;
  friend bool operator==(const OverlaySlotId&, const OverlaySlotId&) = default;
};

// One cell of an overlay's text: a grapheme with its own colour.
struct OverlayCell {
  std::string text;
  std::uint32_t color = 0;  // 0xRRGGBBAA
  std::uint16_t column = 0;
  std::uint16_t width = 1;
  std::uint8_t style = 0;  // the text cell style byte
  friend bool operator==(const OverlayCell&, const OverlayCell&) = default;
};

// A solid shape of the overlay; ground shapes are drawn under the others.
struct OverlayShape {
  PixelRect rect;
  Rgba color;
  bool ground = false;
  ShapeForm form = ShapeForm::Rectangle;  // or a triangle
  friend bool operator==(const OverlayShape&, const OverlayShape&) = default;
};

// A dimming rectangle under the overlay.
struct OverlayScrim {
  PixelRect rect;
  Rgba color;
  friend bool operator==(const OverlayScrim&, const OverlayScrim&) = default;
};

// The highlight of the focused element: an outline, and with keyboard marks a frame of four
// accent bars around it. It moves to a new place over 180 ms when the content animates.
struct OverlayHighlight {
  PixelRect rect;
  Rgba color;
  bool keyboard_marks = false;
  friend bool operator==(const OverlayHighlight&, const OverlayHighlight&) = default;
};

// A picture stretched over `rect` (window pixels; it moves with the slot). The pixels are
// uploaded again only when another picture or another rectangle is given.
struct OverlayImage {
  std::shared_ptr<const terminal::RgbaImage> picture;
  PixelRect rect;
  friend bool operator==(const OverlayImage&, const OverlayImage&) = default;
};

// How a slot comes and goes: 0 at once; 1 fades in rising (180 ms) and out sinking (130 ms);
// 2 fades in (90 ms) and out (280 ms); 3 shows at once and fades out (280 ms).
inline constexpr std::uint8_t kAppearAtOnce = 0;
inline constexpr std::uint8_t kAppearRise = 1;
inline constexpr std::uint8_t kAppearFade = 2;
inline constexpr std::uint8_t kAppearLinger = 3;

struct OverlayContent {
  std::vector<std::vector<OverlayCell>> text_rows;
  std::vector<OverlayShape> shapes;
  PixelRect rect;
  // The text grid; the rows are drawn from its origin (x + left padding, y + top padding).
  GridLayout grid;
  CellMetrics metrics;
  float font_px = 0.0f;
  // Absent: the palette's surface colour; a colour with alpha 0 draws none.
  std::optional<Rgba> surface_color;
  // Absent: no edges.
  std::optional<Rgba> edge_color;
  std::optional<OverlayScrim> scrim;
  std::optional<OverlayHighlight> highlight;
  // Drawn over the shapes, under the text.
  std::optional<OverlayImage> image;
  // Everything of the slot is clipped to it.
  std::optional<PixelRect> clip;
  // The slot moves with that slot's position (a list's second layer, a selection, a press
  // highlight on a scrolled row).
  std::optional<OverlaySlotId> follows;
  std::uint8_t appear_style = kAppearAtOnce;
  // Rectangle changes (the highlight's) animate.
  bool animate = false;
  friend bool operator==(const OverlayContent&, const OverlayContent&) = default;
};

// Six vertices of a solid rectangle; nothing for an empty one.
void push_rect(std::vector<ColorVertex>& out, const PixelRect& r, Rgba c);
// The shape's vertices: a rectangle's six, or a triangle as the widget shapes draw it.
void push_shape(std::vector<ColorVertex>& out, const OverlayShape& shape, const UiPalette& palette);

// What moves a slot: its opacity, its position, or its countdown meter (retarget, pause or
// resume). A zero duration sets the value at once.
struct OverlayAnimation {
  enum class Kind : std::uint8_t { Opacity = 0, Offset = 1, Meter = 2, PauseMeter = 3, ResumeMeter = 4 };
  Kind kind = Kind::Opacity;
  base::Easing easing = base::Easing::Linear;
  Vec2 target{};  // the opacity and the meter use target[0]
  base::Duration duration;
};

class OverlaySlot {
 public:
  explicit OverlaySlot(RenderBackend& backend);

  // Draws the content into the slot, or clears (or fades out) the slot. A content equal to the
  // one shown uploads nothing. True when the backend lost resources while the rows went up, so
  // that the caller redraws everything.
  bool draw(RenderBackend& backend, const UiPalette& palette,
            const std::optional<OverlayContent>& content, base::Instant now);
  void apply_animation(const OverlayAnimation& animation, base::Instant now);
  // A countdown meter along the rectangle, shrinking from its right as the meter runs down;
  // none removes it.
  void set_meter(RenderBackend& backend, const UiPalette& palette,
                 const std::optional<PixelRect>& rect);

  // The position transition's value at that instant.
  [[nodiscard]] Vec2 animated_position(base::Instant now) const;
  // Whether the slot still moves or fades at that instant.
  [[nodiscard]] bool animating(base::Instant now) const;
  // Appends the slot's items to the top list of the scene's last plane. `origin` is the
  // position of the slot it follows, if any.
  void push_to(Scene& scene, Vec2 origin, base::Instant now) const;

  bool shown() const { return shown_; }
  bool closing() const { return closing_; }
  const std::optional<OverlayContent>& content() const { return content_; }
  const PixelRect& rect() const { return rect_; }
  const UiTextBatches& text() const { return text_; }
  const VertexBatch& surface() const { return surface_; }
  const VertexBatch& edges() const { return edges_; }
  const VertexBatch& fills() const { return fills_; }
  const VertexBatch& grounds() const { return grounds_; }
  const VertexBatch& scrim() const { return scrim_; }
  const VertexBatch& highlight() const { return highlight_; }
  const VertexBatch& keyboard_marks() const { return keyboard_marks_; }
  const VertexBatch& meter() const { return meter_; }
  // The uploaded picture, none when the content has none or its pixels were refused.
  const std::optional<TextureQuad>& image() const { return image_; }

 private:
  void clear(RenderBackend& backend);
  void place_image(RenderBackend& backend, const std::optional<OverlayImage>& image);
  float opacity_at(base::Instant now) const;

  UiTextBatches text_;
  VertexBatch scrim_;
  VertexBatch grounds_;
  VertexBatch fills_;
  VertexBatch surface_;
  VertexBatch edges_;
  VertexBatch highlight_;
  VertexBatch keyboard_marks_;
  VertexBatch meter_;
  std::optional<TextureQuad> image_;
  // What the quad shows; the content the slot keeps holds the picture alive.
  const terminal::RgbaImage* image_picture_ = nullptr;
  PixelRect image_rect_;
  PaletteRef palette_ = std::make_shared<const terminal::Palette>();
  std::optional<OverlayContent> content_;
  GridLayout grid_;
  PixelRect rect_;
  TransitionVec2 offset_ = TransitionVec2::settled({0.0f, 0.0f});
  TransitionF32 opacity_ = TransitionF32::settled(1.0f);
  TransitionF32 fade_ = TransitionF32::settled(1.0f);
  TransitionVec4 highlight_rect_ = TransitionVec4::settled({0.0f, 0.0f, 0.0f, 0.0f});
  std::optional<TransitionF32> meter_run_;
  float meter_origin_x_ = 0.0f;
  float slide_distance_ = 0.0f;
  std::uint8_t appear_style_ = kAppearAtOnce;
  bool shown_ = false;
  bool closing_ = false;
  bool highlight_shown_ = false;
};

using OverlayLayers = std::array<std::vector<OverlaySlot>, kOverlayLayers>;

}  // namespace vexa::render
