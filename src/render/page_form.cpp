/*
 * Turns a form's fields into text cells, plate shapes and hit rectangles. Measuring and drawing
 * take their row positions from one layout helper, so a line count agrees with what is drawn on
 * the same grid. Text is placed by grid row and column, while shapes and hits are in pixels from
 * the grid's origin. The output lists are only appended to, and PageLayout later searches the hits
 * by point or by id.
 */
#include "render/page_form.h"

#include <algorithm>

#include "render/chrome_text.h"
#include "render/form_layout.h"
#include "render/pixel_math.h"
#include "render/text_field_row.h"

namespace vexa::render {
namespace {

constexpr std::string_view kDropMark = "\xe2\x96\xbe";  // ▾
constexpr std::string_view kMinus = "\xe2\x88\x92";     // −
constexpr std::string_view kPlus = "+";

FormRowLayout layout_of(const FormView& form, const FormGrid& grid) {
  std::vector<FormRowLabel> labels;
  labels.reserve(form.fields.size());
  for (const FormFieldView& f : form.fields) labels.push_back({f.label, f.section.has_value()});
  return form_row_layout(labels, {}, grid.columns, grid.limit);
}

// Grows the list to reach row r, so a row need not exist before it is written. The returned
// reference lasts only until the next growth.
CellRow& row_at(std::vector<CellRow>& rows, std::uint32_t r) {
  if (rows.size() <= r) rows.resize(r + 1);
  return rows[r];
}

void put(std::vector<CellRow>& rows, std::uint32_t r, CellRow cells, std::uint32_t column) {
  place_cells(row_at(rows, r), std::move(cells), column);
}

// Cut cells end in "..." (fit_cells); nothing at all fits in no columns.
CellRow cut(std::string_view text, std::uint32_t color, std::uint32_t width,
            std::uint8_t style = kCellRegular) {
  if (width == 0) return {};
  return fit_cells(shape_cells(text, color, style), width);
}

void push_plain(std::vector<OverlayShape>& shapes, const std::vector<ColorShape>& from) {
  for (const ColorShape& s : from) shapes.push_back({s.rect, s.color, false});
}

}  // namespace

// The default grid sets no limit; the 2 is the same gap draw_page_form leaves between label and
// value.
std::uint32_t form_comfortable_columns(const FormView& form) {
  constexpr std::uint32_t kValueColumns = 32;
  return std::uint32_t{layout_of(form, {}).label_width} + 2 + kValueColumns;
}

std::uint32_t form_line_count(const FormView& form, const FormGrid& grid) {
  if (form.fields.empty()) return 0;
  return std::uint32_t{layout_of(form, grid).total_lines} + 1;
}

void draw_page_form(const FormView& form, const FormGrid& grid, const UiPalette& palette,
                    std::vector<CellRow>& rows, std::vector<OverlayShape>& shapes,
                    PageLayout& out) {
  if (form.fields.empty()) return;
  const FormRowLayout layout = layout_of(form, grid);
  const std::uint32_t cw = std::max<std::uint32_t>(grid.cell_width, 1);
  const std::uint32_t ch = std::max<std::uint32_t>(grid.cell_height, 1);
  const std::uint32_t total = grid.columns;
  const std::uint32_t label_w = layout.label_width;
  const std::uint32_t d = layout.value_width;
  const std::uint32_t c = layout.wide ? label_w + 2 : 0;
  const std::uint32_t value_x = sat_add(grid.x, sat_mul(c, cw));
  const std::uint32_t box_h = ch + 2 * (ch / 3);
  const std::uint32_t stroke = std::max<std::uint32_t>(1, (cw + 6) / 12);
  // Each end takes 3 columns, or half of a narrower control, so the two never overlap: 5 columns
  // give 2 and 2 with one between.
  const std::uint32_t stepper_w = d >= 6 ? 3 : d / 2;
  const std::uint32_t input_columns = std::max<std::uint32_t>(1, d > 2 ? d - 2 : 0);
  const std::uint32_t text = palette.text.color.packed;
  const std::uint32_t faint = palette.text_faint.color.packed;
  // Built at the first text input and shared by the later ones.
  std::optional<ChromeTextShaper> shaper;

  for (std::size_t i = 0; i < form.fields.size(); ++i) {
    const FormFieldView& field = form.fields[i];
    const std::uint64_t id = form.first_id + i;
    const bool selected = form.focused && form.selected == id;
    std::uint32_t r = layout.offsets[i];
    // The title goes on the line before the field, so the layout must give such a field an offset
    // of at least 1: r is unsigned and 0 would wrap.
    if (field.section) put(rows, r - 1, cut(*field.section, text, total, kCellBold), 0);
    put(rows, r, cut(field.label, selected ? palette.accent_text.color.packed : faint, label_w), 0);
    const std::uint32_t row_y = sat_add(grid.y, sat_mul(r, ch));
    out.field_rows.push_back(
        {{grid.x, row_y, cw * (layout.wide ? label_w + 2 : std::min(total, label_w)), ch}, id});
    if (!layout.wide) r += 1;
    const std::uint32_t y = sat_add(grid.y, sat_mul(r, ch));

    // A plain value gets no plate and no entry in fields; only its label, already in field_rows,
    // can be hit. Its text may run to the grid's edge.
    if (field.kind == FormFieldView::Kind::PlainValue) {
      put(rows, r, cut(field.value, text, total > c ? total - c : 0), c);
      continue;
    }
    const std::uint32_t top = layout.wide ? sat_sub(y, ch / 3) : sat_add(y, ch / 3);
    const PixelRect box{value_x, top, d * cw, box_h};
    std::vector<ColorShape> frame;
    push_field_frame(frame, box, selected, selected && form.ring, true, stroke, palette);
    push_plain(shapes, frame);

    switch (field.kind) {
      case FormFieldView::Kind::Dropdown: {
        // With d = 20 the input has 18 columns: the value gets 16 from c + 1, and a mark one
        // column wide lands at c + 18, leaving a blank between them.
        put(rows, r, cut(field.value, text, input_columns > 2 ? input_columns - 2 : 0), c + 1);
        CellRow mark = shape_cells(kDropMark, faint);
        const std::uint32_t mark_w = cells_width(mark);
        put(rows, r, std::move(mark), c + 1 + sat_sub(input_columns, mark_w));
        break;
      }
      case FormFieldView::Kind::Stepper: {
        CellRow value = cut(field.value, text, d > 6 ? d - 6 : 0);
        const std::uint32_t value_w = cells_width(value);
        // With d = 20 a 4-column value starts at c + 8, clear of the 3-column ends.
        put(rows, r, std::move(value), c + sat_sub(d, value_w) / 2);
        const std::uint32_t sides[2] = {c, c + sat_sub(d, stepper_w)};
        for (std::uint8_t side = 0; side < 2; ++side) {
          put(rows, r, shape_cells(side == 0 ? kMinus : kPlus, text), sides[side] + stepper_w / 2);
          // Part 0 is minus and part 1 is plus. hit_test asks field_parts before fields, so the
          // ends win over the whole box.
          out.field_parts.push_back(
              {{{sat_add(grid.x, sides[side] * cw), top, stepper_w * cw, box_h}, id}, side});
        }
        break;
      }
      case FormFieldView::Kind::TextInput: {
        if (!shaper) shaper.emplace(palette);
        std::vector<ColorShape> marks;
        std::vector<ColorShape> handles;
        const TextFieldParams params{{value_x, sat_add(top, ch / 3), d * cw, ch},
                                     static_cast<std::uint16_t>(std::min<std::uint32_t>(c, 65'535)),
                                     field.value, field.input, field.masked, selected};
        draw_text_field_row(palette, row_at(rows, r), marks, handles, *shaper,
                            {grid.x, grid.y, cw, ch}, params);
        push_plain(shapes, marks);
        push_plain(shapes, handles);
        // The same box also goes into fields below. Being in this list is what makes hit_test
        // report a TextInput and control_extent narrow the width.
        out.text_inputs.push_back({box, id});
        break;
      }
      case FormFieldView::Kind::PlainValue: break;
    }
    out.fields.push_back({box, id});
  }
}

}  // namespace vexa::render
