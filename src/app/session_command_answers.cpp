// What the session commands send up: a tab opened again in place and tabs retitled.
#include <memory>
#include <utility>

#include "app/app_core.h"
#include "app/app_core_features.h"
#include "app/session_open.h"

namespace vexa::app {

void AppCore::reopen_session(const DockPath& path, std::size_t index,
                             const LaunchRequest& request) {
  DockNode& root = f().window_state_.dock_root;
  Session& ended = leaf_at_path(root, path)->sessions[index];
  std::unique_ptr<terminal::Terminal> transcript;
  if (ended.origin && reconnects_in_place(ended.origin->target))
    transcript = std::move(ended.terminal);
  // An SSH session connected when its signal came; another transport when its program started.
  const bool connected_before =
      ended.transcript_connected || (ended.ssh ? ended.ssh->connected_at.has_value() : ended.started);
  place_session(ReplaceAt{path, index}, request);
  if (transcript) {
    keep_transcript(leaf_at_path(root, path)->sessions[index], std::move(transcript), connected_before);
  }
}

void AppCore::titles_changed(bool window_title, bool toasts) {
  invalidate_all();
  if (window_title) update_title();
  f().redraw_requested_ = true;
  if (f().focus_list_.is_open()) redraw(Redraw::layer(kFocusListLayer));
  if (toasts && !f().toasts_.state().list.empty()) redraw(Redraw::layer(kToastLayer));
}

}  // namespace vexa::app
