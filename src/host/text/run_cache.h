// RunCache: shaped glyph runs by key, bounded: past its limit it keeps only the target number of
// most recently used entries, so eviction runs rarely and in one pass.
#pragma once

#include "host/text/glyph_runs.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

namespace vexa::host::text {

using SharedRuns = std::shared_ptr<const GlyphRuns>;

template <class Key, class Hash>
class RunCache {
 public:
  RunCache(size_t limit, size_t target) : limit_(limit), target_(target) {}

  // A hit is stamped with the lookup's use number.
  SharedRuns find(const Key& key, uint64_t stamp) {
    auto it = entries_.find(key);
    if (it == entries_.end()) return nullptr;
    it->second.last_use = stamp;
    return it->second.runs;
  }

  void insert(Key key, SharedRuns runs, uint64_t stamp) {
    entries_.insert_or_assign(std::move(key), Entry{std::move(runs), stamp});
    if (entries_.size() <= limit_) return;
    std::vector<std::pair<uint64_t, const Key*>> by_use;
    by_use.reserve(entries_.size());
    for (const auto& [k, e] : entries_) by_use.emplace_back(e.last_use, &k);
    std::stable_sort(by_use.begin(), by_use.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<Key> doomed;
    doomed.reserve(entries_.size() - target_);
    for (size_t i = 0; i < entries_.size() - target_; ++i) doomed.push_back(*by_use[i].second);
    for (const Key& k : doomed) entries_.erase(k);
  }

  // Lets go of the table too.
  void clear() { entries_ = {}; }
  size_t size() const { return entries_.size(); }

 private:
  struct Entry {
    SharedRuns runs;
    uint64_t last_use = 0;
  };
  size_t limit_;
  size_t target_;
  std::unordered_map<Key, Entry, Hash> entries_;
};

}  // namespace vexa::host::text
