/*
 * Turns a dock rectangle, a cell size and the bar's state into a TabBarLayout, working from the
 * band and the column count through the caption, header and tab parts to the new-tab button. Each
 * part takes its columns from what the earlier ones left, so the order of the steps decides what
 * gives way on a narrow bar. Scrolling and hit testing read the finished layout and measure
 * nothing again. Nothing is remembered between calls: the wanted scroll offset comes in with the
 * state and the clamped one goes out in the layout.
 */
#include "render/tab_bar_layout.h"

#include <algorithm>
#include <cmath>

#include "base/text.h"

namespace vexa::render {
namespace {

// Clamps rather than wraps: 65536 becomes 65535, where a plain cast would give 0.
std::uint16_t to_u16(std::uint64_t v) { return static_cast<std::uint16_t>(std::min<std::uint64_t>(v, 0xFFFF)); }

// The right and bottom edges are outside, so two parts that share an edge never both claim a
// point, and an empty rectangle holds none. The sums are made in double, where two 32-bit values
// cannot wrap.
bool contains(const PixelRect& r, double x, double y) {
  return x >= r.x && y >= r.y && x < static_cast<double>(r.x) + r.width &&
         y < static_cast<double>(r.y) + r.height;
}

// The tab widths: wanted widths, squeezed into the area when they do not fit.
std::vector<std::uint16_t> tab_widths(std::uint64_t count, std::uint16_t area, bool desktop) {
  const std::uint16_t wanted = desktop ? 36 : 30;
  std::vector<std::uint16_t> widths(count, wanted);
  if (count == 0 || std::uint64_t{wanted} * count <= area) return widths;
  // The return above has ruled out a count of zero, which this division needs.
  const std::uint64_t share = area / count;
  const std::uint16_t cap = to_u16(std::max<std::uint64_t>(share, desktop ? 12 : 14));
  for (std::uint16_t& w : widths) w = std::max<std::uint16_t>(std::min(w, cap), 1);
  const std::uint64_t sum = std::uint64_t{cap} * count;
  // Columns lost to rounding go one each to the first tabs: 7 desktop tabs in 100 columns get 14
  // each, and the 2 left over make the first two 15. When the minimum raises the cap above the
  // share, the sum exceeds the area and nothing is left over.
  const std::uint64_t leftover = sum < area ? area - sum : 0;
  for (std::uint64_t i = 0; i < std::min(leftover, count); ++i) ++widths[i];
  return widths;
}

}  // namespace

std::optional<std::string> count_badge_text(std::uint64_t waiting) {
  if (waiting == 0) return std::nullopt;
  if (waiting > 9) return base::text_string(base::TextId::CountOverNine);
  return std::to_string(waiting);
}

std::string pinned_count_text(const TabBarState& state) {
  if (!state.pinned_counts) return {};
  return base::text_format(base::TextId::PinnedOfTotal,
                           {{"pinned", std::to_string(state.pinned_counts->first)},
                            {"total", std::to_string(state.pinned_counts->second)}});
}

std::uint32_t tab_band_height(const PixelRect& rect, double scale) {
  if (rect.height < 2) return 0;
  const std::uint32_t wanted = std::max(round_to_u32(32.0 * std::max(scale, 1.0)), 1u);
  return std::min(rect.height - 1, wanted);
}

std::uint32_t tab_bar_margin(double scale, bool desktop) {
  return round_to_u32(std::max(scale, 1.0) * (desktop ? 10.0 : 5.0));
}

TabBarLayout tab_bar_layout(std::uint64_t tab_count, const PixelRect& rect, double scale,
                            std::uint32_t cell_width, std::uint32_t cell_height,
                            const TabBarState& state, bool desktop) {
  scale = std::max(scale, 1.0);
  TabBarLayout out;
  out.band = tab_band_height(rect, scale);
  out.rect = {rect.x, rect.y, rect.width, out.band};
  // A zero cell size becomes 1, because the width is a divisor below.
  out.cell_width = std::max(cell_width, 1u);
  out.cell_height = std::max(cell_height, 1u);
  out.text_top = sat_sub(out.band, out.cell_height) / 2;
  const std::uint32_t w = out.cell_width;
  // The first cell supplies part of the margin itself: 8-pixel cells and a 10-pixel margin give an
  // inset of 2, so a 400-pixel bar has 396 usable pixels and 49 whole columns.
  out.inset = sat_sub(tab_bar_margin(scale, desktop), w);
  const std::uint32_t usable = sat_sub(rect.width, 2 * out.inset);
  out.columns = to_u16(std::max(usable / w, 1u));
  out.caption = state.caption;

  const std::uint32_t right = sat_add(rect.x, rect.width);
  if (state.window_buttons) {
    const std::uint32_t c = round_to_u32(46.0 * scale);
    // Rounds up to whole columns: three 46-pixel buttons are 138 pixels, or 14 columns of 10. The
    // cap at the bar's columns keeps the subtraction for the remaining columns from going below
    // zero.
    out.reserved = to_u16(std::min<std::uint64_t>((3ull * c + w - 1) / w, out.columns));
    for (std::size_t i = 0; i < kCaptionButtons; ++i) {
      const std::uint32_t x = sat_sub(right, c * static_cast<std::uint32_t>(kCaptionButtons - i));
      if (x >= rect.x) out.captions[i] = PixelRect{x, rect.y, c, out.band};
    }
  }
  const std::uint16_t remaining = out.columns - out.reserved;
  const std::uint32_t left = sat_add(rect.x, out.inset);
  if (state.home_label) {
    out.home_text = out.columns >= kHomeLabelMinColumns ? kHomeLabel : kHomeLabel.substr(0, 1);
    const std::size_t wanted = std::max<std::size_t>(out.home_text.size() + 2, 5);
    out.home_columns = to_u16(std::min<std::size_t>(wanted, remaining));
    if (out.home_columns > 0) out.home = PixelRect{left, rect.y, out.home_columns * w, out.band};
    out.header = out.home_columns;
  }
  if (state.sessions_button) {
    out.sessions_text = pinned_count_text(state);
    // The count starts four columns in and one column follows it, so "2/15" takes 4 + 4 + 1 = 9
    // columns.
    const std::size_t wanted = out.sessions_text.empty() ? 4 : out.sessions_text.size() + 5;
    const std::uint16_t columns = to_u16(std::min<std::size_t>(wanted, remaining - out.header));
    if (columns > 0) {
      out.sessions_column = out.header;
      out.sessions = PixelRect{sat_add(left, out.header * w), rect.y, columns * w, out.band};
      out.badge_text = count_badge_text(state.waiting_count);
      out.header = to_u16(out.header + columns);
    }
  }
  const std::uint16_t after_header = remaining - out.header;
  // With exactly three columns left the tab area is 0, yet the new-tab button below still fits.
  out.tab_area = after_header > kNewTabColumns ? after_header - kNewTabColumns : 0;

  const std::vector<std::uint16_t> widths = tab_widths(tab_count, out.tab_area, desktop);
  std::uint16_t start = 0;
  for (std::uint64_t slot = 0; slot < tab_count; ++slot) {
    // Every tab is listed here at its unscrolled start, including those scrolled out of sight;
    // only the tabs that show reach out.tabs.
    out.visible.push_back({slot, start, widths[slot]});
    start = add_columns(start, widths[slot]);
  }
  const std::uint16_t total = start;
  out.max_scroll = total > out.tab_area ? total - out.tab_area : 0;
  out.scroll = std::min(out.max_scroll, state.scroll_offset);
  const std::uint32_t window_end = std::uint32_t{out.scroll} + out.tab_area;

  for (const TabBarEntry& e : out.visible) {
    // Cuts the tab to the scroll window: at scroll 92, a tab over columns 84 to 96 keeps 92 to 96,
    // so it is drawn 4 columns wide right after the header and gets no close button.
    const std::uint32_t a = std::max<std::uint32_t>(e.start, out.scroll);
    const std::uint32_t b = std::min<std::uint32_t>(std::uint32_t{e.start} + e.width, window_end);
    if (a >= b) continue;
    TabBarTab tab;
    tab.slot = e.slot;
    tab.column = to_u16(out.header + (a - out.scroll));
    tab.visible_columns = to_u16(b - a);
    tab.fully_visible = tab.visible_columns == e.width;
    const std::uint32_t x = sat_add(left, tab.column * w);
    std::uint32_t width = std::min(sat_sub(usable, tab.column * w), tab.visible_columns * w);
    if (sat_add(x, width) < right && right - sat_add(x, width) < w) width = right - x;
    tab.rect = {x, rect.y, width, out.band};
    if (desktop && tab.fully_visible && tab.visible_columns >= 5) {
      const std::uint32_t bx = sat_add(left, (tab.column + tab.visible_columns - 2u) * w);
      tab.close = PixelRect{bx, rect.y, std::min(sat_sub(sat_add(x, width), bx), 2 * w), out.band};
    }
    out.tabs.push_back(tab);
  }

  if (after_header >= kNewTabColumns) {
    // The button follows the last tab, or stays at the end of the tab area when the tabs run past
    // it.
    const std::uint32_t col =
        out.header + std::min<std::uint32_t>(total - out.scroll, out.tab_area);
    out.new_tab = PixelRect{sat_add(left, col * w), rect.y, kNewTabColumns * w, out.band};
  }
  return out;
}

std::uint16_t scroll_to_show(const TabBarLayout& layout, std::uint64_t slot,
                             std::uint16_t current) {
  // Works on unscrolled starts, so the scroll already in the layout has no influence. A slot that
  // is not listed returns the current offset, merely clamped.
  std::uint32_t offset = std::min(current, layout.max_scroll);
  for (const TabBarEntry& e : layout.visible) {
    if (e.slot != slot) continue;
    const std::uint32_t end = std::uint32_t{e.start} + e.width;
    if (end > offset + layout.tab_area) offset = end - layout.tab_area;
    // Tested after the end, so that the start wins when the tab is wider than the area.
    if (e.start < offset) offset = e.start;
  }
  return to_u16(std::min<std::uint32_t>(offset, layout.max_scroll));
}

// The first match wins, so caption buttons, placed in pixels from the right edge, go before the
// parts placed in columns from the left.
std::optional<ChromeHit> hit_test_tab_strip(const TabBarLayout& layout, double x, double y) {
  if (!contains(layout.rect, x, y)) return std::nullopt;
  constexpr ChromeButton kCaptionKinds[kCaptionButtons] = {
      ChromeButton::Minimize, ChromeButton::Maximize, ChromeButton::Close};
  for (std::size_t i = 0; i < kCaptionButtons; ++i) {
    if (layout.captions[i] && contains(*layout.captions[i], x, y)) return ChromeHit{kCaptionKinds[i], 0};
  }
  if (layout.home && contains(*layout.home, x, y)) return ChromeHit{ChromeButton::AppMenu, 0};
  if (layout.sessions && contains(*layout.sessions, x, y)) return ChromeHit{ChromeButton::Sessions, 0};
  for (const TabBarTab& tab : layout.tabs) {
    if (!contains(tab.rect, x, y)) continue;
    // The close button lies inside its tab's rectangle and has to be asked first.
    if (tab.close && contains(*tab.close, x, y)) return ChromeHit{ChromeButton::TabClose, tab.slot};
    return ChromeHit{ChromeButton::Tab, tab.slot};
  }
  if (layout.new_tab && contains(*layout.new_tab, x, y)) return ChromeHit{ChromeButton::NewTab, 0};
  return ChromeHit{layout.caption ? ChromeButton::Caption : ChromeButton::DockBar, 0};
}

}  // namespace vexa::render
