// The docks' tab strips: their layouts, drawing, wheel scrolling and parts' actions.
#include "app/dock/dock_chrome.h"

#include <algorithm>
#include <cmath>

#include "app/dock/dock_tabs.h"
#include "app/model/app_command.h"
#include "app/model/docks_area.h"
#include "app/model/session_attention.h"
#include "render/hit_rects.h"
#include "render/pixel_math.h"
#include "render/tab_bar_layout.h"

namespace vexa::app {
namespace {

// The busy sweep crosses a tab in this long.
constexpr std::uint64_t kSweepMillis = 1200;
// Two caption presses count as a double click only when strictly less than this apart; at exactly
// 500 ms the second one starts a new move instead.
constexpr base::Duration kCaptionDoubleClick = base::Duration::from_millis(500);

}  // namespace

// Scrolls a strip to its active tab only when the dock is new here or its active tab changed. The
// early return matters because layout() runs on each draw: without it, the active tab would be
// pulled back into view and undo a wheel scroll.
void DockChrome::remember_selection(std::uint64_t dock_id, std::size_t active,
                                    const render::TabBarLayout& layout) {
  const auto [at, added] = selection_.try_emplace(dock_id, active);
  if (!added && at->second == active) return;
  at->second = active;
  render::TabBarState& state = strip_state(dock_id);
  // Only the stored offset changes; the layout passed in was measured with the old one, so the
  // caller has to lay out again.
  state.scroll_offset = render::scroll_to_show(layout, active, state.scroll_offset);
}

// Fills the leaf's strip state first and measures from it, so the flags set here must be in place
// before lay_out() runs. The state is kept per dock id and outlives the call, which is how the
// scroll offset carries from one draw to the next.
render::TabBarLayout DockChrome::layout(const DockLeaf& leaf, const render::PixelRect& rect) {
  const render::PixelRect content = docks_area(context_);
  const StartupFlags flags = context_.platform().startup_flags();
  render::TabBarState& state = strip_state(leaf.id);
  const bool top = flags.own_frame && rect.y == content.y;
  state.caption = top;
  state.home_label = rect.y == content.y && rect.x == content.x;
  fill_sessions_button(state);
  // Only the strip touching both the top and the right edge carries the window buttons. With two
  // docks side by side in a 1000 pixel area, at x 0 and x 500 and each 500 wide, the second ends
  // at 1000 and gets them.
  state.window_buttons =
      top && render::sat_add(rect.x, rect.width) == render::sat_add(content.x, content.width);
  const double scale = context_.window().scale_factor();
  const render::CellMetrics& cell = fonts_.interface_cell;
  // Captures the state by reference, so a second call measures with the offset remember_selection
  // has just written.
  auto lay_out = [&] {
    return render::tab_bar_layout(shown_tab_count(leaf), rect, scale, cell.width, cell.height,
                                  state, flags.desktop);
  };
  render::TabBarLayout out = lay_out();
  const std::uint16_t before = state.scroll_offset;
  remember_selection(leaf.id, leaf.active, out);
  // The second pass is needed only when showing a new active tab moved the offset; otherwise the
  // first result still holds.
  return state.scroll_offset == before ? out : lay_out();
}

// Counts are cleared before the early return, so a strip that loses the button, say after a split
// moves its dock away from the corner, does not keep old numbers.
void DockChrome::fill_sessions_button(render::TabBarState& state) const {
  const DockNode& root = context_.window_state().dock_root;
  // Without the pinned view, a single session leaves the button out; two or more bring it in, and
  // only in the top left strip.
  state.sessions_button = state.home_label && (pinned_.on() || count_sessions(root) >= 2);
  state.waiting_count = 0;
  state.pinned_counts.reset();
  if (!state.sessions_button) return;
  state.waiting_count = waiting_session_count(root, context_.window_state().active_session().id);
  state.pinned_counts = pinned_.counts();
}

// Rebuilds layouts_ from the current dock layout. Hit tests and wheel scrolling work from that
// list, so they see the strips as of the last draw; with no renderer the list stays empty and they
// find nothing.
bool DockChrome::draw(base::Instant now) {
  layouts_.clear();
  render::Renderer* renderer = context_.renderer();
  if (renderer == nullptr) return false;
  const WindowState& window_state = context_.window_state();
  const float font_px = fonts_.interface_px;
  const render::CellMetrics& cell = fonts_.interface_cell;
  std::vector<std::uint64_t> ids;
  const auto elapsed = (now - base::Instant{}).as_millis();
  // The remainder is taken in integers before the conversion, so the fraction stays exact enough
  // however long the clock has run. At 3000 ms it is 600 / 1200 = 0.5, the same for each strip of
  // this draw.
  const float sweep = static_cast<float>(elapsed % kSweepMillis) / static_cast<float>(kSweepMillis);
  for (const DockLayoutEntry& entry : window_state.dock_layout) {
    const DockLeaf* leaf = leaf_at_path(window_state.dock_root, entry.path);
    if (leaf == nullptr) continue;
    render::TabBarLayout strip = layout(*leaf, entry.rect);
    const LeafTabs tabs(*leaf);
    renderer->render_chrome_view(leaf->id, tabs,
                                 {strip, cell, font_px, context_.window().scale_factor(), sweep});
    // The layout is moved away here, so the renderer call has to come first.
    layouts_.push_back({entry.path, std::move(strip)});
    ids.push_back(leaf->id);
  }
  renderer->sync_chrome_views(ids);
  // State goes with its dock: an id that was not drawn this time loses its scroll offset.
  std::erase_if(strips_, [&](const auto& e) {
    return std::find(ids.begin(), ids.end(), e.first) == ids.end();
  });
  // Dropped together with the strip state, so an id that comes back counts as new and scrolls to
  // its active tab again.
  std::erase_if(selection_, [&](const auto& e) {
    return std::find(ids.begin(), ids.end(), e.first) == ids.end();
  });
  return renderer->chrome_animating();
}

// The index must lie within layouts_. The path stored at the last draw is looked up again in the
// present tree and dock layout, since either may have changed. The leaf pointer is borrowed from
// the tree and must not be kept across a change to it.
std::optional<DockChrome::StripDock> DockChrome::strip_dock(std::size_t strip) const {
  const DockPath& path = layouts_[strip].first;
  const WindowState& window_state = context_.window_state();
  const DockLeaf* leaf = leaf_at_path(window_state.dock_root, path);
  const auto entry = std::find_if(window_state.dock_layout.begin(), window_state.dock_layout.end(),
                                  [&](const DockLayoutEntry& e) { return e.path == path; });
  if (leaf == nullptr || entry == window_state.dock_layout.end()) return std::nullopt;
  return StripDock{leaf, entry->rect};
}

// Replaces the drawn layout in place, so hit tests match the new offset before the next draw. The
// offset is taken as given; scroll() clamps it beforehand.
void DockChrome::set_offset(std::size_t strip, const StripDock& dock, std::uint16_t offset) {
  strip_state(dock.leaf->id).scroll_offset = offset;
  layouts_[strip].second = layout(*dock.leaf, dock.rect);
}

bool DockChrome::scroll_strip(std::size_t strip, std::uint16_t offset) {
  const std::optional<StripDock> dock = strip_dock(strip);
  if (!dock) return false;
  set_offset(strip, *dock, offset);
  return true;
}

// None means the wheel was not the strip's to handle, so the caller may pass it on; false means
// the strip's dock is gone; true means it was handled, even when the strip was already at its end.
std::optional<bool> DockChrome::scroll(const WindowEvent::Wheel& wheel) {
  const double x = context_.window_state().last_cursor_x;
  const double y = context_.window_state().last_cursor_y;
  for (std::size_t strip = 0; strip < layouts_.size(); ++strip) {
    const render::TabBarLayout& layout = layouts_[strip].second;
    if (!render::rect_contains(layout.rect, x, y)) continue;
    if (layout.max_scroll == 0) return std::nullopt;
    const std::optional<StripDock> dock = strip_dock(strip);
    if (!dock) return false;
    // Away from the user and to the left both go toward the strip's start.
    const double toward_start = static_cast<double>(wheel.dy) + static_cast<double>(wheel.dx);
    double columns = 0.0;
    if (wheel.unit == WheelUnit::Pixels) {
      // Pixels add up until they make a whole column. With 8 pixel cells, a movement of -5 leaves
      // -0.625 and scrolls nothing; a second -5 makes -1.25, which scrolls one column toward the
      // end and keeps -0.25.
      wheel_rest_ += toward_start / std::max(layout.cell_width, 1u);
      columns = std::trunc(wheel_rest_);
      wheel_rest_ -= columns;
    } else {
      wheel_rest_ = 0.0;
      // A notch steps by the first visible tab's width, and by at least 1 so that it still moves a
      // strip with no visible tab.
      const std::uint16_t tab =
          layout.visible.empty() ? 1 : std::max<std::uint16_t>(layout.visible.front().width, 1);
      columns = std::round(toward_start) * tab;
    }
    // Worked out in doubles because the offset is unsigned: scrolling back past the start gives a
    // negative number here that clamps to 0 instead of wrapping.
    const double next = std::clamp(static_cast<double>(layout.scroll) - columns, 0.0,
                                   static_cast<double>(layout.max_scroll));
    if (next == layout.scroll) return true;
    set_offset(strip, *dock, static_cast<std::uint16_t>(next));
    context_.redraw(Redraw::now());
    return true;
  }
  return std::nullopt;
}

std::optional<std::pair<DockPath, render::ChromeHit>> DockChrome::hit_at(double x, double y) const {
  for (const auto& [path, layout] : layouts_) {
    if (const auto hit = render::hit_test_tab_strip(layout, x, y)) return std::pair{path, *hit};
  }
  return std::nullopt;
}

std::optional<render::PixelRect> DockChrome::app_menu_button(const DockPath& path) const {
  for (const auto& [at, layout] : layouts_) {
    if (at == path) return layout.home;
  }
  return std::nullopt;
}

// The index is the tab's position in the dock at the path, and only the tab parts use it. Window
// actions run directly on the window, while the rest goes through the context, the pins or the
// commands.
bool DockChrome::activate(render::ChromeButton kind, DockPath path, std::uint64_t index) {
  using render::ChromeButton;
  const WindowState& window_state = context_.window_state();
  WindowHandle& window = context_.window();
  switch (kind) {
    case ChromeButton::Tab:
      return context_.focus_session(path, index);
    case ChromeButton::TabClose:
      return commands_.send(AppCommand::ConfirmCloseTab{std::move(path), index});
    case ChromeButton::NewTab:
      // The TabNew command carries no dock, so the pressed strip's dock is focused first. Its own
      // active index is passed, which leaves its selection as it was.
      if (path != window_state.focused_path) {
        const DockLeaf* leaf = leaf_at_path(window_state.dock_root, path);
        if (leaf != nullptr) context_.focus_session(path, leaf->active);
      }
      return commands_.send(AppCommand::RunCommand{CommandId::TabNew});
    case ChromeButton::DockBar:
      if (const DockLeaf* leaf = leaf_at_path(window_state.dock_root, path)) {
        context_.focus_session(path, leaf->active);
      }
      return true;
    case ChromeButton::Caption: {
      const base::Instant now = base::clock_now(context_.clock());
      // Resetting after a double click keeps a third quick press from toggling back: presses at 0,
      // 300 and 400 ms toggle once, and the third begins a new move.
      if (last_caption_click_ && now - *last_caption_click_ < kCaptionDoubleClick) {
        last_caption_click_.reset();
        window.set_maximized(!window.is_maximized());
      } else {
        last_caption_click_ = now;
        window.begin_move_drag();
      }
      return true;
    }
    case ChromeButton::Minimize:
      window.set_minimized(true);
      return true;
    case ChromeButton::Maximize:
      window.set_maximized(!window.is_maximized());
      return true;
    case ChromeButton::Close:
      return commands_.send(AppCommand::Quit{});
    case ChromeButton::TabPin:
      // An index past the leaf's sessions pins nothing and reports false.
      if (const DockLeaf* leaf = leaf_at_path(window_state.dock_root, path);
          leaf != nullptr && index < leaf->sessions.size()) {
        return pinned_.toggle_pin(leaf->sessions[index].id);
      }
      return false;
    case ChromeButton::AppMenu:
      return commands_.send(AppCommand::OpenSettingsMenu{app_menu_button(path)});
    case ChromeButton::Sessions:
      return commands_.send(AppCommand::RunCommand{CommandId::SessionGoTo});
  }
  return false;
}

}  // namespace vexa::app
