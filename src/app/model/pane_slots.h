// PaneSlots: one record per shown session, each owning the overlay slot of its position in one
// layer. Records of sessions no longer shown go with their slots (later slots move down).
#pragma once

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <optional>
#include <span>
#include <vector>

#include "app/model/session.h"
#include "render/renderer.h"

namespace vexa::app {

template <class T>
class PaneSlots {
 public:
  explicit PaneSlots(render::OverlayLayer layer) : layer_(layer) {}

  bool has(SessionId id) const { return find(id) != nullptr; }
  const std::optional<T>* find(SessionId id) const {
    const auto found = std::ranges::find_if(records_, [id](const Record& r) { return r.session == id; });
    return found == records_.end() ? nullptr : &found->value;
  }

  std::optional<std::uint64_t> index_of(SessionId id) const {
    const auto found = std::ranges::find_if(records_, [id](const Record& r) { return r.session == id; });
    if (found == records_.end()) return std::nullopt;
    return static_cast<std::uint64_t>(found - records_.begin());
  }

  // The session's record (made empty when missing) and its slot index, after dropping the
  // records of sessions that are neither shown nor this one.
  std::pair<std::optional<T>&, std::uint64_t> entry(SessionId id,
                                                     std::span<const render::VisibleSession> shown,
                                                     render::Renderer& renderer) {
    // From the last, so that each removal names the slot the renderer still has at that index.
    for (std::size_t i = records_.size(); i-- > 0;) {
      const SessionId other = records_[i].session;
      if (other == id || std::ranges::any_of(shown, [other](const render::VisibleSession& v) {
            return v.session_id == other;
          })) {
        continue;
      }
      records_.erase(records_.begin() + static_cast<std::ptrdiff_t>(i));
      renderer.remove_overlay(i, layer_);
    }
    auto found = std::ranges::find_if(records_, [id](const Record& r) { return r.session == id; });
    if (found == records_.end()) {
      records_.push_back({id, std::nullopt});
      found = std::prev(records_.end());
    }
    return {found->value, static_cast<std::uint64_t>(found - records_.begin())};
  }

  // The session went: its record goes with its slot.
  void drop(SessionId id, render::Renderer& renderer) {
    const std::optional<std::uint64_t> index = index_of(id);
    if (!index) return;
    records_.erase(records_.begin() + static_cast<std::ptrdiff_t>(*index));
    renderer.remove_overlay(*index, layer_);
  }

  render::OverlayLayer layer() const { return layer_; }

 private:
  struct Record {
    SessionId session;
    std::optional<T> value;
  };
  std::vector<Record> records_;
  render::OverlayLayer layer_;
};

}  // namespace vexa::app
