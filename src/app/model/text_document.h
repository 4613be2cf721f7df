// TextDocument: a long read-only text a page shows (a file's contents, the about lines, a
// message), and its layout for the page's width. A layout is kept between frames and reused
// while neither the document nor the width changed.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vexa::app {

struct TextDocument {
  // Each may hold line breaks.
  std::vector<std::string> paragraphs;
  // Unique for the run of the program; a changed document is a new one.
  std::uint64_t id = 0;
  // The display width of the widest line before wrapping, saturating at 65,535.
  std::uint16_t width = 0;
  // Marks are text, not emphasis.
  bool plain = false;
};

struct TextDocumentLayout {
  std::vector<std::string> lines;
  std::uint64_t document_id = 0;
  std::uint16_t width = 0;
};

[[nodiscard]] TextDocument new_text_document(std::vector<std::string> paragraphs, bool plain);

// The width a page lays the document out at: its own width when narrower than the columns, else
// the columns (at least 1); 1 for a document without width.
[[nodiscard]] std::uint16_t text_document_wrap_width(const TextDocument& document,
                                                     std::uint16_t columns);

// The previous layout when it is of this document at this width, else a new one.
[[nodiscard]] TextDocumentLayout layout_text_document(const TextDocument& document,
                                                      std::uint16_t width,
                                                      std::optional<TextDocumentLayout> previous);

}  // namespace vexa::app
