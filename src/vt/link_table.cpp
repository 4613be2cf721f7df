// link_table: interning and reclaiming of hyperlink ids.
#include "vt/detail/link_table.h"

namespace vexa::vt {

namespace {
// How many cells or runs a reclaim may look at for each link asked for since the last.
constexpr std::size_t scanned_per_link = 4;
}  // namespace

std::uint16_t LinkTable::intern(std::string_view id_param, std::string_view uri,
                                const std::function<std::size_t(std::vector<bool>&)>& reclaim) {
  if (uri.empty() || uri.size() > max_uri || id_param.size() > max_uri) return 0;
  // Links without an id never merge with another OSC 8, as in other terminals: they have no
  // key and are never looked up.
  std::string key;
  if (!id_param.empty()) {
    key.append(id_param).push_back('\0');
    key.append(uri);
    if (auto it = by_key_.find(key); it != by_key_.end()) return it->second;
  }
  if (free_.empty() && entries_.size() > capacity) {
    if (reclaim_wait_ > 0) {
      --reclaim_wait_;
      return 0;
    }
    std::vector<bool> used(entries_.size(), false);
    // A scan walks the whole screen and scrollback. The next one waits for enough new links
    // to pay for it, so a flood of links that all stay in view costs time linear in its size.
    reclaim_wait_ = reclaim(used) / scanned_per_link;
    for (std::size_t id = 1; id < entries_.size(); ++id) {
      if (entries_[id].live && !used[id]) {
        if (!entries_[id].key.empty()) by_key_.erase(entries_[id].key);
        entries_[id] = Entry{};
        free_.push_back(static_cast<std::uint16_t>(id));
      }
    }
    if (free_.empty()) return 0;
  }
  std::uint16_t id;
  if (!free_.empty()) {
    id = free_.back();
    free_.pop_back();
  } else {
    id = static_cast<std::uint16_t>(entries_.size());
    entries_.emplace_back();
  }
  if (!key.empty()) by_key_.emplace(key, id);
  entries_[id] = Entry{std::move(key), std::string(uri), true};
  return id;
}

const std::string* LinkTable::uri(std::uint16_t id) const {
  if (id == 0 || id >= entries_.size() || !entries_[id].live) return nullptr;
  return &entries_[id].uri;
}

}  // namespace vexa::vt
