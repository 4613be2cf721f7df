// FreeTypeTextSystem: the platform text rasteriser of the software canvas, on fontconfig,
// HarfBuzz and FreeType. All text is drawn in the primary family ("Cascadia Mono" when
// installed, else fontconfig's monospace match), with fallback faces for what it lacks.
#pragma once

#include "host/text/face_resolver.h"
#include "host/text/glyph_raster.h"
#include "host/text/glyph_runs.h"
#include "host/text/run_cache.h"
#include "render_software/text_rasterizer.h"

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace vexa::host::text {

// The factory handed to the software canvas.
std::expected<std::unique_ptr<render_software::TextRasterizer>, std::string> create_text_rasterizer(
    const render::FontSettings& settings);

class FreeTypeTextSystem final : public render_software::TextRasterizer {
 public:
  static std::expected<std::unique_ptr<FreeTypeTextSystem>, std::string> create(
      const render::FontSettings& settings);

  render::FontSizeRule font_size_rule() override;
  render_software::RenderingParams rendering_params() override;
  void set_scale(double scale) override;
  void end_frame() override {}
  bool has_glyph(std::string_view) override { return true; }
  render::CellMetrics cell_metrics(float font_size) override;
  std::optional<render::EmojiMetrics> emoji_metrics(float font_size) override;
  void rasterize_run(std::span<const render::TextCell> cells,
                     const render_software::RunParams& params,
                     const render_software::CellLayout& layout,
                     render_software::RunOutput& out) override;
  render_software::GlyphBitmap rasterize_glyph(uint32_t source, uint32_t glyph, float size,
                                               uint8_t variant) override;
  std::optional<render_software::RgbaBitmap> rasterize_text(
      const render_software::RunRequest& request) override;
  // Closes the faces no cached glyph or image comes from, and forgets the shaped runs.
  void release_unused(std::span<const uint32_t> glyph_sources,
                      std::span<const uint32_t> run_keys) override;

  const std::string& family() const { return faces_->family(); }
  float scale() const { return scale_; }
  size_t character_cache_size() const { return character_runs_.size(); }
  size_t grapheme_cache_size() const { return grapheme_runs_.size(); }
  size_t glyph_source_count() const { return sources_.size(); }
  size_t open_face_count() const { return faces_->open_face_count(); }

 private:
  enum class SourceKind : uint8_t { coverage, color_image };
  struct GlyphSource {
    std::shared_ptr<FontFace> face;
    GlyphOffset offset;  // device-independent pixels
    uint32_t bidi_level = 0;
    SourceKind kind = SourceKind::coverage;
    float image_pixels = 0.0f;  // the em size of colour images, which are made per size
    bool operator==(const GlyphSource&) const = default;
  };
  struct GlyphSourceHash {
    size_t operator()(const GlyphSource& s) const;
  };
  struct CharacterKey {
    char32_t code_point;
    uint32_t size_bits;
    uint8_t style;
    bool operator==(const CharacterKey&) const = default;
  };
  struct CharacterKeyHash {
    size_t operator()(const CharacterKey& k) const;
  };
  struct GraphemeKey {
    std::string text;
    uint32_t size_bits;
    uint8_t style;
    bool operator==(const GraphemeKey&) const = default;
  };
  struct GraphemeKeyHash {
    size_t operator()(const GraphemeKey& k) const;
  };

  FreeTypeTextSystem() = default;
  uint32_t source_index(const GlyphSource& source);
  SharedRuns runs_for(std::string_view text, float size, uint8_t style);
  void emit_coverage_run(const GlyphRun& run, std::optional<float> ratio,
                         render_software::CellLayout::Origin cell, uint32_t baseline,
                         const std::array<float, 4>& color, render_software::RunOutput& out);
  // With a span (a wide cell's width from its origin) each image fits it: shrunk when wider,
  // moved in when it would stick out. A narrow cell's image keeps the em size.
  bool emit_color_images(const GlyphRun& run, std::string_view text, std::optional<float> ratio,
                         render_software::CellLayout::Origin cell, std::optional<float> span,
                         uint32_t baseline, render_software::RunOutput& out);

  std::shared_ptr<FreeTypeLibrary> library_;
  std::unique_ptr<FaceResolver> faces_;
  int regular_weight_ = 400;
  CoverageMode coverage_mode_ = CoverageMode::Grey;
  std::vector<GlyphSource> sources_;
  std::unordered_map<GlyphSource, uint32_t, GlyphSourceHash> source_index_;
  std::unordered_map<uint32_t, render::CellMetrics> cell_metrics_;
  std::unordered_map<uint32_t, std::optional<render::EmojiMetrics>> emoji_metrics_;
  RunCache<CharacterKey, CharacterKeyHash> character_runs_{4096, 3072};
  RunCache<GraphemeKey, GraphemeKeyHash> grapheme_runs_{512, 384};
  uint64_t use_counter_ = 0;
  float scale_ = 1.0f;
};

}  // namespace vexa::host::text
