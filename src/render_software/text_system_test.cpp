// text_system_test: contrast tables, row placement and hashing, preparation and drawing, and
// the cache bounds and trims.
#include "render_software/text_system.h"

#include <gtest/gtest.h>

#include "render_software/testing/backend_fixture.h"
#include "unicode/utf8.h"

namespace vexa::render_software {
namespace {

using render::PlaneList;
using testing::BackendFixture;
using testing::FixedMetricsConfig;
using testing::FixedMetricsRasterizer;

TEST(ContrastTable, Entries) {
  const RenderingParams flat{{0, 0, 0, 0}, 0.5f, 1.0f, false};
  const RenderingParams boost{{0, 0, 0, 0}, 0.5f, 1.0f, true};
  const RenderingParams gamma{{0, 0, 0, 1}, 0.5f, 1.0f, false};
  struct Case {
    const char* what;
    std::uint32_t key;
    bool subpixel;
    RenderingParams params;
    int coverage;
    std::uint8_t entry;
  };
  const Case cases[] = {
      // White text gets no enhanced contrast: the table is linear.
      {"white, none", 0xFFFFFFFFu, false, flat, 51, 51},
      {"white, full", 0xFFFFFFFFu, false, flat, 255, 255},
      // Black text: k = 1, x = 2x / (x + 1); 0.2 -> 0.333.
      {"black, contrast", 0x000000FFu, false, flat, 51, 85},
      {"black, zero", 0x000000FFu, false, flat, 0, 0},
      {"half alpha, full coverage", 0xFFFFFF80u, false, flat, 255, 128},
      {"boost adds 0.5", 0xFFFFFFFFu, false, boost, 51, 70},
      {"gamma term", 0xFFFFFFFFu, false, gamma, 51, 92},
      // Red text counts as dark: k = 0.5 from the subpixel contrast.
      {"subpixel red text, green table", 0xFF0000FFu, true, flat, 256 + 51, 70},
  };
  for (const Case& c : cases) {
    const auto table = contrast_table(c.key, c.subpixel, c.params);
    ASSERT_EQ(table.size(), c.subpixel ? 768u : 256u) << c.what;
    EXPECT_EQ(table[static_cast<std::size_t>(c.coverage)], c.entry) << c.what;
    EXPECT_EQ(table[0], 0) << c.what;
    EXPECT_EQ(table[255], c.key & 0xFF) << c.what;
  }
}

TEST(TextColourKey, Bytes) {
  EXPECT_EQ(text_colour_key({1, 0.5f, 0, 1}, 1.0f), 0xFF8000FFu);
  EXPECT_EQ(text_colour_key({1, 1, 1, 1}, 0.5f), 0xFFFFFF80u);
  EXPECT_EQ(text_colour_key({2, -1, 0, 1}, 0.0f), 0xFF000000u);
}

struct TextFixture : BackendFixture {
  explicit TextFixture(FixedMetricsConfig config = {}) : BackendFixture(64, 48, config) {
    palette = std::make_shared<terminal::Palette>();
    palette->colors[render::kPaletteForeground] = 0xFFFFFFFFu;
    layer = backend->create_text_layer();
    backend->resize_text_layer(layer.id(), 2);
    grid.cell_width = 8;
    grid.cell_height = 16;
    grid.width = 64;
    grid.height = 48;
    grid.baseline = 16.0f;
    grid.columns = 8;
    grid.rows = 2;
  }

  void set_row(std::uint16_t row, std::initializer_list<const char*> texts,
               render::CellColor colour = {}, std::uint8_t style = 0) {
    std::vector<render::TextCell> cells;
    std::uint16_t col = 0;
    for (const char* t : texts) cells.push_back({t, colour, row, col++, 1, style});
    backend->set_text_row(layer.id(), row, cells, render::TextRowSpec{palette, grid, {8, 16, 12, 4}, 12.0f});
  }
  const TextRow& row(std::size_t r) { return backend->resources().text_layers.get(layer.id())->rows[r]; }
  render::Scene scene(float opacity = 1.0f) {
    render::Scene s;
    const std::uint32_t t = s.push_transform({0, 0, 1, 1, opacity});
    s.push(PlaneList::GridText, render::TextDraw{std::nullopt, t, layer.id(), grid});
    return s;
  }
  std::vector<std::pair<std::uint32_t, std::uint32_t>> frame(float opacity = 1.0f) {
    backend->collect_released();
    backend->render(scene(opacity), {0, 0, 0, 1});
    return damage();
  }

  std::shared_ptr<terminal::Palette> palette;
  render::TextLayer layer{render::ReleaseQueueRef::make(), 0};
  render::GridLayout grid;
};

TEST(TextRows, PlacementOnTheGrid) {
  TextFixture f;
  f.grid.x = 3;
  f.grid.pad_left = 2;
  f.grid.y = 4;
  f.grid.pad_top = 1;
  f.grid.cell_height = 20;
  f.grid.baseline = 15.0f;  // the line is centred: 2.5 rounds to 3
  std::vector<render::TextCell> cells = {{"A", {}, 1, 2, 1, 0}};
  f.backend->set_text_row(f.layer.id(), 1, cells, {f.palette, f.grid, {8, 16, 12, 4}, 12.0f});
  ASSERT_EQ(f.row(1).glyphs.size(), 1u);
  // cell x = 2 * 8 + 5 = 21, plus left 1; cell y = 20 + 5 + 3, plus baseline 12 and top -10.
  EXPECT_EQ(f.row(1).glyphs[0].x, 22);
  EXPECT_EQ(f.row(1).glyphs[0].y, 30);
  EXPECT_EQ(f.row(1).glyphs[0].color, (render::Rgba{1, 1, 1, 1}));
}

// A cluster the font shapes as several glyphs (a letter with a skin-tone modifier, drawn as an
// image, or with a combining mark) draws only in its own cells: the next cell shows what it
// shows after the letter alone. A cluster two cells wide keeps its second glyph.
TEST(TextRows, ClusterGlyphsStayInTheirCells) {
  const auto frame_of = [](const char* first, std::uint16_t width) {
    TextFixture f;
    const std::vector<render::TextCell> cells = {{first, {}, 0, 0, width, 0},
                                                 {"a", {}, 0, width, 1, 0}};
    f.backend->set_text_row(f.layer.id(), 0, cells,
                            render::TextRowSpec{f.palette, f.grid, {8, 16, 12, 4}, 12.0f});
    f.frame();
    return f.pixels();
  };
  for (const char* cluster : {"X\xF0\x9F\x8F\xBD", "X\xCC\x81"}) {
    EXPECT_TRUE(frame_of(cluster, 1) == frame_of("X", 1)) << cluster;
    EXPECT_TRUE(frame_of(cluster, 2) != frame_of("X", 2)) << cluster;
  }
}

TEST(TextRows, HashesOfSameEmptyAndNewRows) {
  TextFixture f;
  EXPECT_EQ(f.row(0).hash, 0u);  // never set
  f.set_row(0, {"a", "b"});
  const std::uint64_t h = f.row(0).hash;
  const int rasterised = f.log->glyphs_rasterized;
  f.frame();
  f.set_row(0, {"a", "b"});
  EXPECT_EQ(f.row(0).hash, h);
  EXPECT_EQ(f.log->glyphs_rasterized, rasterised);  // cache hits
  EXPECT_TRUE(f.frame().empty());

  f.set_row(1, {" ", " ", " "});
  EXPECT_TRUE(f.row(1).glyphs.empty());
  const std::uint64_t spaces = f.row(1).hash;
  f.backend->clear_text_layer(f.layer.id());
  EXPECT_EQ(f.row(1).hash, spaces);
  EXPECT_EQ(f.row(0).hash, spaces);
  EXPECT_NE(spaces, 0u);
}

TEST(TextRows, BuiltinGlyphCellsAreLeftToTheRenderer) {
  TextFixture f;
  f.set_row(0, {"\xE2\x94\x80", "a"});  // U+2500 is drawn by the renderer's glyph programs
  EXPECT_EQ(f.row(0).glyphs.size(), 1u);
  f.set_row(0, {"\xE2\x94\x80", "a"}, {}, 2);  // never for italic cells
  EXPECT_EQ(f.row(0).glyphs.size(), 2u);
}

TEST(TextRows, DrawnCoverageIsTheMappedCoverage) {
  // White text on black, flat gamma: the table is linear, so each colour of a pixel is its
  // coverage; subpixel coverage comes R, G, B and lands in the pixel's red, green and blue.
  for (const bool subpixel : {false, true}) {
    FixedMetricsConfig config;
    config.params = {{0, 0, 0, 0}, 0.0f, 0.0f, false};
    config.subpixel = subpixel;
    TextFixture f(config);
    f.set_row(0, {"a"});
    f.frame();
    const GlyphBitmap bitmap = FixedMetricsRasterizer::glyph_bitmap(config, 'a');
    const GlyphPlacement& p = f.row(0).glyphs[0];
    const std::uint32_t per_pixel = subpixel ? 3 : 1;
    for (std::uint32_t y = 0; y < bitmap.height; ++y) {
      for (std::uint32_t x = 0; x < bitmap.width; ++x) {
        const std::uint8_t* c = &bitmap.coverage[(y * bitmap.width + x) * per_pixel];
        const std::uint8_t r = c[0], g = c[subpixel ? 1 : 0], b = c[subpixel ? 2 : 0];
        ASSERT_EQ(f.pixel(static_cast<std::uint32_t>(p.x) + x, static_cast<std::uint32_t>(p.y) + y),
                  render::frame_pixel(r, g, b))
            << x << "," << y << (subpixel ? " subpixel" : "");
      }
    }
  }
}

TEST(TextRows, TransparentGlyphsAreSkipped) {
  TextFixture f;
  f.set_row(0, {"a"});
  f.frame(0.0f);
  EXPECT_EQ(f.backend->text_system().prepared_count(), 0u);
  for (std::uint32_t y = 0; y < 16; ++y) ASSERT_EQ(f.pixel(2, y), render::frame_pixel(0, 0, 0));
  f.set_row(0, {"a"}, {render::CellColorKind::direct, 0, 0xFFFFFF00u});
  f.frame();
  EXPECT_EQ(f.backend->text_system().prepared_count(), 0u);
}

TEST(TextRows, NewColourPreparesWithoutRasterising) {
  TextFixture f;
  f.set_row(0, {"a"});
  f.frame();
  const int rasterised = f.log->glyphs_rasterized;
  const std::size_t prepared = f.backend->text_system().prepared_count();
  f.set_row(0, {"a"}, {render::CellColorKind::direct, 0, 0x3366FFFFu});
  f.frame();
  EXPECT_EQ(f.log->glyphs_rasterized, rasterised);
  EXPECT_EQ(f.backend->text_system().prepared_count(), prepared + 1);
}

TEST(TextRows, ManyColoursResetTheTablesAndStillDraw) {
  TextFixture f;
  // 130 colours, one a frame, each with its own table.
  for (std::uint32_t i = 0; i < 130; ++i) {
    f.set_row(0, {"a"}, {render::CellColorKind::direct, 0, (i << 8) | 0xFFu});
    f.frame();
  }
  EXPECT_GE(f.backend->text_system().contrast_table_count(), 1u);
  EXPECT_LT(f.backend->text_system().contrast_table_count(), 128u);
  // The same content drawn by a fresh backend gives the same pixels.
  TextFixture g;
  g.set_row(0, {"a"}, {render::CellColorKind::direct, 0, (129u << 8) | 0xFFu});
  g.frame();
  EXPECT_EQ(f.pixels(), g.pixels());
}

TEST(TextRows, TrimKeepsWhatRowsShow) {
  TextFixture f;
  f.set_row(0, {"a", "b", "c"});
  f.set_row(1, {"c", "d"});
  EXPECT_EQ(f.backend->text_system().glyph_cache_size(), 4u);
  f.set_row(0, {" "});
  f.frame();
  f.backend->trim_caches();
  EXPECT_EQ(f.backend->text_system().glyph_cache_size(), 2u);  // c and d
  EXPECT_EQ(f.backend->text_system().prepared_count(), 0u);
  const int rasterised = f.log->glyphs_rasterized;
  f.set_row(0, {"c"});
  EXPECT_EQ(f.log->glyphs_rasterized, rasterised);
  // Drawing after a trim prepares again.
  f.frame();
  EXPECT_GT(f.backend->text_system().prepared_count(), 0u);
}

// After a trim the rasteriser hears which of its sources and run images the caches still hold,
// so that what served only text no longer shown (the fonts of closed tabs) can go.
TEST(TextRows, TrimTellsTheRasteriserWhatRowsStillShow) {
  TextFixture f;
  f.set_row(0, {"a", "\xF0\x9F\x98\x80"});  // U+1F600: a run image
  f.set_row(1, {"b"}, {}, 1);                    // bold: source 1
  f.frame();
  f.backend->trim_caches();
  EXPECT_EQ(f.log->kept_sources, (std::vector<std::uint32_t>{0, 1}));
  EXPECT_EQ(f.log->kept_runs, (std::vector<std::uint32_t>{0x1F600}));
  f.set_row(0, {" "});
  f.frame();
  f.backend->trim_caches();
  EXPECT_EQ(f.log->kept_sources, (std::vector<std::uint32_t>{1}));
  EXPECT_TRUE(f.log->kept_runs.empty());
}

TEST(TextRows, UpkeepTrimsOnlyBigCachesEvery120Frames) {
  FixedMetricsConfig config;
  config.glyph_width = 100;
  config.glyph_height = 100;  // 10,000 bytes a glyph
  TextFixture f(config);
  std::vector<std::string> texts;
  for (char32_t c = 0x4E00; c < 0x4E00 + 430; ++c) {
    std::string s;
    s += static_cast<char>(0xE0 | (c >> 12));
    s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (c & 0x3F));
    texts.push_back(s);
  }
  for (const std::string& t : texts) {
    std::vector<render::TextCell> cells = {{t, {}, 0, 0, 1, 0}};
    f.backend->set_text_row(f.layer.id(), 0, cells, {f.palette, f.grid, {8, 16, 12, 4}, 12.0f});
  }
  EXPECT_GT(f.backend->text_system().glyph_bytes(), TextSystem::kGlyphTrimBytes);
  for (int i = 0; i < 119; ++i) f.backend->collect_released();
  EXPECT_EQ(f.backend->text_system().glyph_cache_size(), 430u);
  f.backend->collect_released();
  EXPECT_EQ(f.backend->text_system().glyph_cache_size(), 1u);  // the one row 0 still shows
  EXPECT_EQ(f.backend->text_system().glyph_bytes(), 10000u);
}

// Whole-run images count towards the trim as glyphs do: rows of emoji shown one after another
// are trimmed to what the rows show, however little glyph coverage there is beside them.
TEST(TextRows, UpkeepTrimsRunImagesToo) {
  FixedMetricsConfig config;
  config.glyph_width = 100;
  config.glyph_height = 100;  // 40,000 bytes an image
  TextFixture f(config);
  for (char32_t c = 0x1F300; c < 0x1F300 + 110; ++c) {
    std::string emoji;
    unicode::append_utf8(emoji, c);
    f.set_row(0, {emoji.c_str()});
  }
  EXPECT_EQ(f.backend->text_system().run_cache_size(), 110u);
  EXPECT_EQ(f.backend->text_system().glyph_bytes(), 0u);
  for (std::uint64_t i = 0; i < TextSystem::kTrimPeriod; ++i) f.backend->collect_released();
  EXPECT_EQ(f.backend->text_system().run_cache_size(), 1u);  // the one row 0 still shows
  EXPECT_EQ(f.backend->text_system().run_bytes(), 40'000u);
}

TEST(TextRows, FontChangeRasterisesUnderNewSerials) {
  TextFixture f;
  f.set_row(0, {"a"});
  f.frame();
  const std::uint64_t before = f.row(0).glyphs[0].glyph->serial;
  const std::uint64_t hash = f.row(0).hash;
  f.backend->set_font({{"other"}, render::FontWeight::regular});
  EXPECT_EQ(f.frame(), (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{0, 48}}));
  f.set_row(0, {"a"});
  EXPECT_GT(f.row(0).glyphs[0].glyph->serial, before);
  EXPECT_NE(f.row(0).hash, hash);
  EXPECT_FALSE(f.frame().empty());
}

}  // namespace
}  // namespace vexa::render_software
