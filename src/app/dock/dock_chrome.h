// The docks' tab strips: each laid-out leaf lends its tabs to the renderer's chrome view with
// the strip state kept for it, a press on a strip's part runs that part's action, and the wheel
// scrolls a strip that holds more tabs than it shows. DockChrome owns the strips' state and
// their layouts as last drawn.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "app/dock/pinned_view.h"
#include "app/model/app_commands.h"
#include "app/model/app_context.h"
#include "app/model/dock_layout.h"
#include "app/model/font_sizes.h"
#include "app/model/window_event.h"
#include "base/clock.h"
#include "render/tab_bar_layout.h"

namespace vexa::app {

class DockChrome {
 public:
  using Layouts = std::vector<std::pair<DockPath, render::TabBarLayout>>;

  // The sessions button counts the pinned sessions while the pinned view is on; its pins are
  // the strips' pin buttons. What reaches across the App (closing, a new tab, quitting, the
  // application menu, the sessions list) goes up through the commands.
  DockChrome(AppContext& context, AppCommands& commands, const FontSizes& fonts, PinnedView& pinned)
      : context_(context), commands_(commands), fonts_(fonts), pinned_(pinned) {}

  // The strips as last drawn, in dock layout order.
  const Layouts& layouts() const { return layouts_; }
  // Draws the strip of every laid-out leaf and keeps their layouts; true while one animates.
  bool draw(base::Instant now);
  // The leaf's strip laid out in the rectangle; a new active tab scrolls its strip to show it.
  render::TabBarLayout layout(const DockLeaf& leaf, const render::PixelRect& rect);
  // Scrolls one of the drawn strips to the offset and lays it out again; false when its dock
  // is gone.
  bool scroll_strip(std::size_t strip, std::uint16_t offset);
  // The wheel over a strip that holds more tabs than it shows scrolls it: a notch by one tab, a
  // touchpad by its distance; none over anything else.
  std::optional<bool> scroll(const WindowEvent::Wheel& wheel);
  // The strip part under a point, with the dock it belongs to.
  std::optional<std::pair<DockPath, render::ChromeHit>> hit_at(double x, double y) const;
  // Runs the action of a pressed part; true when something was done.
  bool activate(render::ChromeButton kind, DockPath path, std::uint64_t index);

 private:
  render::TabBarState& strip_state(std::uint64_t dock_id) { return strips_[dock_id]; }
  void remember_selection(std::uint64_t dock_id, std::size_t active,
                          const render::TabBarLayout& layout);
  void fill_sessions_button(render::TabBarState& state) const;
  std::optional<render::PixelRect> app_menu_button(const DockPath& path) const;
  // A drawn strip's leaf and the rectangle its dock is laid out in; none when it is gone.
  struct StripDock {
    const DockLeaf* leaf = nullptr;
    render::PixelRect rect;
  };
  std::optional<StripDock> strip_dock(std::size_t strip) const;
  void set_offset(std::size_t strip, const StripDock& dock, std::uint16_t offset);

  AppContext& context_;
  AppCommands& commands_;
  // The interface text size and cell.
  const FontSizes& fonts_;
  PinnedView& pinned_;
  // State per dock id and the last active tab each strip showed.
  std::map<std::uint64_t, render::TabBarState> strips_;
  std::map<std::uint64_t, std::size_t> selection_;
  Layouts layouts_;
  std::optional<base::Instant> last_caption_click_;
  // The part of a column a touchpad's wheel over a strip has moved it and not yet scrolled.
  double wheel_rest_ = 0.0;
};

}  // namespace vexa::app
