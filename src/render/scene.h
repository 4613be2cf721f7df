// Scene: one frame's draw list of planes and transforms. Items name backend resources by id and
// copy no vertex or pixel data; the backend draws the scene and the renderer drops it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

#include "render/grid_layout.h"
#include "render/pixel_math.h"

namespace vexa::render {

class VertexBatch;
class ShapeBatch;

// Offset is added after scaling; opacity multiplies the alpha of everything drawn with it.
struct Transform {
  float offset_x = 0.0f;
  float offset_y = 0.0f;
  float scale_x = 1.0f;
  float scale_y = 1.0f;
  float opacity = 1.0f;

  static constexpr Transform identity() { return {}; }
  friend bool operator==(const Transform&, const Transform&) = default;
};

using Clip = std::optional<PixelRect>;

struct TextDraw {
  Clip clip;
  uint32_t transform = 0;
  uint32_t layer = 0;
  GridLayout placement;
  friend bool operator==(const TextDraw&, const TextDraw&) = default;
};

struct VerticesDraw {
  Clip clip;
  uint32_t transform = 0;
  uint32_t batch = 0;
  uint32_t count = 0;
  friend bool operator==(const VerticesDraw&, const VerticesDraw&) = default;
};

struct ShapesDraw {
  Clip clip;
  uint32_t transform = 0;
  uint32_t batch = 0;
  uint32_t count = 0;
  friend bool operator==(const ShapesDraw&, const ShapesDraw&) = default;
};

struct ImageDraw {
  Clip clip;
  uint32_t transform = 0;
  uint32_t batch = 0;
  uint32_t first = 0;
  uint32_t count = 0;
  uint32_t texture = 0;
  friend bool operator==(const ImageDraw&, const ImageDraw&) = default;
};

using DrawItem = std::variant<TextDraw, VerticesDraw, ShapesDraw, ImageDraw>;

// The 19 lists of a plane. A backend draws them in the order of `kPlaneDrawOrder`.
enum class PlaneList : uint8_t {
  ViewBase = 0,
  ViewText = 1,
  ViewTop = 2,
  GridFill = 3,
  ImagesBack = 4,
  GridBackground = 5,
  ImagesMiddle = 6,
  SearchMatches = 7,
  SearchSelected = 8,
  Selection = 9,
  Cursor = 10,
  BuiltinGlyphs = 11,
  GridText = 12,
  Decorations = 13,
  ImagesFront = 14,
  SelectionHandles = 15,
  Scrollbar = 16,
  TextureQuads = 17,
  Top = 18,
};

inline constexpr size_t kPlaneListCount = 19;

inline constexpr std::array<PlaneList, kPlaneListCount> kPlaneDrawOrder = {
    PlaneList::GridFill,       PlaneList::ImagesBack,   PlaneList::GridBackground,
    PlaneList::ImagesMiddle,   PlaneList::SearchMatches, PlaneList::SearchSelected,
    PlaneList::Selection,      PlaneList::Cursor,       PlaneList::BuiltinGlyphs,
    PlaneList::GridText,       PlaneList::Decorations,  PlaneList::ImagesFront,
    PlaneList::SelectionHandles, PlaneList::Scrollbar,  PlaneList::TextureQuads,
    PlaneList::ViewBase,       PlaneList::ViewText,     PlaneList::ViewTop,
    PlaneList::Top,
};

struct Plane {
  std::array<std::vector<DrawItem>, kPlaneListCount> lists;

  std::vector<DrawItem>& list(PlaneList which) { return lists[static_cast<size_t>(which)]; }
  const std::vector<DrawItem>& list(PlaneList which) const {
    return lists[static_cast<size_t>(which)];
  }
};

class Scene {
 public:
  // The table is made with room for this many transforms and grows past it: a transform is
  // never dropped, so no item is drawn out of place.
  static constexpr size_t kMaxTransforms = 512;

  // One empty plane and the identity transform.
  Scene();
  // As `Scene()`, with the first plane's lists sized for `panes` terminal panes.
  static Scene with_capacity(size_t panes);

  // Opens a new plane; every later push goes into it.
  Plane& new_plane();

  // Returns 0 without appending for the identity.
  uint32_t push_transform(const Transform& t);

  // Appends to the given list of the last plane.
  void push(PlaneList list, DrawItem item);
  // Batches with no vertices give no item.
  void push_vertices(PlaneList list, Clip clip, uint32_t transform, const VertexBatch& batch);
  void push_shapes(PlaneList list, Clip clip, uint32_t transform, const ShapeBatch& batch);

  const std::vector<Plane>& planes() const { return planes_; }
  std::vector<Plane>& planes() { return planes_; }
  const std::vector<Transform>& transforms() const { return transforms_; }

 private:
  std::vector<Plane> planes_;
  std::vector<Transform> transforms_;
};

}  // namespace vexa::render
