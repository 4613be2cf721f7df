// The dividers between docks: their separators, hover and resizing, and the cursor.
#include "app/dock/dock_dividers.h"

#include <algorithm>

#include "app/model/app_command.h"
#include "app/model/docks_area.h"
#include "app/model/session_ops.h"
#include "render/hit_rects.h"
#include "render/pixel_math.h"
#include "render/shape_tessellation.h"

namespace vexa::app {
namespace {

// The grab band of a divider and the least a child keeps: 4 pixels at scale 1.
std::uint32_t grab_band(double scale) {
  // The lower bound of 1 keeps a divider grabbable at tiny scales: 4.0 * 0.1 rounds to 0 and
  // becomes 1, while a scale of 1.5 gives 6.
  return std::max<std::uint32_t>(1, render::round_to_u32(4.0 * scale));
}

}  // namespace

// Clears the shared path buffer before each test so nothing of the previous search carries over;
// using that buffer is why this lookup is not const.
std::optional<SplitDividerHit> DockDividers::divider_at(float x, float y) {
  scratch_.clear();
  return layout_split(context_.window_state().dock_root, docks_area(context_),
                      grab_band(context_.window().scale_factor()), x, y, scratch_);
}

// Uses the same band as divider_at. SplitResized is sent only after the ratio in the tree has
// changed, so a pointer move that changes nothing causes no further work.
bool DockDividers::resize(const DockPath& path, float x, float y) {
  if (!set_split_ratio_at(context_.window_state().dock_root, path, docks_area(context_), x, y,
                          grab_band(context_.window().scale_factor()))) {
    return false;
  }
  commands_.send(AppCommand::SplitResized{});
  return true;
}

// Sends the whole set of separators again, with at most one highlighted. It reads hovered_ and
// gesture_ as they stand, so both must be up to date before the call.
void DockDividers::upload() {
  render::Renderer* renderer = context_.renderer();
  if (renderer == nullptr) return;
  const WindowState& window_state = context_.window_state();
  const render::PixelRect content = docks_area(context_);
  const std::uint32_t thickness =
      std::max<std::uint32_t>(1, render::round_to_u32(context_.window().scale_factor()));
  std::vector<render::SeparatorRect> separators;
  for (const render::PixelRect& r : dock_dividers(window_state.dock_root, content, thickness)) {
    separators.push_back({r.x, r.y, static_cast<float>(r.width), static_cast<float>(r.height)});
  }
  std::optional<render::SeparatorRect> highlight;
  const DockPath* lit = nullptr;
  // A drag wins over the hover, so the dragged divider stays lit even when the pointer leaves it.
  if (const auto* drag = std::get_if<DividerDrag>(&gesture_)) {
    lit = &drag->path;
  } else if (hovered_) {
    lit = &hovered_->path;
  }
  if (lit != nullptr) {
    // The highlight is twice as thick as a plain separator, 4 pixels against 2 at scale 2. A path
    // that no longer leads to a split gives no rectangle, and the separators then go up without a
    // highlight.
    if (const auto r = dock_rect_at_path(window_state.dock_root, content, *lit, 2 * thickness)) {
      highlight = render::SeparatorRect{r->x, r->y, static_cast<float>(r->width),
                                        static_cast<float>(r->height)};
    }
  }
  renderer->upload_separators(
      render::separator_vertices(context_.palette(), separators, highlight));
}

bool DockDividers::update_hover(float x, float y) {
  std::optional<SplitDividerHit> hit;
  // The first point that differs from where the drag ended lifts the suppression for good; a
  // repeated event at the same point keeps it.
  if (suppressed_at_ && *suppressed_at_ != std::pair{x, y}) suppressed_at_.reset();
  // During a gesture the hit stays empty, so a divider hovered before it began is dropped here.
  if (!suppressed_at_ && std::holds_alternative<std::monostate>(gesture_)) {
    hit = divider_at(x, y);
  }
  if (hit == hovered_) return false;
  hovered_ = std::move(hit);
  upload();
  context_.redraw(Redraw::now());
  return true;
}

void DockDividers::grab(SplitDividerHit hit, float x, float y) {
  hovered_ = std::move(hit);
  upload();
  update_cursor(x, y);
}

// The renderer and the cursor still follow a DividerDrag left in gesture_, so the gesture must be
// cleared before this call for the highlight to go out. Without a point, no new suppression is
// set.
void DockDividers::let_go(std::optional<std::pair<float, float>> at) {
  if (at) suppressed_at_ = at;
  hovered_.reset();
  upload();
  refresh_cursor();
}

// The codes returned are 0 right, 1 top, 2 top right, 3 top left, 4 bottom, 5 bottom right, 6
// bottom left and 7 left. A maximized window, or one whose frame is not its own, has no edges
// here.
std::uint8_t DockDividers::window_edge_at(float x, float y) const {
  WindowHandle& window = context_.window();
  if (!context_.platform().startup_flags().own_frame || window.is_maximized()) return kNoEdge;
  // The band is 6 pixels at scale 1. At scale 2 it is 12, so in an 800 pixel wide client area the
  // right edge starts at x 788.
  const float b = static_cast<float>(6.0 * window.scale_factor());
  const float w = static_cast<float>(context_.window_state().client_width);
  const float h = static_cast<float>(context_.window_state().client_height);
  const bool left = x < b;
  const bool right = x >= w - b;
  if (y < b) {
    // The caption buttons reach the top edge; over them the window is not resized.
    for (const auto& [path, layout] : chrome_.layouts()) {
      const auto& first = layout.captions.front();
      const auto& last = layout.captions.back();
      // Strips without caption buttons are passed over, and the top right corner still resizes
      // even where the last button covers it.
      if (!first || !last || right) continue;
      if (x >= static_cast<float>(first->x) &&
          x < static_cast<float>(render::sat_add(last->x, last->width))) {
        // A client area lower than two bands has points in both the top and the bottom band; under
        // the buttons those still count as the bottom edge.
        return y >= h - b ? (left ? 6 : 4) : kNoEdge;
      }
    }
    return left ? 3 : right ? 2 : 1;
  }
  if (y >= h - b) return left ? 6 : right ? 5 : 4;
  return left ? 7 : right ? 0 : kNoEdge;
}

// The first match decides: window edge, running drag, hovered divider, then a terminal that has
// not started. Shape 0 means none of them, and the active session's cursor applies.
void DockDividers::update_cursor(double x, double y) {
  WindowState& window_state = context_.window_state();
  std::uint8_t shape = 0;
  const std::uint8_t edge = window_edge_at(static_cast<float>(x), static_cast<float>(y));
  if (edge != kNoEdge) {
    // Base value plus edge code, so each edge has a shape number of its own and moving from one
    // edge to another counts as a change below.
    shape = static_cast<std::uint8_t>(CursorShape::WindowEdge) + edge;
  } else if (const auto* drag = std::get_if<DividerDrag>(&gesture_)) {
    const DockNode* node = node_at_path(window_state.dock_root, drag->path);
    // If the dragged path no longer leads to a split, the shape stays 0.
    if (node != nullptr && node->split() != nullptr) {
      shape = static_cast<std::uint8_t>(CursorShape::Divider) +
              static_cast<std::uint8_t>(node->split()->axis);
    }
  } else if (hovered_) {
    shape =
        static_cast<std::uint8_t>(CursorShape::Divider) + static_cast<std::uint8_t>(hovered_->axis);
  } else if (const Session* session = session_shown_at(x, y);
             session && is_terminal(*session) && !session->started) {
    shape = static_cast<std::uint8_t>(CursorShape::BusyArrow);
  }
  // Pointer moves come often, so the window is told only when the shape differs from the stored
  // one.
  if (shape == window_state.cursor_shape) return;
  window_state.cursor_shape = shape;
  if (shape != 0) {
    context_.window().set_cursor(shape);
    return;
  }
  const Session& session = window_state.active_session();
  // Capped before narrowing to a byte: 300 becomes 255 rather than wrapping to 44.
  context_.window().set_cursor(cursor_for_terminal_shape(
      session.mouse_shape ? std::optional<uint8_t>(
                                static_cast<uint8_t>(std::min<uint32_t>(*session.mouse_shape, 255)))
                          : std::nullopt));
}

// Looks only at each dock's active session, since sessions behind it are not on screen. The
// pointer returned is borrowed from the dock tree.
const Session* DockDividers::session_shown_at(double x, double y) const {
  const WindowState& window_state = context_.window_state();
  for (const DockLayoutEntry& entry : window_state.dock_layout) {
    const DockLeaf* leaf = leaf_at_path(window_state.dock_root, entry.path);
    // The range check also covers a leaf with no sessions.
    if (leaf == nullptr || leaf->active >= leaf->sessions.size()) continue;
    const Session& session = leaf->sessions[leaf->active];
    const render::GridLayout& pane = session.pane_layout;
    if (render::rect_contains({pane.x, pane.y, pane.width, pane.height}, static_cast<float>(x),
                              static_cast<float>(y))) {
      return &session;
    }
  }
  return nullptr;
}

// Chooses the cursor again at the last known pointer position, for changes that happen under a
// resting pointer. Does nothing before any dock is laid out.
void DockDividers::refresh_cursor() {
  const WindowState& window_state = context_.window_state();
  if (window_state.dock_layout.empty()) return;
  update_cursor(window_state.last_cursor_x, window_state.last_cursor_y);
}

}  // namespace vexa::app
