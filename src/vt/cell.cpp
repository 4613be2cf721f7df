// cell: the rows that readers of the screen and the scrollback get.
#include "vt/cell.h"

#include "vt/detail/grid.h"

namespace vexa::vt {

const std::u32string* LineCells::tail(std::uint16_t x) const {
  for (const auto& t : tails) {
    if (t.first == x) return &t.second;
  }
  return nullptr;
}

std::string LineCells::text() const {
  return cells_text(cells.data(), cells.size(), [&](std::uint16_t x) {
    const std::u32string* t = tail(x);
    return t ? std::u32string_view(*t) : std::u32string_view();
  });
}

void LineCells::clear() {
  cells.clear();
  styles.assign(1, Style{});
  tails.clear();
  wrapped = false;
  prompt = PromptMark::none;
}

}  // namespace vexa::vt
