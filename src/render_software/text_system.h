// text_system: text layers of the software backend. Rows are shaped through the platform
// rasteriser once, each distinct glyph is rasterised once into a shared cache, and rows keep only
// placements of cached glyphs. Before a frame is drawn every shown row is prepared: each glyph is
// mapped, per text colour, through a contrast and gamma table into a ready-to-blend coverage
// image, which the frame walk blends with draw_text_row.
#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <span>
#include <unordered_map>
#include <vector>

#include "render/backend_types.h"
#include "render_software/canvas.h"
#include "render_software/text_rasterizer.h"

namespace vexa::render_software {

struct CachedGlyph {
  GlyphBitmap bitmap;
  std::uint64_t serial = 0;
};

struct CachedRun {
  RgbaBitmap image;  // swapped into the frame's byte order when cached
  std::uint64_t serial = 0;
};

// The columns a placement may draw in, from x0 up to x1, relative to the row like x.
struct ColumnClip {
  std::int32_t x0 = std::numeric_limits<std::int32_t>::min();
  std::int32_t x1 = std::numeric_limits<std::int32_t>::max();
};

struct GlyphPlacement {
  std::shared_ptr<const CachedGlyph> glyph;
  render::Rgba color;
  std::int32_t x = 0;
  std::int32_t y = 0;
  ColumnClip clip;
};

struct RunPlacement {
  std::shared_ptr<const CachedRun> run;
  std::int32_t x = 0;
  std::int32_t y = 0;
  ColumnClip clip;
};

struct TextRow {
  std::vector<GlyphPlacement> glyphs;
  std::vector<RunPlacement> runs;
  std::uint64_t hash = 0;  // 0 for a row that was never set

  // Which prepared image each placement blends, in which colour, as found by the last
  // preparation; valid while the prepared images have not been emptied since (prepared_epoch)
  // and for that opacity.
  struct Prepared {
    const std::vector<std::uint8_t>* image = nullptr;
    std::uint32_t colour = 0;  // a colour_word
  };
  mutable std::vector<Prepared> prepared;
  mutable std::uint64_t prepared_epoch = 0;
  mutable float prepared_opacity = 0.0f;
};

struct TextLayer {
  std::vector<TextRow> rows;
};

// Colour key of a colour drawn with an opacity: A | B<<8 | G<<16 | R<<24.
std::uint32_t text_colour_key(const render::Rgba& color, float opacity);

// The 256-byte grayscale or 768-byte subpixel (R, G, B sub-tables) table of a colour key. Every
// table maps coverage 0 to 0 and full coverage to the key's alpha.
std::vector<std::uint8_t> contrast_table(std::uint32_t colour_key, bool subpixel,
                                         const RenderingParams& params);

class TextSystem {
 public:
  // Serials and preparation epochs never repeat within a backend, also across font changes,
  // so rows that outlive a text system cannot collide with the entries of the next one.
  struct Counters {
    std::uint64_t serial = 0;
    std::uint64_t epoch = 1;
  };

  // Glyph coverage and run images past this are trimmed to what rows show.
  static constexpr std::uint64_t kGlyphTrimBytes = 4u << 20;
  static constexpr std::uint64_t kPreparedResetBytes = 16u << 20;
  static constexpr std::size_t kContrastTableLimit = 128;
  static constexpr std::uint64_t kTrimPeriod = 120;

  TextSystem(std::unique_ptr<TextRasterizer> rasterizer, Counters counters);

  TextRasterizer& rasterizer() { return *rasterizer_; }
  Counters counters() const { return counters_; }

  // Shapes and rasterises the cells into the row and recomputes its hash.
  void set_row(TextRow& row, std::span<const render::TextCell> cells,
               const render::TextRowSpec& spec);
  static void clear_row(TextRow& row);
  static std::uint64_t row_hash(const TextRow& row);

  // Start of text preparation: empties the tables and prepared images once they are too many.
  void reset_check();
  void prepare_row(const TextRow& row, float opacity);
  // Blends the row's prepared glyphs and its run images, with everything cut to rect.
  void draw_row(const Canvas& canvas, ClipBox rect, const TextRow& row, std::int32_t ox,
                std::int32_t oy, float opacity) const;

  // Per-frame upkeep, and the trim it runs now and then (every kTrimPeriod frames while the
  // caches hold more than kGlyphTrimBytes).
  void end_frame();
  // Cuts the caches to what rows show, and lets the rasteriser go of what served only the rest
  // (the fonts of text no longer shown).
  void trim();

  std::uint64_t glyph_bytes() const { return glyph_bytes_; }
  std::uint64_t run_bytes() const { return run_bytes_; }
  std::size_t run_cache_size() const { return runs_.size(); }
  std::uint64_t prepared_bytes() const { return prepared_bytes_; }
  std::size_t glyph_cache_size() const { return glyphs_.size(); }
  std::size_t contrast_table_count() const { return tables_.size(); }
  std::size_t prepared_count() const { return prepared_.size(); }

 private:
  struct GlyphKey {
    std::uint32_t source, glyph, size_bits;
    std::uint8_t variant;
    friend bool operator==(const GlyphKey&, const GlyphKey&) = default;
  };
  struct RunKey {
    std::shared_ptr<const std::string> text;
    std::uint32_t a, b;
    friend bool operator==(const RunKey& l, const RunKey& r) {
      return *l.text == *r.text && l.a == r.a && l.b == r.b;
    }
  };
  struct TableKey {
    std::uint32_t colour_key;
    std::uint8_t subpixel;
    friend bool operator==(const TableKey&, const TableKey&) = default;
  };
  struct PreparedKey {
    std::uint64_t serial;
    std::uint32_t colour_key;
    std::uint8_t subpixel;
    friend bool operator==(const PreparedKey&, const PreparedKey&) = default;
  };
  struct KeyHash {
    std::size_t operator()(const GlyphKey& k) const;
    std::size_t operator()(const RunKey& k) const;
    std::size_t operator()(const TableKey& k) const;
    std::size_t operator()(const PreparedKey& k) const;
  };

  void clear_prepared();
  const std::vector<std::uint8_t>* find_prepared(const GlyphPlacement& p, float opacity) const;

  RunOutput requests_;
  std::unique_ptr<TextRasterizer> rasterizer_;
  std::unordered_map<GlyphKey, std::shared_ptr<CachedGlyph>, KeyHash> glyphs_;
  std::unordered_map<RunKey, std::shared_ptr<CachedRun>, KeyHash> runs_;
  std::unordered_map<TableKey, std::vector<std::uint8_t>, KeyHash> tables_;
  std::unordered_map<PreparedKey, std::vector<std::uint8_t>, KeyHash> prepared_;
  std::uint64_t glyph_bytes_ = 0;
  std::uint64_t run_bytes_ = 0;
  std::uint64_t prepared_bytes_ = 0;
  std::uint64_t upkeep_count_ = 0;
  Counters counters_;
  RenderingParams params_;
};

}  // namespace vexa::render_software
