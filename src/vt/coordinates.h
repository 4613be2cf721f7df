// coordinates: the engine's grid coordinates. Row, Col, RowCount and ColCount are base's
// strong types; a TextPoint is a cell counted from the top of the scrollback (the
// scrollback's rows, then the active page's).
#pragma once

#include <compare>

#include "base/grid_coordinates.h"

namespace vexa::vt {

using base::Col;
using base::ColCount;
using base::Row;
using base::RowCount;

struct TextPoint {
  Row row;
  Col col;
  friend auto operator<=>(const TextPoint&, const TextPoint&) = default;
};

}  // namespace vexa::vt
