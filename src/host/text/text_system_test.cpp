#include "host/text/text_system.h"

#include "host/testing/test_fonts.h"
#include "host/text/text_gamma.h"
#include "unicode/utf8.h"

#include FT_ADVANCES_H

#include <gtest/gtest.h>

#include <cmath>

namespace vexa::host::text {
namespace {

using render::CellColor;
using render::CellColorKind;
using render::TextCell;
using render_software::RunOutput;

// Cells sit on a 10 x 20 grid unless told another width; a set of columns counts as built-in
// glyphs.
class GridLayout final : public render_software::CellLayout {
 public:
  Origin cell_origin(const TextCell& cell) const override {
    return {cell.column * cell_width_, cell.row * 20.0f, (cell.column + cell.width) * cell_width_};
  }
  bool builtin_glyph(const TextCell& cell) const override { return cell.column == builtin_; }
  int builtin_ = -1;
  float cell_width_ = 10.0f;
};

std::array<uint32_t, render::kPaletteSize> test_palette() {
  std::array<uint32_t, render::kPaletteSize> p{};
  for (uint32_t i = 0; i < 256; ++i) p[i] = (i << 24) | 0x0000FFu;
  p[render::kPaletteForeground] = 0xC0C0C0FFu;
  p[render::kPaletteBackground] = 0x101010FFu;
  return p;
}

class TextSystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto created = FreeTypeTextSystem::create({});
    ASSERT_TRUE(created.has_value()) << created.error();
    text_ = std::move(*created);
    ASSERT_EQ(text_->family(), "DejaVu Sans Mono");
  }

  RunOutput run(std::vector<TextCell> cells, float size = 16.0f) {
    RunOutput out;
    out.glyphs.resize(3);  // left over from an earlier row: must be emptied
    text_->rasterize_run(cells, {palette_, size, 15}, layout_, out);
    return out;
  }

  static TextCell cell(std::string_view text, uint16_t column = 0, uint8_t style = 0,
                       CellColor color = {}) {
    TextCell c;
    c.text = text;
    c.column = column;
    c.style = style;
    c.color = color;
    return c;
  }

  TestFontConfig fonts_{{kDejaVuFolder, kNotoColorEmoji, kDroidFolder}};
  std::array<uint32_t, render::kPaletteSize> palette_ = test_palette();
  GridLayout layout_;
  std::unique_ptr<FreeTypeTextSystem> text_;
};

// Cell metrics follow FreeType's own numbers for the face (design units scaled to pixels).
TEST_F(TextSystemTest, CellMetricsMatchFreeType) {
  auto library = FreeTypeLibrary::create();
  FT_Face face = nullptr;
  ASSERT_EQ(FT_New_Face(library->get(), kDejaVuSansMono, 0, &face), 0);
  FT_Fixed advance = 0;
  ASSERT_EQ(FT_Get_Advance(face, FT_Get_Char_Index(face, '0'), FT_LOAD_NO_SCALE, &advance), 0);
  for (double scale : {1.0, 1.5, 2.25}) {
    text_->set_scale(scale);
    for (float size : {10.0f, 12.0f, 16.0f, 21.3f}) {
      SCOPED_TRACE(testing::Message() << size << " at scale " << scale);
      const double p = size * scale / face->units_per_EM;
      const render::CellMetrics m = text_->cell_metrics(size);
      EXPECT_EQ(m.baseline, std::ceil(face->ascender * p));
      EXPECT_EQ(m.descent, std::ceil(-face->descender * p));
      // The line, but never less than the rounded-up ascent and descent together.
      EXPECT_EQ(m.height, std::max(std::ceil(face->height * p),
                                   std::ceil(face->ascender * p) + std::ceil(-face->descender * p)));
      EXPECT_EQ(m.width, std::round(advance * p));
    }
  }
  FT_Done_Face(face);
}

TEST_F(TextSystemTest, ScaleIsClampedAndResetsSizedCaches) {
  struct Case {
    double asked;
    float scale;
  };
  const Case cases[] = {{0.0, 1.0f}, {-2.0, 1.0f}, {NAN, 1.0f}, {INFINITY, 1.0f},
                        {0.75, 1.0f}, {1.5, 1.5f}, {3.0, 3.0f}};
  for (const Case& c : cases) {
    text_->set_scale(c.asked);
    EXPECT_EQ(text_->scale(), c.scale) << c.asked;
  }
  text_->set_scale(1.0);
  run({cell("A"), cell("\xE4\xB8\xAD", 1)});
  EXPECT_EQ(text_->character_cache_size(), 2u);
  text_->set_scale(1.0);  // unchanged: caches stay
  EXPECT_EQ(text_->character_cache_size(), 2u);
  const size_t sources = text_->glyph_source_count();
  text_->set_scale(2.0);
  EXPECT_EQ(text_->character_cache_size(), 0u);
  EXPECT_EQ(text_->glyph_source_count(), sources);  // sources outlive a scale change
}

TEST_F(TextSystemTest, RequestsCarryColourStyleAndPlace) {
  const RunOutput spaces = run({cell(" "), cell(" ", 1), cell(" ", 2)});
  EXPECT_TRUE(spaces.glyphs.empty());
  EXPECT_TRUE(spaces.runs.empty());

  layout_.builtin_ = 1;
  const RunOutput out = run({
      cell("A", 0, 1, {CellColorKind::indexed, 1, 0}),   // bold low index brightens: 9
      cell("B", 1),                                       // built-in glyph: skipped
      cell("C", 2, 1, {CellColorKind::indexed, 9, 0}),   // already bright: stays 9
      cell("D", 3, 1, {CellColorKind::direct, 0, 0x11223344u}),  // direct: never brightened
      cell("E", 4, 3, {CellColorKind::direct, 0, 0xFFFFFFFFu}),  // faint: alpha 0x80
      cell("F", 5, 0, {CellColorKind::default_background, 0, 0}),
  });
  ASSERT_EQ(out.glyphs.size(), 5u);
  auto rgba = [](uint32_t w) {
    return std::array<float, 4>{(w >> 24) / 255.0f, ((w >> 16) & 0xFF) / 255.0f,
                                ((w >> 8) & 0xFF) / 255.0f, (w & 0xFF) / 255.0f};
  };
  EXPECT_EQ(out.glyphs[0].color, rgba(palette_[9]));
  EXPECT_EQ(out.glyphs[1].color, rgba(palette_[9]));
  EXPECT_EQ(out.glyphs[2].color, rgba(0x11223344u));
  EXPECT_EQ(out.glyphs[3].color, rgba(0xFFFFFF80u));
  EXPECT_EQ(out.glyphs[4].color, rgba(palette_[render::kPaletteBackground]));
  EXPECT_EQ(out.glyphs[1].cell_x, 20.0f);
  EXPECT_EQ(out.glyphs[0].baseline_y, 15.0f);
  EXPECT_EQ(out.glyphs[0].size, 16.0f);
  // Bold and regular are different faces, so different sources.
  EXPECT_NE(out.glyphs[0].source, out.glyphs[4].source);
  for (const auto& g : out.glyphs) {
    const auto bitmap = text_->rasterize_glyph(g.source, g.glyph, g.size, g.variant);
    EXPECT_FALSE(bitmap.empty());
    EXPECT_EQ(bitmap.coverage.size(),
              size_t{bitmap.width} * bitmap.height * (bitmap.subpixel ? 3 : 1));
  }
  EXPECT_TRUE(text_->rasterize_glyph(9999, 36, 16.0f, 0).empty());
}

TEST_F(TextSystemTest, WideRunsAreSqueezedIntoTheirCells) {
  const float advance = 1233.0f * 16.0f / 2048.0f;  // DejaVu Sans Mono's cell advance
  // Three glyphs in one cell: the first two already overflow it, so all advances shrink.
  const RunOutput three = run({cell("abc")});
  ASSERT_EQ(three.glyphs.size(), 3u);
  const float width = static_cast<float>(text_->cell_metrics(16.0f).width);
  const float ratio = width / (3 * advance);
  EXPECT_EQ(three.glyphs[1].pen_x, std::round(advance * ratio));
  EXPECT_EQ(three.glyphs[2].pen_x, std::round(2 * advance * ratio));
  // Two glyphs in two cells fit within a hundredth of a pixel's rounding: left as shaped.
  TextCell two = cell("ab");
  two.width = 2;
  const RunOutput fit = run({two});
  ASSERT_EQ(fit.glyphs.size(), 2u);
  EXPECT_EQ(fit.glyphs[1].pen_x, std::round(advance));
  // A single glyph is never squeezed.
  const RunOutput one = run({cell("W")});
  ASSERT_EQ(one.glyphs.size(), 1u);
  EXPECT_EQ(one.glyphs[0].pen_x, 0.0f);
}

TEST_F(TextSystemTest, CharacterCacheKeepsTheMostRecentlyUsed) {
  run({cell("A"), cell("A", 1, 1)});
  EXPECT_EQ(text_->character_cache_size(), 2u);  // regular and bold
  run({cell("A")}, 12.5f);
  EXPECT_EQ(text_->character_cache_size(), 3u);  // another size
  std::vector<std::string> texts;
  for (char32_t c = 0x4E00; c < 0x4E00 + 4093; ++c) {
    std::string s;
    unicode::append_utf8(s, c);
    texts.push_back(s);
  }
  for (const auto& t : texts) run({cell(t)});
  EXPECT_EQ(text_->character_cache_size(), 4096u);
  run({cell("Z")});  // the 4097th distinct entry
  EXPECT_EQ(text_->character_cache_size(), 3072u);
  // The oldest entries went; the newest stayed (a hit keeps the size).
  run({cell(texts.back())});
  EXPECT_EQ(text_->character_cache_size(), 3072u);
  run({cell("A")});
  EXPECT_EQ(text_->character_cache_size(), 3073u);
}

TEST_F(TextSystemTest, ColourEmojiBecomeImages) {
  const RunOutput out = run({cell("\xF0\x9F\x98\x80", 2)});
  EXPECT_TRUE(out.glyphs.empty());
  ASSERT_EQ(out.runs.size(), 1u);
  const auto& request = out.runs[0];
  EXPECT_EQ(*request.text, "\xF0\x9F\x98\x80");
  EXPECT_GE(request.x, 20.0f);
  EXPECT_LT(request.y, 15.0f);  // the image starts above the baseline
  const auto image = text_->rasterize_text(request);
  ASSERT_TRUE(image.has_value());
  EXPECT_NEAR(image->width, 16u, 5u);
  EXPECT_NEAR(image->height, 16u, 5u);
  EXPECT_EQ(image->bytes.size(), size_t{image->width} * image->height * 4);
  EXPECT_EQ(text_->grapheme_cache_size(), 0u);  // one code point: character cache
  run({cell("\xE2\x9D\xA4\xEF\xB8\x8F")});     // U+2764 U+FE0F
  EXPECT_EQ(text_->grapheme_cache_size(), 1u);

  const auto metrics = text_->emoji_metrics(16.0f);
  ASSERT_TRUE(metrics.has_value());
  EXPECT_GE(metrics->height, 12u);
  EXPECT_LE(metrics->height, 20u);
  EXPECT_EQ(metrics->top, std::floor(metrics->top));
}

// A flag's image (two regional indicators, one two-cell cluster) stays within its two cells,
// at sizes where the strike's image is wider than two cells at the font's em size.
TEST_F(TextSystemTest, AColourImageStaysInItsCells) {
  for (const float size : {10.0f, 12.0f, 13.0f, 16.0f, 21.0f, 32.0f}) {
    SCOPED_TRACE(size);
    const float cell_width = static_cast<float>(text_->cell_metrics(size).width);
    layout_.cell_width_ = cell_width;
    TextCell flag = cell("\xF0\x9F\x87\xBA\xF0\x9F\x87\xB8", 3);  // U+1F1FA U+1F1F8
    flag.width = 2;
    const RunOutput out = run({flag}, size);
    ASSERT_EQ(out.runs.size(), 1u);
    const auto image = text_->rasterize_text(out.runs[0]);
    ASSERT_TRUE(image.has_value());
    EXPECT_GE(out.runs[0].x, 3 * cell_width);
    EXPECT_LE(out.runs[0].x + static_cast<float>(image->width), 5 * cell_width);
  }
}

// Every glyph and image of a cluster carries its cells' columns, which the canvas cuts it to: a
// letter with a skin-tone modifier shapes as the letter and the modifier one advance on.
TEST_F(TextSystemTest, ClusterGlyphsCarryTheirCellsColumns) {
  const RunOutput out = run({cell("X\xF0\x9F\x8F\xBD", 2)});  // U+1F3FD
  ASSERT_GE(out.glyphs.size() + out.runs.size(), 2u);
  for (const auto& glyph : out.glyphs) {
    EXPECT_EQ(glyph.clip_x0, 20.0f);
    EXPECT_EQ(glyph.clip_x1, 30.0f);
  }
  for (const auto& image : out.runs) {
    EXPECT_EQ(image.clip_x0, 20.0f);
    EXPECT_EQ(image.clip_x1, 30.0f);
  }
}

// A trim of the canvas closes the fonts that no glyph or image it still holds comes from, and
// forgets the shaped runs; a closed font opens again when text needs it.
TEST_F(TextSystemTest, FontsOfTextNoLongerShownAreClosed) {
  EXPECT_EQ(text_->open_face_count(), 1u) << "the primary face";
  (void)run({cell("A")});
  const RunOutput cjk = run({cell("\xE4\xB8\x80")});      // U+4E00: a fallback face
  const RunOutput emoji = run({cell("\xF0\x9F\x98\x80")});  // U+1F600: the colour face
  ASSERT_EQ(cjk.glyphs.size(), 1u);
  ASSERT_EQ(emoji.runs.size(), 1u);
  EXPECT_EQ(text_->open_face_count(), 3u);
  EXPECT_EQ(text_->character_cache_size(), 3u);
  const render_software::GlyphRequest& shown = cjk.glyphs[0];
  const render_software::GlyphBitmap drawn =
      text_->rasterize_glyph(shown.source, shown.glyph, shown.size, 0);
  ASSERT_FALSE(drawn.empty());

  const std::vector<uint32_t> cjk_shown{shown.source};
  text_->release_unused(cjk_shown, {});
  EXPECT_EQ(text_->open_face_count(), 2u) << "the emoji are no longer shown";
  EXPECT_EQ(text_->character_cache_size(), 0u);
  text_->release_unused({}, {});
  EXPECT_EQ(text_->open_face_count(), 1u) << "the primary face stays";

  EXPECT_EQ(text_->rasterize_glyph(shown.source, shown.glyph, shown.size, 0), drawn);
  EXPECT_EQ(text_->open_face_count(), 2u);
  const auto image = text_->rasterize_text(emoji.runs[0]);
  ASSERT_TRUE(image.has_value());
  EXPECT_EQ(text_->open_face_count(), 3u);
  EXPECT_EQ(run({cell("\xE4\xB8\x80")}).glyphs, cjk.glyphs) << "shaped again alike";
}

TEST_F(TextSystemTest, FixedRuleAndDefaults) {
  EXPECT_EQ(text_->font_size_rule(), (render::FontSizeRule{1, 10.0f, 40.0f, 1.3333334f, 1, 1}));
  const auto params = text_->rendering_params();
  EXPECT_EQ(params.gamma_ratios, gamma_ratios(1.8f));
  EXPECT_EQ(params.enhanced_contrast, 0.5f);
  EXPECT_EQ(params.grayscale_enhanced_contrast, 1.0f);
  EXPECT_FALSE(params.contrast_boost);
  EXPECT_TRUE(text_->has_glyph("\xF0\x9F\x98\x80"));
}

}  // namespace
}  // namespace vexa::host::text
