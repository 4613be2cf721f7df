// backend_resources: what the software backend's five pools hold, and the pools together, as
// the frame walk reads them.
#pragma once

#include <cstdint>
#include <vector>

#include "render/backend_types.h"
#include "render_software/canvas.h"
#include "render_software/resource_pool.h"
#include "render_software/text_system.h"

namespace vexa::render_software {

struct VertexBatchEntry {
  std::vector<ColorVertex> vertices;
  // Derived once per upload, so frames neither re-derive nor re-hash them.
  std::vector<Primitive> primitives;
  std::vector<std::uint64_t> primitive_hashes;
};

struct ShapeBatchEntry {
  std::vector<ShapeVertex> vertices;
};

struct ImageBatchEntry {
  std::vector<ImageVertex> vertices;
};

struct TextureEntry {
  std::vector<std::uint8_t> pixels;  // the frame's byte order, exactly width * 4 * height bytes
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint64_t stamp = 0;  // texture generation at the last write

  TextureView view() const { return {pixels, width, height}; }
};

struct BackendResources {
  ResourcePool<VertexBatchEntry> vertex_batches;
  ResourcePool<ShapeBatchEntry> shape_batches;
  ResourcePool<ImageBatchEntry> image_batches;
  ResourcePool<TextureEntry> textures;
  ResourcePool<TextLayer> text_layers;
};

}  // namespace vexa::render_software
