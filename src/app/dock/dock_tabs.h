// The dock leaves and sessions as the renderer's tab strip reads them: a leaf lent as a
// DockTabSource for one drawing call, each of its sessions as a SessionTabView.
#pragma once

#include <vector>

#include "app/model/dock_tree.h"
#include "app/model/session_attention.h"
#include "render/chrome_text.h"

namespace vexa::app {

class SessionTab final : public render::SessionTabView {
 public:
  explicit SessionTab(const Session& session) : session_(&session) {}
  std::uint64_t identity() const override { return session_->id.value; }
  std::string_view title() const override { return session_->display_title; }
  bool is_busy() const override { return session_->activity == 1; }
  bool is_set_aside() const override { return session_->hidden; }
  bool is_pinned() const override { return session_->pinned; }
  std::uint64_t ordinal() const override { return session_->list_number; }
  bool is_home() const override { return session_->kind == SessionKind::Home; }
  bool is_muted() const override { return session_->muted; }
  bool is_waiting() const override { return session_waiting(*session_); }
  std::optional<render::TabProgress> progress() const override;
  std::optional<std::string_view> shell_badge() const override { return std::nullopt; }

 private:
  const Session* session_;
};

// The tabs a strip shows: the hidden sessions of the pinned-only view sit at the leaf's end
// and are left off.
std::size_t shown_tab_count(const DockLeaf& leaf);

class LeafTabs final : public render::DockTabSource {
 public:
  explicit LeafTabs(const DockLeaf& leaf);
  std::uint64_t active_index() const override { return active_; }
  std::uint64_t tab_count() const override { return tabs_.size(); }
  const render::SessionTabView* tab(std::uint64_t index) const override {
    return index < tabs_.size() ? &tabs_[index] : nullptr;
  }

 private:
  std::vector<SessionTab> tabs_;
  std::uint64_t active_ = 0;
};

}  // namespace vexa::app
