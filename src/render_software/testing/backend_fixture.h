// backend_fixture: a software backend on the fixed-metrics rasteriser, with helpers that build
// the vertices and scenes the backend tests draw.
#pragma once

#include <memory>
#include <vector>

#include "render/scene.h"
#include "render_software/software_backend.h"
#include "render_software/testing/fixed_metrics_rasterizer.h"

namespace vexa::render_software::testing {

struct BackendFixture {
  explicit BackendFixture(std::uint32_t width = 64, std::uint32_t height = 64,
                          FixedMetricsConfig config = {}, std::weak_ptr<FrameLender> lender = {})
      : log(std::make_shared<RasterizerLog>()),
        backend(std::move(
            *SoftwareBackend::create({{{"fixed"}, render::FontWeight::regular}, width, height, 1.0},
                                     fixed_metrics_factory(config, log), std::move(lender)))) {}

  // The damage of the last render as (y, height) pairs.
  std::vector<std::pair<std::uint32_t, std::uint32_t>> damage() {
    std::vector<std::pair<std::uint32_t, std::uint32_t>> out;
    const auto fp = backend->frame_pixels();
    for (const render::DamageRect& d : fp->damage) out.emplace_back(d.y, d.height);
    return out;
  }
  std::vector<std::uint32_t> pixels() {
    const auto fp = backend->frame_pixels();
    return {fp->pixels.begin(), fp->pixels.end()};
  }
  std::uint32_t pixel(std::uint32_t x, std::uint32_t y) {
    const auto fp = backend->frame_pixels();
    return fp->pixels[std::size_t{y} * fp->width + x];
  }

  std::shared_ptr<RasterizerLog> log;
  std::unique_ptr<SoftwareBackend> backend;
};

// Six vertices of one axis-aligned rectangle.
inline std::vector<ColorVertex> rect_vertices(float x0, float y0, float x1, float y1,
                                              render::Rgba c) {
  return {{x0, y0, c}, {x1, y0, c}, {x0, y1, c}, {x1, y0, c}, {x1, y1, c}, {x0, y1, c}};
}

inline render::DrawItem vertices_item(const render::VertexBatch& batch, std::uint32_t transform = 0,
                                      render::Clip clip = std::nullopt) {
  return render::VerticesDraw{clip, transform, batch.id(), batch.count()};
}

}  // namespace vexa::render_software::testing
