// TerminalRenderView: the backend resources and retained vertex data of one terminal pane
// between frames: the grid batches scene assembly draws, the text layer, the pane's images and
// the transform that offsets its content. The terminal sessions fill it every frame.
#pragma once

#include <optional>
#include <vector>

#include "render/backend.h"
#include "render/scene.h"
#include "render/terminal_images.h"
#include "terminal/render_snapshot.h"

namespace vexa::render {

// The vertices a row drew last, kept so that an unchanged row costs nothing to rebuild.
struct RowVertexCache {
  std::vector<ColorVertex> backgrounds;
  std::vector<ColorVertex> glyphs;
  std::vector<ShapeVertex> decorations;
};

// What the sessions rebuild and upload into the grid batches, one list per batch.
struct TerminalGridVertices {
  std::vector<ColorVertex> fill;
  std::vector<ColorVertex> background;
  std::vector<ColorVertex> builtin;
  std::vector<ShapeVertex> decoration;
  std::vector<ShapeVertex> link;
  std::vector<ColorVertex> search_match;
  std::vector<ColorVertex> search_selected;
  std::vector<ColorVertex> selection;
  std::vector<ShapeVertex> selection_handles;
  std::vector<ColorVertex> cursor;
  std::vector<ColorVertex> scrollbar;
};

// The eleven batches of a pane's grid, created and released in this order.
struct TerminalGridBatches {
  VertexBatch fill;
  VertexBatch background;
  VertexBatch builtin;
  ShapeBatch decoration;
  ShapeBatch link;
  VertexBatch search_match;
  VertexBatch search_selected;
  VertexBatch selection;
  ShapeBatch selection_handles;
  VertexBatch cursor;
  VertexBatch scrollbar;

  static TerminalGridBatches create(RenderBackend& backend);
  // Queues the releases of all eleven in table order; members alone would go last first.
  void release();
  ~TerminalGridBatches() { release(); }
};

// The cell under a focused block cursor, whose glyph is drawn in the cursor-text colour.
struct CursorCell {
  uint16_t x = 0;
  uint16_t y = 0;
  friend bool operator==(const CursorCell&, const CursorCell&) = default;
};

class TerminalRenderView {
 public:
  // Creates the grid batches, then the text layer, then the image state.
  explicit TerminalRenderView(RenderBackend& backend);
  TerminalRenderView(const TerminalRenderView&) = delete;
  TerminalRenderView& operator=(const TerminalRenderView&) = delete;
  // Releases the retained lists, the grid batches, the text layer, then the images.
  ~TerminalRenderView();

  std::vector<RowVertexCache> rows;
  // The rows as last sent, so that a new palette or lost resources can send them again.
  std::vector<terminal::SnapshotRow> row_records;
  std::optional<CursorCell> cursor_cell;
  TerminalGridVertices vertices;
  TerminalGridBatches grid;
  TextLayer text;
  TerminalImageState images;
  // Offsets the content while a gesture moves it; only its offset is read.
  Transform content_transform;
};

}  // namespace vexa::render
