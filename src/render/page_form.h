// The fields of a form page drawn into the page body: each label, and beside it (or below it
// on a narrow grid) its control: a text input, a drop-down choice ending in "▾", a stepper
// between "−" and "+", or a plain value. Leaves the hit rectangles the App's input reads.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/text_field.h"
#include "render/overlay_text.h"
#include "render/page_layout.h"
#include "render/ui_palette.h"

namespace vexa::render {

struct FormFieldView {
  enum class Kind : std::uint8_t { TextInput = 0, Dropdown = 1, Stepper = 2, PlainValue = 3 };
  Kind kind = Kind::PlainValue;
  bool masked = false;
  const base::TextField* input = nullptr;  // TextInput only
  std::string value;                       // the shown value, or an empty input's hint
  std::string label;
  std::optional<std::string> section;
};

struct FormView {
  std::vector<FormFieldView> fields;
  std::uint64_t first_id = 0;  // the id of fields[0] in the hit lists
  std::optional<std::uint64_t> selected;
  bool focused = false;  // the form holds the keyboard focus
  bool ring = false;     // the selected field's plate gets the accent ring
};

// The body's grid: its origin in content pixels, its cell size and width in columns.
struct FormGrid {
  std::uint32_t x = 0;
  std::uint32_t y = 0;
  std::uint32_t cell_width = 1;
  std::uint32_t cell_height = 1;
  std::uint16_t columns = 1;
  bool limit = false;  // cap the value column (a page in a pane)
};

// The columns that show the labels beside values of a comfortable width.
[[nodiscard]] std::uint32_t form_comfortable_columns(const FormView& form);
// Lines the form takes.
[[nodiscard]] std::uint32_t form_line_count(const FormView& form, const FormGrid& grid);

// Rows count from the grid's top; hits go into `out`'s field lists.
void draw_page_form(const FormView& form, const FormGrid& grid, const UiPalette& palette,
                    std::vector<CellRow>& rows, std::vector<OverlayShape>& shapes,
                    PageLayout& out);

}  // namespace vexa::render
