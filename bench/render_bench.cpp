// Renderer benchmark: one 3840 x 2160 frame with four terminal panes of dense coloured text, as
// the renderer prepares it: the changed rows' vertices rebuilt (cell backgrounds and built-in
// glyphs), the grid batches uploaded, the changed text rows handed over, and the scene built.
// The backend only copies what it is given, so the figures are the renderer's own cost.
// Prints "name value" lines.
//   render_bench [--quick]
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "base/clock.h"
#include "render/builtin_glyphs.h"
#include "render/chrome_text.h"
#include "render/key_bar.h"
#include "render/renderer.h"
#include "render/tab_bar_layout.h"
#include "render/testing/fake_tabs.h"
#include "terminal/palette.h"

namespace {

using namespace vexa;
using render::ColorVertex;

// Copies uploads like a real backend and keeps nothing else.
class CopyingBackend final : public render::RenderBackend {
 public:
  // Adds up the sizes of what is handed over, so that the calls read their input.
  size_t sink = 0;
  size_t uploads = 0;  // batch and text row updates

  void resize_surface(uint32_t, uint32_t) override {}
  render::FrameStatus acquire_frame() override { return render::FrameStatus::Ready; }
  void render(const render::Scene& scene, const render::ClearColor&) override {
    sink += scene.planes().size();
  }
  std::optional<render::FramePixels> frame_pixels() override { return std::nullopt; }
  bool redraw_on_activate() override { return true; }
  void suspend() override {}
  std::expected<bool, std::string> recreate_surface() override { return true; }
  void trim_caches() override {}
  // Takes the released handles off the queue and drops them. Ids are not given out again: the
  // counters and vertices_ only grow.
  void collect_released() override { (void)queue_.take_released(); }
  void resize(uint32_t, uint32_t, double) override {}
  uint32_t max_texture_size() override { return 8192; }
  // The id is the index of the new entry in vertices_: the first batch gets 0, the second 1.
  // Entries must therefore never be removed or reordered, since update_vertex_batch indexes with
  // the id.
  render::VertexBatch create_vertex_batch(std::string_view) override {
    vertices_.emplace_back();
    return render::VertexBatch(queue_, static_cast<uint32_t>(vertices_.size() - 1));
  }
  void update_vertex_batch(uint32_t id, std::span<const ColorVertex> v) override {
    ++uploads;
    // assign reuses the memory of the last upload when it is large enough, so a batch that keeps
    // its size costs a copy and no allocation.
    vertices_[id].assign(v.begin(), v.end());
  }
  render::ShapeBatch create_shape_batch(std::string_view) override {
    return render::ShapeBatch(queue_, next_shape_++);
  }
  // Counted as an upload, but only the length is read. Image batches, below, are not counted in
  // uploads.
  void update_shape_batch(uint32_t, std::span<const render::ShapeVertex> v) override {
    ++uploads;
    sink += v.size();
  }
  render::ImageBatch create_image_batch(std::string_view) override {
    return render::ImageBatch(queue_, next_image_++);
  }
  void update_image_batch(uint32_t, std::span<const render::ImageVertex> v) override {
    sink += v.size();
  }
  render::Texture create_texture(std::string_view, uint32_t, uint32_t, uint32_t,
                                 std::span<const uint8_t>) override {
    return render::Texture(queue_, next_texture_++);
  }
  void update_texture(uint32_t, uint32_t, std::span<const uint8_t>) override {}
  render::Texture render_to_texture(const render::Scene&, const render::ClearColor&) override {
    return render::Texture(queue_, next_texture_++);
  }
  render::FontSizeRule font_size_rule() override { return {1, 10, 40, 4.0f / 3.0f, 1, 1}; }
  bool font_has_glyph(std::string_view) override { return true; }
  // The same cell for every font size. Its 10 x 20 matches kCellW and kCellH, which the panes are
  // laid out with.
  render::CellMetrics cell_metrics(float) override { return {10, 20, 16, 4}; }
  std::optional<render::EmojiMetrics> emoji_metrics(float) override { return std::nullopt; }
  void layout_changed() override {}
  void set_font(const render::FontSettings&) override {}
  render::TextLayer create_text_layer() override { return render::TextLayer(queue_, next_layer_++); }
  void resize_text_layer(uint32_t, uint64_t) override {}
  void clear_text_layer(uint32_t) override {}
  // Goes through all the cells, so a row costs in proportion to its length, and counts as one
  // upload however many cells it has.
  void set_text_row(uint32_t, uint64_t, std::span<const render::TextCell> cells,
                    render::TextRowSpec) override {
    ++uploads;
    for (const render::TextCell& c : cells) sink += c.text.size();
  }
  bool resources_lost() override { return false; }

 private:
  // Given to every batch, texture and text layer made here; collect_released empties it.
  render::ReleaseQueueRef queue_ = render::ReleaseQueueRef::make();
  std::vector<std::vector<ColorVertex>> vertices_;
  uint32_t next_shape_ = 0;
  uint32_t next_image_ = 0;
  uint32_t next_texture_ = 0;
  uint32_t next_layer_ = 0;
};

// The renderer reads animation instants from it; only the monotonic reading matters here.
class SteadyTime final : public base::TimeSource {
 public:
  // Puts the steady clock's nanoseconds on top of the zero Instant, so differences between two
  // readings are real elapsed time.
  base::Instant monotonic_now() const noexcept override {
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
                        std::chrono::steady_clock::now().time_since_epoch())
                        .count();
    return base::Instant{} + base::Duration::from_nanos(static_cast<uint64_t>(ns));
  }
  base::WallTime wall_now() const noexcept override { return {}; }
  base::LocalDateTime local_now() const noexcept override { return {}; }
};

constexpr uint32_t kCellW = 10;
constexpr uint32_t kCellH = 20;

// One pane's content: per row the cells' texts and colours, and the row's vertex caches.
struct Pane {
  // A key for the renderer: upload_pane and send_row reach the pane's view and text rows through
  // it.
  render::SessionId id;
  render::GridLayout layout;
  std::vector<std::vector<std::string>> texts;
  std::vector<std::vector<render::TextCell>> cells;
  terminal::PaletteRef palette;
};

// Reads a colour word as red, green and blue from the top byte down and ignores the lowest byte,
// as alpha is fixed at 1. 0x3366CCFF gives 51/255, 102/255 and 204/255, that is 0.2, 0.4 and 0.8.
render::Rgba colour_of(uint32_t word) {
  return {((word >> 24) & 0xFF) / 255.0f, ((word >> 16) & 0xFF) / 255.0f,
          ((word >> 8) & 0xFF) / 255.0f, 1.0f};
}

// What the terminal sessions do for a changed row: cell backgrounds and built-in glyphs into the
// row's caches.
void paint_row(const Pane& pane, size_t row, render::RowVertexCache& cache) {
  // Both lists must hold this row's vertices alone. Without the clearing, painting a row again
  // would add to what the last frame left.
  cache.backgrounds.clear();
  cache.glyphs.clear();
  // Measured from the pane's own corner, without layout.x and layout.y: row 7 starts at 10 + 7 *
  // 20 = 150.
  const float top = static_cast<float>(pane.layout.pad_top + row * kCellH);
  for (const render::TextCell& cell : pane.cells[row]) {
    const float left = static_cast<float>(pane.layout.pad_left + cell.column * kCellW);
    // Neighbouring cells are 7 palette entries apart, so no two side by side share an entry. The
    // remainder keeps the index within 0 to 255: column 40 of row 2 gives 282 % 256 = 26. Entry
    // 256 is left for the glyph colour below.
    const render::Rgba bg = colour_of(pane.palette->colors[(cell.column * 7 + row) % 256]);
    render::emit_quad(cache.backgrounds, {left, top}, {left + kCellW, top},
                      {left + kCellW, top + kCellH}, {left, top + kCellH}, bg);
    // Called for plain letters too, so it is this function that decides which cells get built-in
    // glyph vertices.
    render::update_cell_builtin_glyph(cache.glyphs, cell, left, top, kCellW, kCellH,
                                      colour_of(pane.palette->colors[256]), {});
  }
}

// Joins the row caches into the grid's lists and uploads them.
void upload_pane(render::Renderer& renderer, const Pane& pane) {
  // The access is used without a check, so ensure_terminal_view must have been called for this
  // pane's id before.
  auto access = renderer.terminal_view(pane.id);
  render::TerminalRenderView& view = access->view;
  // The joined lists are rebuilt from all rows, even when a single row was painted. The one-row
  // figure therefore still includes joining and uploading the whole pane, 53 rows of 191 cells.
  view.vertices.background.clear();
  view.vertices.builtin.clear();
  for (const render::RowVertexCache& row : view.rows) {
    view.vertices.background.insert(view.vertices.background.end(), row.backgrounds.begin(),
                                    row.backgrounds.end());
    view.vertices.builtin.insert(view.vertices.builtin.end(), row.glyphs.begin(), row.glyphs.end());
  }
  // The uploads come after the loop, since they take the finished lists as one batch each.
  view.grid.background.upload(access->backend, view.vertices.background);
  view.grid.builtin.upload(access->backend, view.vertices.builtin);
}

void send_row(render::Renderer& renderer, const Pane& pane, size_t row) {
  // A copy of the layout moved to the origin: like the vertices of paint_row, the text is placed
  // relative to the pane, and the scene gets the pane's real position through the visible list.
  render::GridLayout placement = pane.layout;
  placement.x = 0;
  placement.y = 0;
  renderer.set_pane_text_row(pane.id, row, pane.cells[row],
                             render::TextRowSpec{pane.palette, placement, {10, 20, 16, 4}, 16});
}

// The chrome's share of a 1920 x 1080 frame with 200 tabs in one dock: the bar laid out, the
// titles brought up to date and the view drawn, with no title changed and with one changed.
void chrome_figures(int frames) {
  render::Renderer renderer(std::make_unique<CopyingBackend>(), 1920, 1080, 1.0,
                            base::clock_new(std::make_shared<SteadyTime>()),
                            render::build_ui_palette(render::AppearanceSettings::defaults(true), true));
  std::vector<render::testing::FakeTab> titles;
  for (int i = 0; i < 200; ++i) titles.emplace_back("user@host: ~/src/project " + std::to_string(i));
  render::testing::FakeTabs tabs;
  // The slots point into titles, so they are filled only once that vector has its final size;
  // adding a title later could move the elements and leave the pointers dangling.
  for (const auto& t : titles) tabs.slots.push_back(&t);
  // The last of the 200 tabs is active, so the bar has to be scrolled to show it.
  tabs.active = 199;
  render::TabBarState state;
  state.window_buttons = true;
  state.caption = true;
  auto frame = [&] {
    // The layout uses the scroll offset left by the frame before, and scroll_to_show then stores
    // the offset for the next one. The state thus carries over from frame to frame.
    const render::TabBarLayout layout =
        render::tab_bar_layout(tabs.tab_count(), {0, 0, 1920, 1080}, 1.0, kCellW, kCellH, state, true);
    state.scroll_offset = render::scroll_to_show(layout, tabs.active_index(), state.scroll_offset);
    return renderer.render_chrome_view(1, tabs, {layout, {10, 20, 16, 4}, 16.0f, 1.0, 0.0f});
  };
  // An untimed first frame shapes the titles and sets the scroll offset, so the loop below meets a
  // bar it has already drawn.
  frame();
  std::size_t reshaped = 0;
  auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < frames; ++i) reshaped += frame();
  auto us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
  std::printf("chrome.frame_200_tabs.unchanged.us %.1f\n", us / frames);
  // A whole-number average: a total smaller than the number of frames prints 0.
  std::printf("chrome.frame_200_tabs.reshaped %zu\n", reshaped / static_cast<std::size_t>(frames));
  start = std::chrono::steady_clock::now();
  for (int i = 0; i < frames; ++i) {
    // The text differs from the one before in every frame, so the title can't be taken as
    // unchanged. It belongs to the active tab, and tabs sees the change through its pointer.
    titles[199].text = "build " + std::to_string(i);
    frame();
  }
  us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
  std::printf("chrome.frame_200_tabs.one_title.us %.1f\n", us / frames);

  render::ChromeTextShaper shaper(renderer.palette());
  const std::string title = "user@host: ~/src/vexa/render (main) $ ok";
  // Ten times the frames, 2,000 shapes in a full run and 30 in a quick one, of a title of 40
  // characters.
  const int shapes = frames * 10;
  start = std::chrono::steady_clock::now();
  std::size_t cells = 0;
  // Adding up the cell counts uses each result, so the compiler can't drop the shaping as dead
  // work.
  for (int i = 0; i < shapes; ++i) cells += render::shape_chrome_str(shaper, title).size();
  us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
  if (cells == 0) std::printf("# nothing shaped\n");
  std::printf("chrome.shape_title_40.us %.2f\n", us / shapes);
}

// The touch key bar: a frame that finds nothing changed (its plates handed to their slots
// again), with the uploads that caused; and one sideways pan step, laid out again.
void key_bar_figures(int frames) {
  auto owned = std::make_unique<CopyingBackend>();
  // Taken before the pointer is moved into the renderer. The move hands over ownership and leaves
  // the object where it is, so the reference holds as long as the renderer lives, and the upload
  // count can be read through it.
  CopyingBackend& backend = *owned;
  const render::UiPalette palette =
      render::build_ui_palette(render::AppearanceSettings::defaults(false), false);
  render::Renderer renderer(std::move(owned), 1080, 2340, 1.0,
                            base::clock_new(std::make_shared<SteadyTime>()), palette);
  render::KeyBarInput input;
  input.area = {0, 0, 1080, 2340};
  // Laid out once, outside the timing: the unchanged frames measure only handing over the plates.
  const auto layout = render::touch_key_bar_layout(input, palette, {10, 20, 16, 4}, 16.0f);
  auto draw = [&](const render::KeyBarLayout& bar) {
    // Plate i goes to slot i every time, so in an unchanged frame each slot gets the same plate it
    // already has.
    for (std::size_t i = 0; i < bar.plates.size(); ++i)
      renderer.set_overlay(i, render::OverlayLayer::Panels, bar.plates[i]);
  };
  // Fills the slots first. The count in before is taken after this, so the first uploads are left
  // out of the figure.
  draw(*layout);
  const std::size_t before = backend.uploads;
  auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < frames; ++i) draw(*layout);
  double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
  std::printf("keybar.frame.unchanged.us %.2f\n", us / frames);
  // Uploads per frame in whole numbers, so fewer than one a frame on average shows as 0.
  std::printf("keybar.frame.unchanged.uploads %zu\n", (backend.uploads - before) / frames);
  input.area.width = 320;
  std::size_t keys = 0;
  start = std::chrono::steady_clock::now();
  for (int i = 0; i < frames * 100; ++i) {
    // Whole pixels from 0 to 399, then from 0 again, so no two calls in a row ask for the same
    // offset.
    input.scroll = static_cast<float>(i % 400);
    keys += render::touch_key_bar_layout(input, palette, {10, 20, 16, 4}, 16.0f)->keys.size();
  }
  us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
  if (keys == 0) std::printf("# no keys\n");
  // A pan to another whole pixel lays the row out again; within one it only moves the keys
  // (overlays_bench's keybar.pan_step.us).
  std::printf("keybar.pan_relayout.us %.2f\n", us / (frames * 100));
}

// Reads the first "model name" line of Linux's /proc/cpuinfo. Where the file can't be opened or
// has no such line, the loop finds nothing and the result is "unknown".
std::string cpu_name() {
  std::ifstream in("/proc/cpuinfo");
  for (std::string line; std::getline(in, line);) {
    // Skips the colon and the space after it: "model name : X" gives "X".
    if (line.starts_with("model name")) return line.substr(line.find(':') + 2);
  }
  return "unknown";
}

}  // namespace

int main(int argc, char** argv) {
  const bool quick = argc > 1 && std::strcmp(argv[1], "--quick") == 0;
  const int frames = quick ? 3 : 200;
  // These lines start with # to set them apart from the "name value" figures.
  std::printf("# compiler %s\n# cpu %s\n", __VERSION__, cpu_name().c_str());

  auto owned = std::make_unique<CopyingBackend>();
  render::Renderer renderer(std::move(owned), 3840, 2160, 1.0,
                            base::clock_new(std::make_shared<SteadyTime>()),
                            render::build_ui_palette(render::AppearanceSettings::defaults(true), true));

  auto palette = std::make_shared<terminal::Palette>();
  // The unsigned product wraps at 32 bits, which scatters the colours, and the low byte is set to
  // full alpha. Entry 0 is 0x000000FF and entry 1 is 0x9E3779FF. paint_row reads as far as entry
  // 256.
  for (uint32_t i = 0; i < 258; ++i) palette->colors[i] = (i * 2654435761u) | 0xFF;
  // Dense text with a box-drawing character in every eighth cell.
  const char* glyphs[] = {"a", "B", "7", "#", "x", "Q", "%", "\u2502"};

  std::vector<Pane> panes;
  std::vector<render::VisibleSession> visible;
  for (uint32_t i = 0; i < 4; ++i) {
    Pane pane;
    pane.id = render::SessionId{i + 1};
    render::GridLayout& l = pane.layout;
    // The remainder picks the column and the quotient the row: pane 3 lies at 1920, 1080. The four
    // panes fill the 3840 x 2160 frame without overlap.
    l.x = (i % 2) * 1920;
    l.y = (i / 2) * 1080;
    l.width = 1920;
    l.height = 1080;
    l.cell_width = kCellW;
    l.cell_height = kCellH;
    l.pad_left = 5;
    l.pad_top = 10;
    l.baseline = 20;
    // The padding comes off both sides first: (1920 - 10) / 10 = 191 columns, and below (1080 -
    // 20) / 20 = 53 rows.
    l.columns = static_cast<uint16_t>((l.width - 10) / kCellW);
    l.rows = static_cast<uint16_t>((l.height - 20) / kCellH);
    pane.palette = palette;
    pane.texts.resize(l.rows);
    pane.cells.resize(l.rows);
    for (uint16_t r = 0; r < l.rows; ++r) {
      // The row's strings get their final number before any cell is made from them, so none moves
      // while the row is being filled.
      pane.texts[r].resize(l.columns);
      for (uint16_t c = 0; c < l.columns; ++c) {
        // The pattern shifts by one cell from row to row: the box-drawing character is in column 7
        // of row 0 and column 6 of row 1.
        pane.texts[r][c] = glyphs[(r + c) % 8];
        // The largest sum is 190 + 52 = 242, so the cast to eight bits loses nothing.
        render::CellColor colour{render::CellColorKind::indexed, static_cast<uint8_t>(c + r), 0};
        pane.cells[r].push_back({pane.texts[r][c], colour, r, c, 1, 0});
      }
    }
    // The view has to exist before the next line uses it. Its rows are then sized to the pane,
    // because frame() indexes them and takes its row count from them.
    renderer.ensure_terminal_view(pane.id);
    renderer.terminal_view(pane.id)->view.rows.resize(l.rows);
    renderer.resize_pane_text(pane.id, l.rows);
    // Reads the layout and id while pane is still whole; the next line moves it away.
    visible.push_back({pane.layout, i + 10, pane.id});
    panes.push_back(std::move(pane));
  }

  auto frame = [&](bool everything) {
    for (size_t p = 0; p < panes.size(); ++p) {
      // Without everything, only row 7 of the first pane is painted and sent, and only that pane
      // is uploaded.
      if (!everything && p != 0) continue;
      auto& rows = renderer.terminal_view(panes[p].id)->view.rows;
      const size_t first = everything ? 0 : 7;
      const size_t end = everything ? rows.size() : 8;
      for (size_t r = first; r < end; ++r) {
        paint_row(panes[p], r, rows[r]);
        send_row(renderer, panes[p], r);
      }
      upload_pane(renderer, panes[p]);
    }
    // Built after the uploads, so the scene is made from this frame's content. The scene is built
    // for all four panes even when one row changed.
    const render::Scene scene = renderer.build_scene(visible, base::clock_now(renderer.clock()));
    renderer.render(scene, {0, 0, 0, 1});
  };

  frame(true);  // every row once, so that the one-row case has full batches
  // The average over the frames covers painting, sending, uploading, building the scene and
  // handing it to the backend.
  auto measure = [&](bool everything) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; ++i) frame(everything);
    const double us =
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
    return us / frames;
  };
  std::printf("render.scene_4k.one_row.us %.1f\n", measure(false));
  std::printf("render.scene_4k.full.us %.1f\n", measure(true));
  chrome_figures(frames);
  key_bar_figures(frames);
  return 0;
}
