// fixed_metrics_rasterizer: a TextRasterizer for tests that needs no fonts. Every code point of
// a cell is one glyph, each a cell on from the one before, with fixed metrics and a coverage
// pattern derived from the glyph, so canvas tests can check placement, caching and blending
// exactly; a code point from U+1F000 on is a whole-run image of the glyph's size instead, opaque
// white.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "render_software/text_rasterizer.h"

namespace vexa::render_software::testing {

struct FixedMetricsConfig {
  CellMetrics metrics{8, 16, 12, 4};
  RenderingParams params{{0.0f, 0.0f, 0.0f, 0.0f}, 0.5f, 1.0f, false};
  std::uint32_t glyph_width = 6;
  std::uint32_t glyph_height = 10;
  bool subpixel = false;
};

// What the rasteriser was asked, shared with the test after the canvas takes ownership.
struct RasterizerLog {
  int glyphs_rasterized = 0;
  int end_frames = 0;
  double scale = 0.0;
  int instances = 0;  // rasterisers built by the factory
  // What the last release_unused was told the canvas still holds, sorted, each once.
  std::vector<std::uint32_t> kept_sources;
  std::vector<std::uint32_t> kept_runs;
};

class FixedMetricsRasterizer final : public TextRasterizer {
 public:
  FixedMetricsRasterizer(FixedMetricsConfig config, std::shared_ptr<RasterizerLog> log);

  FontSizeRule font_size_rule() override;
  RenderingParams rendering_params() override;
  void set_scale(double scale) override;
  void end_frame() override;
  bool has_glyph(std::string_view grapheme) override;
  CellMetrics cell_metrics(float font_size) override;
  std::optional<EmojiMetrics> emoji_metrics(float font_size) override;
  void rasterize_run(std::span<const TextCell> cells, const RunParams& params,
                     const CellLayout& layout, RunOutput& out) override;
  GlyphBitmap rasterize_glyph(std::uint32_t source, std::uint32_t glyph, float size,
                              std::uint8_t variant) override;
  std::optional<RgbaBitmap> rasterize_text(const RunRequest& request) override;
  void release_unused(std::span<const std::uint32_t> glyph_sources,
                      std::span<const std::uint32_t> run_keys) override;

  // The coverage the rasteriser gives a glyph, for tests that check blended pixels.
  static GlyphBitmap glyph_bitmap(const FixedMetricsConfig& config, std::uint32_t glyph);

 private:
  FixedMetricsConfig config_;
  std::shared_ptr<RasterizerLog> log_;
  double scale_ = 1.0;
};

// A factory that fails, with the text "no such font", when the first family is "missing".
TextRasterizerFactory fixed_metrics_factory(FixedMetricsConfig config,
                                            std::shared_ptr<RasterizerLog> log);

}  // namespace vexa::render_software::testing
