// kitty_graphics_placeholder: the table of row and column marks, the rules for marks left
// out, and the part of the image each run of placeholder cells shows.
#include "vt/detail/kitty_graphics_placeholder.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace vexa::vt {

namespace {

// Combining marks of class 230 without decompositions, as of Unicode 6.0, in code point
// order; the n-th stands for n.
constexpr std::array<char32_t, 297> marks = {
    0x0305, 0x030D, 0x030E, 0x0310, 0x0312, 0x033D, 0x033E, 0x033F, 0x0346, 0x034A, 0x034B,
    0x034C, 0x0350, 0x0351, 0x0352, 0x0357, 0x035B, 0x0363, 0x0364, 0x0365, 0x0366, 0x0367,
    0x0368, 0x0369, 0x036A, 0x036B, 0x036C, 0x036D, 0x036E, 0x036F, 0x0483, 0x0484, 0x0485,
    0x0486, 0x0487, 0x0592, 0x0593, 0x0594, 0x0595, 0x0597, 0x0598, 0x0599, 0x059C, 0x059D,
    0x059E, 0x059F, 0x05A0, 0x05A1, 0x05A8, 0x05A9, 0x05AB, 0x05AC, 0x05AF, 0x05C4, 0x0610,
    0x0611, 0x0612, 0x0613, 0x0614, 0x0615, 0x0616, 0x0617, 0x0657, 0x0658, 0x0659, 0x065A,
    0x065B, 0x065D, 0x065E, 0x06D6, 0x06D7, 0x06D8, 0x06D9, 0x06DA, 0x06DB, 0x06DC, 0x06DF,
    0x06E0, 0x06E1, 0x06E2, 0x06E4, 0x06E7, 0x06E8, 0x06EB, 0x06EC, 0x0730, 0x0732, 0x0733,
    0x0735, 0x0736, 0x073A, 0x073D, 0x073F, 0x0740, 0x0741, 0x0743, 0x0745, 0x0747, 0x0749,
    0x074A, 0x07EB, 0x07EC, 0x07ED, 0x07EE, 0x07EF, 0x07F0, 0x07F1, 0x07F3, 0x0816, 0x0817,
    0x0818, 0x0819, 0x081B, 0x081C, 0x081D, 0x081E, 0x081F, 0x0820, 0x0821, 0x0822, 0x0823,
    0x0825, 0x0826, 0x0827, 0x0829, 0x082A, 0x082B, 0x082C, 0x082D, 0x0951, 0x0953, 0x0954,
    0x0F82, 0x0F83, 0x0F86, 0x0F87, 0x135D, 0x135E, 0x135F, 0x17DD, 0x193A, 0x1A17, 0x1A75,
    0x1A76, 0x1A77, 0x1A78, 0x1A79, 0x1A7A, 0x1A7B, 0x1A7C, 0x1B6B, 0x1B6D, 0x1B6E, 0x1B6F,
    0x1B70, 0x1B71, 0x1B72, 0x1B73, 0x1CD0, 0x1CD1, 0x1CD2, 0x1CDA, 0x1CDB, 0x1CE0, 0x1DC0,
    0x1DC1, 0x1DC3, 0x1DC4, 0x1DC5, 0x1DC6, 0x1DC7, 0x1DC8, 0x1DC9, 0x1DCB, 0x1DCC, 0x1DD1,
    0x1DD2, 0x1DD3, 0x1DD4, 0x1DD5, 0x1DD6, 0x1DD7, 0x1DD8, 0x1DD9, 0x1DDA, 0x1DDB, 0x1DDC,
    0x1DDD, 0x1DDE, 0x1DDF, 0x1DE0, 0x1DE1, 0x1DE2, 0x1DE3, 0x1DE4, 0x1DE5, 0x1DE6, 0x1DFE,
    0x20D0, 0x20D1, 0x20D4, 0x20D5, 0x20D6, 0x20D7, 0x20DB, 0x20DC, 0x20E1, 0x20E7, 0x20E9,
    0x20F0, 0x2CEF, 0x2CF0, 0x2CF1, 0x2DE0, 0x2DE1, 0x2DE2, 0x2DE3, 0x2DE4, 0x2DE5, 0x2DE6,
    0x2DE7, 0x2DE8, 0x2DE9, 0x2DEA, 0x2DEB, 0x2DEC, 0x2DED, 0x2DEE, 0x2DEF, 0x2DF0, 0x2DF1,
    0x2DF2, 0x2DF3, 0x2DF4, 0x2DF5, 0x2DF6, 0x2DF7, 0x2DF8, 0x2DF9, 0x2DFA, 0x2DFB, 0x2DFC,
    0x2DFD, 0x2DFE, 0x2DFF, 0xA66F, 0xA67C, 0xA67D, 0xA6F0, 0xA6F1, 0xA8E0, 0xA8E1, 0xA8E2,
    0xA8E3, 0xA8E4, 0xA8E5, 0xA8E6, 0xA8E7, 0xA8E8, 0xA8E9, 0xA8EA, 0xA8EB, 0xA8EC, 0xA8ED,
    0xA8EE, 0xA8EF, 0xA8F0, 0xA8F1, 0xAAB0, 0xAAB2, 0xAAB3, 0xAAB7, 0xAAB8, 0xAABE, 0xAABF,
    0xAAC1, 0xFE20, 0xFE21, 0xFE22, 0xFE23, 0xFE24, 0xFE25, 0xFE26, 0x10A0F, 0x10A38, 0x1D185,
    0x1D186, 0x1D187, 0x1D188, 0x1D189, 0x1D1AA, 0x1D1AB, 0x1D1AC, 0x1D1AD, 0x1D242, 0x1D243,
    0x1D244,
};

// A placeholder cell once the marks left out have been filled in.
struct Resolved {
  // Row and col place the cell in the viewport, while image_row and image_col count cells inside
  // the placement's own grid, from zero.
  std::int32_t row;
  std::uint32_t col;
  // The full 32-bit id: the low 24 bits come from the cell's colour, the top byte from the third
  // mark or from the cell to the left.
  std::uint32_t image_id;
  std::uint32_t placement_id;
  std::uint32_t image_row;
  std::uint32_t image_col;
};

}  // namespace

// A binary search, so the table must stay in ascending order, and the index found is the value:
// 0x030E sits at index 2 and yields 2. The end test has to come before the dereference, for a mark
// above the last entry.
std::optional<std::uint32_t> placeholder_mark_value(char32_t mark) {
  auto it = std::lower_bound(marks.begin(), marks.end(), mark);
  if (it == marks.end() || *it != mark) return std::nullopt;
  return static_cast<std::uint32_t>(it - marks.begin());
}

// The inverse of placeholder_mark_value. Values of 297 and up give 0, which is not in the table
// and so never reads back as a mark.
char32_t placeholder_mark(std::uint32_t value) {
  return value < marks.size() ? marks[value] : 0;
}

// Works in two passes: the first gives every cell a definite image position, the second joins
// neighbouring cells into runs and cuts the image to each. Both passes compare a cell only with
// the one before it in the list, so cells must come row by row, left to right.
std::vector<KittyPlacementView> placeholder_views(const KittyGraphics& graphics,
                                                  std::span<const PlaceholderCell> cells,
                                                  std::uint32_t cw, std::uint32_t ch) {
  // A cell side of zero would divide by zero where the box size is rounded up to whole cells.
  cw = std::max<std::uint32_t>(cw, 1);
  ch = std::max<std::uint32_t>(ch, 1);
  std::vector<Resolved> resolved;
  // More than a saving: prev_r points into this vector, and a reallocation would leave it
  // dangling. One push for each cell never exceeds the reserved capacity.
  resolved.reserve(cells.size());
  const PlaceholderCell* prev = nullptr;
  const Resolved* prev_r = nullptr;
  for (const auto& c : cells) {
    // The cell to the left counts only when it is the one just before, with the same
    // colours.
    bool follows = prev != nullptr && prev->row == c.row && prev->col + 1 == c.col &&
                   prev->image_id == c.image_id && prev->placement_id == c.placement_id;
    // The zeros stand when none of the cases below applies, so a lone cell without marks shows row
    // 0, column 0 with a top byte of 0.
    std::uint32_t row = c.mark_row.value_or(0);
    std::uint32_t col = c.mark_col.value_or(0);
    std::uint32_t byte = c.mark_id_byte.value_or(0);
    if (!c.mark_row && !c.mark_col && follows) {
      row = prev_r->image_row;
      col = prev_r->image_col + 1;
      byte = prev_r->image_id >> 24;
    } else if (c.mark_row && !c.mark_col && follows && prev_r->image_row == row) {
      // With only a row mark, the column goes on from the left cell if both name the same image
      // row; otherwise it stays 0 and a new row starts.
      col = prev_r->image_col + 1;
      byte = prev_r->image_id >> 24;
    } else if (c.mark_row && c.mark_col && !c.mark_id_byte && follows &&
               prev_r->image_row == row && prev_r->image_col + 1 == col) {
      // A cell with its own row and column takes the id byte from the left only when it is exactly
      // the next image column.
      byte = prev_r->image_id >> 24;
    }
    // Colour 42 with byte 2 gives 42 + (2 << 24) = 33554474. Marks reach 296, so the mask keeps
    // the value within the top byte.
    resolved.push_back({c.row, c.col, (c.image_id & 0xFFFFFF) | (byte & 0xFF) << 24,
                        c.placement_id, row, col});
    prev = &c;
    prev_r = &resolved.back();
  }

  std::vector<KittyPlacementView> out;
  for (std::size_t i = 0; i < resolved.size();) {
    // A run: cells side by side on one row showing consecutive columns of one image row.
    std::size_t j = i + 1;
    // Image columns 0, 1, 2, 5 in four adjacent cells make a run of three and a run of one.
    while (j < resolved.size() && resolved[j].row == resolved[i].row &&
           resolved[j].col == resolved[j - 1].col + 1 &&
           resolved[j].image_id == resolved[i].image_id &&
           resolved[j].placement_id == resolved[i].placement_id &&
           resolved[j].image_row == resolved[i].image_row &&
           resolved[j].image_col == resolved[j - 1].image_col + 1) {
      ++j;
    }
    const Resolved& first = resolved[i];
    std::uint32_t run = static_cast<std::uint32_t>(j - i);
    // Moved on before the checks below, since each continue would otherwise meet the same run
    // again.
    i = j;
    const KittyPlacement* vp = graphics.virtual_placement(first.image_id, first.placement_id);
    if (vp == nullptr) continue;
    const KittyImage* img = graphics.image(first.image_id);
    // The scale below divides by both sides.
    if (img == nullptr || img->width == 0 || img->height == 0) continue;

    // The image fits the placement's cells, centred, keeping its aspect ratio.
    double box_w = double(vp->columns != 0 ? vp->columns : (img->width + cw - 1) / cw) * cw;
    // A placement without a row count takes as many rows as the image needs, rounded up: 50 pixels
    // in cells of 20 make 3 rows, a box 60 high.
    double box_h = double(vp->rows != 0 ? vp->rows : (img->height + ch - 1) / ch) * ch;
    // The smaller ratio wins, so the image touches the box in one direction and is centred in the
    // other. A 20 x 10 image in a 20 x 40 box gets scale 1, ox 0 and oy 15.
    double scale = std::min(box_w / img->width, box_h / img->height);
    double fit_w = img->width * scale;
    double fit_h = img->height * scale;
    double ox = (box_w - fit_w) / 2;
    double oy = (box_h - fit_h) / 2;
    // The run's cells within the box, cut to the fitted image.
    double x0 = std::max(double(first.image_col) * cw, ox);
    double x1 = std::min(double(first.image_col + run) * cw, ox + fit_w);
    double y0 = std::max(double(first.image_row) * ch, oy);
    // In that example row 0 spans 15 to 20 and row 1 spans 20 to 25, five pixels each.
    double y1 = std::min(double(first.image_row + 1) * ch, oy + fit_h);
    // Runs outside the box or wholly in its margin come out empty or negative here, and must not
    // reach the unsigned casts below.
    if (x1 - x0 < 0.5 || y1 - y0 < 0.5) continue;

    KittyPlacementView v;
    v.image_generation = img->generation;
    v.image_id = first.image_id;
    v.z = vp->z;
    v.col = static_cast<std::int32_t>(first.col);
    v.row = first.row;
    // Measured from the run's first cell, so it can exceed one cell when the margin is wider than
    // that.
    v.offset_x = static_cast<std::uint32_t>(std::lround(x0 - double(first.image_col) * cw));
    v.offset_y = static_cast<std::uint32_t>(std::lround(y0 - double(first.image_row) * ch));
    v.width = static_cast<std::uint32_t>(std::lround(x1 - x0));
    v.height = static_cast<std::uint32_t>(std::lround(y1 - y0));
    // Back to image pixels: take off the margin, then undo the scale. Row 1 of the example starts
    // at (20 - 15) / 1 = 5.
    auto sx0 = static_cast<std::uint32_t>(std::lround((x0 - ox) / scale));
    auto sy0 = static_cast<std::uint32_t>(std::lround((y0 - oy) / scale));
    // Rounding must not carry the right edge past the image; readers rely on source_x +
    // source_width staying within its width.
    auto sx1 = std::min(img->width, static_cast<std::uint32_t>(std::lround((x1 - ox) / scale)));
    auto sy1 = std::min(img->height, static_cast<std::uint32_t>(std::lround((y1 - oy) / scale)));
    // In a much enlarged image both edges can round to the same pixel. The test also keeps the
    // unsigned subtractions below from wrapping.
    if (sx1 <= sx0 || sy1 <= sy0) continue;
    v.source_x = sx0;
    v.source_y = sy0;
    v.source_width = sx1 - sx0;
    v.source_height = sy1 - sy0;
    v.layer = kitty_layer(vp->z);
    out.push_back(v);
  }
  return out;
}

}  // namespace vexa::vt
