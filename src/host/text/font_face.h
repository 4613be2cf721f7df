// FontFace: one opened font file (FreeType face for metrics and rasterising, HarfBuzz font for
// shaping), shared by the glyph sources and shaped runs that use it. A face can be closed while
// no text shown needs it: the file mappings and the tables and caches that FreeType and
// HarfBuzz built for it go, and its next use opens the file again.
#pragma once

#include "host/text/font_handles.h"

#include <cstdint>
#include <memory>
#include <string>

namespace vexa::host::text {

// The FreeType library shared by every face opened from it; faces keep it alive.
class FreeTypeLibrary {
 public:
  static std::shared_ptr<FreeTypeLibrary> create();
  FT_Library get() const { return library_.get(); }

 private:
  explicit FreeTypeLibrary(FT_Library library) : library_(library) {}
  FtLibraryPtr library_;
};

// Where a face comes from, and the synthetic styles fontconfig asked for it.
struct FaceKey {
  std::string file;
  int index = 0;
  bool embolden = false;  // synthetic bold: the family has no bold face
  bool oblique = false;   // synthetic italic: the family has no italic face
  bool operator==(const FaceKey&) const = default;
};

// Design metrics of a face, in font units.
struct FaceMetrics {
  uint32_t units_per_em = 0;
  int32_t ascent = 0;    // above the baseline, positive
  int32_t descent = 0;   // below the baseline, positive
  int32_t line_gap = 0;  // signed
};

class FontFace {
 public:
  // Opens the face; none when FreeType or HarfBuzz cannot read the file.
  static std::shared_ptr<FontFace> open(std::shared_ptr<FreeTypeLibrary> library, const FaceKey& key);

  const FaceKey& key() const { return key_; }
  // The FreeType face and the HarfBuzz font, the file opened again when the face was closed;
  // null when it can no longer be read.
  FT_Face ft() const;
  hb_font_t* hb() const;
  const FaceMetrics& metrics() const { return metrics_; }

  uint32_t glyph_for(char32_t code_point) const;
  bool has_char(char32_t code_point) const { return glyph_for(code_point) != 0; }
  // Design advance of a glyph, in font units.
  int32_t design_advance(uint32_t glyph) const;

  // Colour glyphs stored as bitmaps (CBDT, sbix): they are drawn as images, not coverage.
  bool color_bitmaps() const { return color_bitmaps_; }
  bool color() const { return color_; }

  // Selects the pixel size for rasterising; for bitmap-only faces the nearest strike.
  // Returns the pixels per em actually selected, 0 when the face cannot be read.
  double select_size(double pixels);

  // Lets go of the file until the next use; what open() read (key, metrics, flags) stays.
  void close();
  bool is_open() const { return face_ != nullptr; }

 private:
  FontFace() = default;
  // Opens the file into the FreeType face and the HarfBuzz font; false when either fails.
  bool load() const;

  std::shared_ptr<FreeTypeLibrary> library_;
  FaceKey key_;
  // Opened on first use after a close, from const lookups as well.
  mutable FtFacePtr face_;
  mutable HbFontPtr hb_font_;
  mutable double selected_pixels_ = -1.0;
  FaceMetrics metrics_;
  bool color_ = false;
  bool color_bitmaps_ = false;
};

}  // namespace vexa::host::text
