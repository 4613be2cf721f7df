/*
 * Flows each paragraph into cell rows with render::flow_text, once without a page width to measure
 * a new document and again at the page's width to lay it out. The pages' caller passes the last
 * layout back in, and its document id and width decide whether it is reused or built anew.
 */
#include "app/model/text_document.h"

#include <algorithm>
#include <atomic>

#include "render/overlay_text.h"

namespace vexa::app {

namespace {
// Starts at 1, so a document made here never matches the id 0 of a default-built layout.
std::atomic<std::uint64_t> next_document_id{1};

// The cells of a line as text.
std::string text_of(const render::CellRow& row) {
  std::string out;
  for (const render::OverlayCell& cell : row) out += cell.text;
  return out;
}

}  // namespace

TextDocument new_text_document(std::vector<std::string> paragraphs, bool plain) {
  TextDocument document;
  std::uint32_t widest = 0;
  for (const std::string& paragraph : paragraphs) {
    for (const render::CellRow& line : render::flow_text(paragraph, 65'535, 0, 0)) {
      widest = std::max(widest, render::cells_width(line));
    }
  }
  document.paragraphs = std::move(paragraphs);
  document.id = next_document_id.fetch_add(1, std::memory_order_relaxed);
  document.width = static_cast<std::uint16_t>(std::min<std::uint32_t>(widest, 65'535));
  document.plain = plain;
  return document;
}

std::uint16_t text_document_wrap_width(const TextDocument& document, std::uint16_t columns) {
  if (document.width == 0) return 1;
  return std::max<std::uint16_t>(std::min(document.width, columns), 1);
}

TextDocumentLayout layout_text_document(const TextDocument& document, std::uint16_t width,
                                        std::optional<TextDocumentLayout> previous) {
  if (previous && previous->document_id == document.id && previous->width == width) {
    // Both id and width match, so the lines are moved out and no paragraph is flowed again.
    return std::move(*previous);
  }
  TextDocumentLayout layout;
  for (const std::string& paragraph : document.paragraphs) {
    for (const render::CellRow& line : render::flow_text(paragraph, width, 0, 0)) {
      layout.lines.push_back(text_of(line));
    }
  }
  layout.document_id = document.id;
  layout.width = width;
  return layout;
}

}  // namespace vexa::app
