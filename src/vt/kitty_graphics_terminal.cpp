// kitty_graphics_terminal: the APC hand-off, cursor movement after placements, screen
// events, and the viewport scan for Unicode placeholders.
#include "vt/kitty_graphics_terminal.h"

#include <algorithm>

#include "vt/detail/kitty_graphics_placeholder.h"
#include "vt/detail/terminal_parts.h"

namespace vexa::vt {

namespace {

// An image or placement id carried in a colour: a palette index, or 24 bits of RGB.
std::uint32_t color_id(const Color& c) {
  // A palette index is held in r, so palette colour 42 and RGB (0, 0, 42) both mean id 42. Any
  // other kind carries no id and counts as 0.
  switch (c.kind) {
    case Color::Kind::palette: return c.r;
    case Color::Kind::rgb: return std::uint32_t{c.r} << 16 | std::uint32_t{c.g} << 8 | c.b;
    default: return 0;
  }
}

}  // namespace

// The handler and the listener both keep a pointer to this object, so it must stay at its address
// while registered, and the terminal must outlive it.
TerminalGraphics::TerminalGraphics(Terminal& terminal, KittyGraphicsLimits limits,
                                   ScreenListener* next)
    : ScreenListener(next), terminal_(terminal), store_(limits) {
  follow_placements();
  terminal_.set_apc_handler([this](std::string_view body) { handle(body); });
  detail::screen_of(terminal_).set_listener(this);
}

TerminalGraphics::~TerminalGraphics() {
  terminal_.set_apc_handler(nullptr);
  detail::screen_of(terminal_).set_listener(nullptr);
}

// The store gets a snapshot of the screen and only reports what should follow; the reply and the
// cursor movement are carried out here.
void TerminalGraphics::handle(std::string_view body) {
  if (body.empty() || body[0] != 'G') return;
  Screen& screen = detail::screen_of(terminal_);
  KittyScreen s;
  s.cols = screen.cols();
  s.rows = screen.rows();
  // The cell size can be zero, as after a resize that passes 0, so the store is given at least 1.
  s.cell_width = std::max<std::uint32_t>(terminal_.cell_width_px(), 1);
  s.cell_height = std::max<std::uint32_t>(terminal_.cell_height_px(), 1);
  s.cursor_col = screen.cursor().x;
  s.cursor_row = screen.cursor().y;
  s.alternate = screen.alternate_active();
  KittyOutcome out = store_.handle(body, s);
  // Comes before the cursor moves: the index calls below can scroll, and that scroll has to reach
  // the placement just made.
  follow_placements();
  if (!out.reply.empty()) terminal_.reply(out.reply);
  if (out.cursor_right != 0) screen.cursor_forward(out.cursor_right);
  // Down as line feeds do, so that an image at the bottom scrolls up with the text; more
  // than a screen of them would only scroll blank lines.
  std::uint32_t down = std::min<std::uint32_t>(out.cursor_down, screen.rows());
  // A cursor_down of 1000 on a 24-row screen makes 24 steps.
  for (std::uint32_t i = 0; i < down; ++i) screen.index();
}

// Scrolls and dropped history lines come here while lines are followed, by this store or the
// next listener: with no placement the store has nothing to move or trim and is not asked.
void TerminalGraphics::rows_scrolled(bool alternate, Row top, Row bottom, std::int32_t n) {
  if (!store_.placements().empty()) {
    store_.scroll(alternate, top.value, bottom.value, n, terminal_.rows().value);
    follow_placements();
  }
  if (next()) next()->rows_scrolled(alternate, top, bottom, n);
}

// As in the other events, the store is updated first and the next listener is told last, whatever
// the store did.
void TerminalGraphics::page_cleared(bool alternate) {
  store_.clear_screen(alternate, terminal_.rows().value);
  follow_placements();
  if (next()) next()->page_cleared(alternate);
}

void TerminalGraphics::history_dropped(RowCount lines) {
  if (!store_.placements().empty()) {
    // The store is told how much history is left, not how much went; the line count is only passed
    // on.
    store_.trim_history(detail::screen_of(terminal_).scrollback().size());
    follow_placements();
  }
  if (next()) next()->history_dropped(lines);
}

void TerminalGraphics::screen_reset() {
  store_.reset();
  follow_placements();
  if (next()) next()->screen_reset();
}

void TerminalGraphics::reflowed(const ReflowMap& map) {
  store_.reflow(map);
  follow_placements();
  if (next()) next()->reflowed(map);
}

// Takes the ordinary placements from the store, then adds those that placeholder cells in the
// visible text stand for, and orders both by z.
std::vector<KittyPlacementView> TerminalGraphics::compute_views() const {
  const Screen& screen = detail::screen_of(terminal_);
  bool alternate = screen.alternate_active();
  // Rows count from the top of the live page, so a viewport scrolled back by 5 lines starts at -5.
  // The cast comes before the minus sign to keep the result signed.
  auto top = -static_cast<std::int64_t>(screen.viewport_offset());
  std::uint32_t cw = std::max<std::uint32_t>(terminal_.cell_width_px(), 1);
  std::uint32_t ch = std::max<std::uint32_t>(terminal_.cell_height_px(), 1);
  std::vector<KittyPlacementView> views = store_.views(alternate, top, screen.rows(), cw, ch);
  // Spares reading every visible cell when no placeholder could resolve to an image.
  if (!store_.has_virtual_placements()) return views;

  std::vector<PlaceholderCell> cells;
  LineCells line;
  std::size_t first = screen.viewport_top();
  for (std::uint16_t y = 0; y < screen.rows(); ++y) {
    // Reading takes a row number from viewport_top, whereas the cell records y, its row within the
    // viewport. Going by rows and then columns yields the order placeholder_views depends on.
    screen.read_row(first + y, line);
    for (std::size_t x = 0; x < line.cells.size(); ++x) {
      const Cell& c = line.cells[x];
      if (c.cp() != kitty_placeholder) continue;
      const Style& style = line.style(c);
      PlaceholderCell p;
      p.row = y;
      p.col = static_cast<std::uint32_t>(x);
      // The foreground names the image and the underline colour the placement. These are the low
      // 24 bits at most; a third mark adds the top byte.
      p.image_id = color_id(style.fg);
      p.placement_id = color_id(style.underline_color);
      if (c.has(Cell::grapheme)) {
        if (const std::u32string* tail = line.tail(static_cast<std::uint16_t>(x))) {
          // Marks count by position: U+0305 then U+030D set row 0 and column 1 and leave the id
          // byte open.
          std::optional<std::uint32_t>* slots[] = {&p.mark_row, &p.mark_col, &p.mark_id_byte};
          for (std::size_t i = 0; i < tail->size() && i < 3; ++i) {
            auto v = placeholder_mark_value((*tail)[i]);
            // Stopping at the first unknown mark means a column is never set without a row, nor an
            // id byte without both.
            if (!v) break;
            *slots[i] = v;
          }
        }
      }
      cells.push_back(p);
    }
  }
  std::vector<KittyPlacementView> placeholders = placeholder_views(store_, cells, cw, ch);
  views.insert(views.end(), placeholders.begin(), placeholders.end());
  // The sort must be stable: at equal z the store's placements stay ahead of the placeholders, and
  // each group keeps its order.
  std::stable_sort(views.begin(), views.end(),
                   [](const KittyPlacementView& a, const KittyPlacementView& b) { return a.z < b.z; });
  return views;
}

// Recomputes the views only when something they depend on may have changed, and raises the
// generation only when the result differs.
void TerminalGraphics::refresh() {
  const Screen& screen = detail::screen_of(terminal_);
  auto top = -static_cast<std::int64_t>(screen.viewport_offset());
  bool same_input = store_.generation() == seen_store_generation_ && top == seen_top_ &&
                    screen.alternate_active() == seen_alternate_ && screen.rows() == seen_rows_ &&
                    terminal_.cell_width_px() == seen_cell_width_ &&
                    terminal_.cell_height_px() == seen_cell_height_;
  // Placeholders are text: with virtual placements about, the viewport is read each time.
  if (same_input && !store_.has_virtual_placements() && views_generation_ != 0) return;
  seen_store_generation_ = store_.generation();
  seen_top_ = top;
  seen_alternate_ = screen.alternate_active();
  seen_rows_ = screen.rows();
  seen_cell_width_ = terminal_.cell_width_px();
  seen_cell_height_ = terminal_.cell_height_px();
  std::vector<KittyPlacementView> views = compute_views();
  // The first pass counts even when there are no views, so generation 0 means that nothing has
  // been computed yet.
  if (views != views_ || views_generation_ == 0) {
    views_ = std::move(views);
    ++views_generation_;
  }
}

// The reference is to the cached list, whose contents a later call here or to viewport_generation
// can replace.
const std::vector<KittyPlacementView>& TerminalGraphics::viewport_views() {
  refresh();
  return views_;
}

// Refreshes first, so an unchanged number tells the caller that the views are the same as at its
// last call.
std::uint64_t TerminalGraphics::viewport_generation() {
  refresh();
  return views_generation_;
}

}  // namespace vexa::vt
