// text_rasterizer: the interface through which the software canvas draws text, and the records
// that cross it. The platform implements it (host/text/); the canvas owns one instance, built by
// a factory from the font settings and rebuilt when they change.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "render/text_records.h"
#include "render_software/rgba_bitmap.h"

namespace vexa::render_software {

using render::CellMetrics;
using render::EmojiMetrics;
using render::FontSettings;
using render::FontSizeRule;
using render::TextCell;

// Gamma and contrast inputs of the canvas's coverage tables.
struct RenderingParams {
  std::array<float, 4> gamma_ratios{};
  float enhanced_contrast = 0.0f;            // subpixel tables
  float grayscale_enhanced_contrast = 0.0f;  // grayscale tables
  bool contrast_boost = false;

  friend bool operator==(const RenderingParams&, const RenderingParams&) = default;
};

struct RunParams {
  std::span<const std::uint32_t, render::kPaletteSize> palette;  // 0xRRGGBBAA words
  float font_size = 0.0f;  // device-independent pixels; the rasteriser applies its scale
  std::uint32_t baseline = 0;  // cell origin down to the baseline, added to every glyph's y
};

// One glyph to draw: which glyph of which source, where relative to its cell, in which colour.
struct GlyphRequest {
  std::uint32_t source = 0;  // glyph source index of the rasteriser
  std::uint32_t glyph = 0;
  float cell_x = 0.0f;
  float cell_y = 0.0f;
  float pen_x = 0.0f;       // whole pixels from the cell origin
  float baseline_y = 0.0f;  // from the cell origin
  float extra_x = 0.0f;
  float extra_y = 0.0f;
  float size = 0.0f;                  // em size in device pixels
  std::array<float, 4> color{};       // r, g, b, a in 0..1
  std::uint8_t variant = 0;           // handed back to rasterize_glyph
  // The columns of the glyph's cells, as CellLayout::Origin gives them: the glyph draws only
  // between, so a cluster's extra glyphs cannot cover the next cell.
  float clip_x0 = -std::numeric_limits<float>::infinity();
  float clip_x1 = std::numeric_limits<float>::infinity();

  friend bool operator==(const GlyphRequest&, const GlyphRequest&) = default;
};

// A request to draw a whole text run as one image (a rasteriser may leave these out).
struct RunRequest {
  std::shared_ptr<const std::string> text;
  std::uint32_t key_a = 0;
  std::uint32_t key_b = 0;
  float x = 0.0f;
  float y = 0.0f;
  float clip_x0 = -std::numeric_limits<float>::infinity();  // as in GlyphRequest
  float clip_x1 = std::numeric_limits<float>::infinity();
};

// Coverage of one glyph: rows top to bottom, width bytes per row (three per pixel, R, G, B,
// when subpixel). left/top place the top-left pixel relative to the origin on the baseline.
struct GlyphBitmap {
  std::vector<std::uint8_t> coverage;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::int32_t left = 0;
  std::int32_t top = 0;
  bool subpixel = false;

  bool empty() const { return coverage.empty(); }
  friend bool operator==(const GlyphBitmap&, const GlyphBitmap&) = default;
};

// The caller's lists that rasterize_run empties and fills.
struct RunOutput {
  std::vector<GlyphRequest> glyphs;
  std::vector<RunRequest> runs;
};

// Placement of cells, supplied by the caller of rasterize_run.
class CellLayout {
 public:
  struct Origin {
    float x = 0.0f;
    float y = 0.0f;
    float right = std::numeric_limits<float>::infinity();  // where the cell's columns end
  };
  virtual Origin cell_origin(const TextCell& cell) const = 0;
  // True when the caller already drew the cell as a built-in glyph: the rasteriser skips it.
  virtual bool builtin_glyph(const TextCell& cell) const = 0;

 protected:
  ~CellLayout() = default;
};

class TextRasterizer {
 public:
  virtual ~TextRasterizer() = default;

  virtual FontSizeRule font_size_rule() = 0;
  virtual RenderingParams rendering_params() = 0;
  virtual void set_scale(double scale) = 0;
  virtual void end_frame() = 0;
  virtual bool has_glyph(std::string_view grapheme) = 0;
  virtual CellMetrics cell_metrics(float font_size) = 0;
  virtual std::optional<EmojiMetrics> emoji_metrics(float font_size) = 0;
  // Empties both lists of out, then appends the requests of the cells.
  virtual void rasterize_run(std::span<const TextCell> cells, const RunParams& params,
                             const CellLayout& layout, RunOutput& out) = 0;
  // An unknown source, or a glyph with no ink, gives the empty bitmap.
  virtual GlyphBitmap rasterize_glyph(std::uint32_t source, std::uint32_t glyph, float size,
                                      std::uint8_t variant) = 0;
  // A whole-run image for one of the run requests, or nothing to draw.
  virtual std::optional<RgbaBitmap> rasterize_text(const RunRequest& request) = 0;
  // After the canvas trimmed its caches: the glyphs it still holds come from these sources and
  // its run images from requests with these key_a. What served only other text (the fonts of
  // text no longer shown) may go; it must come back when asked for again.
  virtual void release_unused(std::span<const std::uint32_t> glyph_sources,
                              std::span<const std::uint32_t> run_keys) = 0;
};

// Builds a rasteriser for the font settings, or gives the reason it could not.
using TextRasterizerFactory =
    std::function<std::expected<std::unique_ptr<TextRasterizer>, std::string>(
        const FontSettings&)>;

}  // namespace vexa::render_software
