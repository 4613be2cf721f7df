// The tab bar of a dock: one row of chrome cells in a band along the dock's top edge, holding, in
// the dock at the window's top-left corner, the application menu button labelled with the
// program's name, then the tabs, the new-tab button after them and, in the dock at the window's
// top-right corner, the window's three caption buttons. Ordinary tabs want a fixed width; when they do not fit they
// are squeezed down to a minimum and then scrolled. The hit test names the chrome part under a
// point.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "render/chrome_text.h"
#include "render/pixel_math.h"

namespace vexa::render {

// The kinds of the chrome's clickable parts, in this order.
enum class ChromeButton : std::uint8_t {
  Tab = 0,
  TabClose = 1,
  TabPin = 2,
  NewTab = 3,
  AppMenu = 4,
  Sessions = 5,
  DockBar = 6,
  Caption = 7,
  Minimize = 8,
  Maximize = 9,
  Close = 10,
};

// What the application keeps per dock for its bar.
struct TabBarState {
  std::uint16_t scroll_offset = 0;  // columns
  bool window_buttons = false;      // the bar carries the caption buttons
  bool caption = false;             // the bar's empty part moves the window
  bool home_label = false;          // the bar starts with the application menu button
  bool sessions_button = false;     // the sessions button follows it
  std::uint64_t waiting_count = 0;  // sessions that wait for the user, the button's badge
  // (pinned, total) while the pinned-only view is on, the button's label.
  std::optional<std::pair<std::uint64_t, std::uint64_t>> pinned_counts;
  friend bool operator==(const TabBarState&, const TabBarState&) = default;
};

struct TabBarTab {
  std::uint64_t slot = 0;
  PixelRect rect;
  std::optional<PixelRect> close;  // the close button over the tab's last two columns
  std::uint16_t column = 0;        // the tab's first column on the bar
  std::uint16_t visible_columns = 0;
  bool fully_visible = false;
  friend bool operator==(const TabBarTab&, const TabBarTab&) = default;
};

struct TabBarEntry {
  std::uint64_t slot = 0;
  std::uint16_t start = 0;  // before scrolling
  std::uint16_t width = 0;
  friend bool operator==(const TabBarEntry&, const TabBarEntry&) = default;
};

// Caption buttons from the left: minimise, maximise, close.
inline constexpr std::size_t kCaptionButtons = 3;

struct TabBarLayout {
  PixelRect rect;  // the bar: the dock's width, band high
  std::vector<TabBarTab> tabs;
  std::vector<TabBarEntry> visible;
  std::uint32_t band = 0;
  std::uint32_t text_top = 0;  // the cell row's offset below the band's top
  std::uint32_t inset = 0;     // the cell row's offset from the bar's left edge
  std::uint32_t cell_width = 1;
  std::uint32_t cell_height = 1;
  std::uint16_t columns = 0;
  std::uint16_t reserved = 0;  // columns kept for the caption buttons
  std::uint16_t header = 0;    // columns of the header buttons, before the tabs
  std::uint16_t home_columns = 0;
  std::optional<PixelRect> home;
  std::string_view home_text;  // the button's label
  // The sessions button after the application menu button: the waiting badge one column in,
  // the pinned count four columns in.
  std::optional<PixelRect> sessions;
  std::uint16_t sessions_column = 0;
  std::string sessions_text;
  std::optional<std::string> badge_text;
  std::uint16_t tab_area = 0;
  std::optional<PixelRect> new_tab;
  std::array<std::optional<PixelRect>, kCaptionButtons> captions;
  std::uint16_t scroll = 0;
  std::uint16_t max_scroll = 0;
  bool caption = false;
  friend bool operator==(const TabBarLayout&, const TabBarLayout&) = default;
};

// Tabs want 36 columns on the desktop layout (30 otherwise) and are squeezed to no less than
// 12 (14) before the bar scrolls; the new-tab button takes 3 columns after the tabs.
inline constexpr std::uint16_t kNewTabColumns = 3;

// The application menu button shows the program's name on a bar of at least this many columns,
// else its first letter.
inline constexpr std::string_view kHomeLabel = "vexa";
inline constexpr std::uint16_t kHomeLabelMinColumns = 72;

// The sessions button's badge: none for no waiting session, the count up to 9, then "9+".
[[nodiscard]] std::optional<std::string> count_badge_text(std::uint64_t waiting);
// "{pinned}/{total}" while the pinned-only view is on, else empty.
[[nodiscard]] std::string pinned_count_text(const TabBarState& state);

// The band of a dock rectangle: min(height - 1, max(round(32 x scale), 1)) pixels, 0 under 2
// pixels high; scales under 1 count as 1.
[[nodiscard]] std::uint32_t tab_band_height(const PixelRect& rect, double scale);

// The horizontal margin the bar's cells keep from the dock's edges.
[[nodiscard]] std::uint32_t tab_bar_margin(double scale, bool desktop);

[[nodiscard]] TabBarLayout tab_bar_layout(std::uint64_t tab_count, const PixelRect& rect,
                                          double scale, std::uint32_t cell_width,
                                          std::uint32_t cell_height, const TabBarState& state,
                                          bool desktop);

// The scroll offset, from `current`, that shows the whole of the slot's tab (as much of it as
// the tab area holds, its start first).
[[nodiscard]] std::uint16_t scroll_to_show(const TabBarLayout& layout, std::uint64_t slot,
                                           std::uint16_t current);

struct ChromeHit {
  ChromeButton kind = ChromeButton::DockBar;
  std::uint64_t index = 0;  // the tab's slot for the tab parts
  friend bool operator==(const ChromeHit&, const ChromeHit&) = default;
};

// The part of the bar under the point; none outside the bar.
[[nodiscard]] std::optional<ChromeHit> hit_test_tab_strip(const TabBarLayout& layout, double x,
                                                          double y);

}  // namespace vexa::render
