// Pane layout: every session's grid follows its dock's rectangle, its kind's padding and the font
// sizes; a terminal whose grid changed is resized with its transport.
#include "app/app_core.h"
#include "app/app_core_features.h"
#include "app/model/dock_layout.h"
#include "app/model/session_ops.h"
#include "app/pages/window_activation.h"
#include "base/fatal.h"
#include "render/font_metrics.h"
#include "render/scene_assembly.h"

namespace vexa::app {

// Works in two passes: the first computes a grid for every shown session without changing any of
// them, the second hands each grid to apply_layout and gathers what changed into frame_dirty_.
void AppCore::layout_terminal_panes(bool resize_terminals) {
  const double scale = f().window_->scale_factor();
  // Names a session by dock path and index, not by pointer, so the second pass looks it up afresh
  // and skips one that is no longer there.
  struct Fit {
    DockPath path;
    std::size_t index;
    render::GridLayout layout;
  };
  std::vector<Fit> fits;
  const render::PixelRect content = content_rect();
  for (const DockLayoutEntry& entry : f().window_state_.dock_layout) {
    const DockLeaf* leaf = leaf_at_path(f().window_state_.dock_root, entry.path);
    const std::optional<render::PixelRect> dock =
        layout_split_fractions(f().window_state_.dock_root, entry.path, content);
    if (leaf == nullptr || !dock) continue;
    const render::PixelRect rect = render::rect_below_top_band(*dock, scale);
    // Background tabs are fitted too, not just the active one, so switching tabs finds a grid that
    // already matches the dock.
    for (std::size_t i = 0; i < leaf->sessions.size(); ++i) {
      const Session& session = leaf->sessions[i];
      // A session hidden by the pinned-only view keeps its size until it is shown again.
      if (session.hidden) continue;
      render::GridLayout layout;
      if (session.kind == SessionKind::Browser) {
        layout = render::grid_layout(rect, session.cell_metrics, page_pane_padding(scale), 4, 4);
      } else if (session.kind == SessionKind::Terminal) {
        // Terminals take their padding from the palette's edge spacing, the other kinds from the
        // fixed page padding.
        layout = render::grid_layout_uniform(
            rect, session.cell_metrics, terminal_pane_padding(f().palette_.edge_spacing, scale));
      } else {
        layout = render::grid_layout_uniform(rect, session.cell_metrics, page_pane_padding(scale));
      }
      fits.push_back({entry.path, i, layout});
    }
  }
  bool refit = false;
  bool resized = false;
  for (const Fit& fit : fits) {
    DockLeaf* leaf = leaf_at_path(f().window_state_.dock_root, fit.path);
    if (leaf == nullptr || fit.index >= leaf->sessions.size()) continue;
    Session& session = leaf->sessions[fit.index];
    switch (apply_layout(session, fit.layout, resize_terminals)) {
      case LayoutChange::Refit: refit = true; break;
      case LayoutChange::Resized: resized = true; break;
      default: break;
    }
  }
  // With resize_terminals false this branch is passed over, and a refit alone marks nothing in
  // frame_dirty_.
  if (resize_terminals && refit) {
    // The status card follows the pane's new size too.
    f().frame_dirty_ |= dirty::content | dirty::overlays | dirty::status;
    return;
  }
  if (resized) f().frame_dirty_ |= dirty::all;
}

// Brings the renderer to the window's client size and scale first, then rebuilds each session's
// cell metrics from it. layout_terminal_panes computes grids from those metrics, so a layout meant
// to show a new scale or font has to run after this.
void AppCore::resize_terminal_views() {
  if (!f().renderer_) return;
  f().renderer_->resize(f().window_state_.client_width, f().window_state_.client_height,
                        f().window_->scale_factor());
  f().renderer_->layout_changed();
  f().window_state_.resize_surface(*f().renderer_);
  for (const auto& [path, index] :
       collect_dock_sessions(f().window_state_.dock_layout, f().window_state_.dock_root)) {
    DockLeaf* leaf = leaf_at_path(f().window_state_.dock_root, path);
    // The pairs were collected from this same tree just above, so a miss means the dock state
    // contradicts itself; the layout pass skips such an entry instead.
    if (leaf == nullptr) base::fatal("dock path missing");
    if (index >= leaf->sessions.size()) base::fatal("dock session missing");
    Session& session = leaf->sessions[index];
    const float line_height = session.kind == SessionKind::Terminal
                                  ? f().palette_.terminal_line_height
                                  : f().palette_.ui_line_height;
    // Starts from the renderer's own metrics for the font size, not from the session's stored
    // ones, so repeated calls don't multiply the line height again.
    session.cell_metrics =
        render::apply_line_height(f().renderer_->cell_metrics(session.font_size), line_height);
  }
}

}  // namespace vexa::app
