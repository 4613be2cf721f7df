// Overlay slots: what the window shows above the panes, kept between frames in numbered layers.
// A slot owns the backend resources of one overlay; the content record describes the overlay in
// window pixels and is turned into the slot's text rows and batches only when it is set.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "render/backend.h"
#include "render/grid_layout.h"
#include "render/resources.h"
#include "render/scene.h"
#include "render/ui_palette.h"

namespace vexa::render {

inline constexpr std::size_t kOverlayLayers = 12;
// The layer of the status overlays of the terminal sessions.
inline constexpr std::uint8_t kSessionStatusLayer = 3;

// One cell of an overlay's text: a grapheme with its own colour.
struct OverlayCell {
  std::string text;
  std::uint32_t color = 0;  // 0xRRGGBBAA
  std::uint16_t column = 0;
  std::uint16_t width = 1;
  std::uint8_t style = 0;  // the text cell style byte
  friend bool operator==(const OverlayCell&, const OverlayCell&) = default;
};

// A solid rectangle of the overlay.
struct OverlayShape {
  PixelRect rect;
  Rgba color;
  friend bool operator==(const OverlayShape&, const OverlayShape&) = default;
};

struct OverlayContent {
  std::vector<std::vector<OverlayCell>> text_rows;
  std::vector<OverlayShape> shapes;
  PixelRect rect;
  // The text grid; the rows are drawn from its origin (x + left padding, y + top padding).
  GridLayout grid;
  CellMetrics metrics;
  float font_px = 0.0f;
  // Absent: the palette's surface colour.
  std::optional<Rgba> surface_color;
  // Absent: no edges.
  std::optional<Rgba> edge_color;
  friend bool operator==(const OverlayContent&, const OverlayContent&) = default;
};

// Six vertices of a solid rectangle; nothing for an empty one.
void push_rect(std::vector<ColorVertex>& out, const PixelRect& r, Rgba c);

class OverlaySlot {
 public:
  explicit OverlaySlot(RenderBackend& backend);

  // Draws the content into the slot, or empties it. True when the backend lost resources while
  // the rows went up, so that the caller redraws everything.
  bool draw(RenderBackend& backend, const UiPalette& palette,
            const std::optional<OverlayContent>& content);
  // Appends the slot's items to the top list of the scene's last plane.
  void push_to(Scene& scene) const;

  bool shown() const { return shown_; }
  const PixelRect& rect() const { return rect_; }
  const UiTextBatches& text() const { return text_; }
  const VertexBatch& surface() const { return surface_; }
  const VertexBatch& edges() const { return edges_; }
  const VertexBatch& fills() const { return fills_; }

 private:
  UiTextBatches text_;
  VertexBatch surface_;
  VertexBatch edges_;
  VertexBatch fills_;
  PaletteRef palette_ = std::make_shared<const terminal::Palette>();
  GridLayout grid_;
  PixelRect rect_;
  bool shown_ = false;
};

using OverlayLayers = std::array<std::vector<OverlaySlot>, kOverlayLayers>;

}  // namespace vexa::render
