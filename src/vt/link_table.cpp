// link_table: interning and reclaiming of hyperlink ids.
#include "vt/detail/link_table.h"

namespace vexa::vt {

std::uint16_t LinkTable::intern(std::string_view id_param, std::string_view uri,
                                const std::function<void(std::vector<bool>&)>& reclaim) {
  if (uri.empty() || uri.size() > max_uri || id_param.size() > max_uri) return 0;
  std::string key;
  if (id_param.empty()) {
    // Links without an id never merge with another OSC 8, as in other terminals.
    key = '\x01' + std::to_string(anonymous_++);
  } else {
    key.append(id_param).push_back('\0');
  }
  key.append(uri);
  if (auto it = by_key_.find(key); it != by_key_.end()) return it->second;
  if (free_.empty() && entries_.size() > capacity) {
    std::vector<bool> used(entries_.size(), false);
    reclaim(used);
    for (std::size_t id = 1; id < entries_.size(); ++id) {
      if (entries_[id].live && !used[id]) {
        by_key_.erase(entries_[id].key);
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
  entries_[id] = Entry{key, std::string(uri), true};
  by_key_.emplace(std::move(key), id);
  return id;
}

const std::string* LinkTable::uri(std::uint16_t id) const {
  if (id == 0 || id >= entries_.size() || !entries_[id].live) return nullptr;
  return &entries_[id].uri;
}

}  // namespace vexa::vt
