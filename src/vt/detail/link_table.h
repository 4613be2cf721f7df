// link_table: hyperlink targets (OSC 8) that cells refer to by a 16-bit id. Id 0 is no link.
// Ids stay stable while cells refer to them; a full table reclaims the unused ones, at a cost
// the links asked for since the last reclaim have paid for.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vexa::vt {

class LinkTable {
 public:
  static constexpr std::size_t capacity = 65535;
  // Longer targets are refused: the id parameter and URI come from the program.
  static constexpr std::size_t max_uri = 8192;

  // The id for (id parameter, URI): links with the same non-empty id parameter and URI
  // share one id so that a link broken across lines reads as one. `reclaim` marks the ids
  // still in use when the table is full and returns how many cells and runs it looked at.
  // Returns 0 when no id is free: the text then prints without a link.
  std::uint16_t intern(std::string_view id_param, std::string_view uri,
                       const std::function<std::size_t(std::vector<bool>&)>& reclaim);
  const std::string* uri(std::uint16_t id) const;
  // The scrollback was cleared: a full table may reclaim at the next new link.
  void history_cleared() { reclaim_wait_ = 0; }

 private:
  struct Entry {
    std::string key;  // id parameter, NUL, URI; empty for a link without an id
    std::string uri;
    bool live = false;
  };
  std::vector<Entry> entries_{Entry{}};
  std::vector<std::uint16_t> free_;
  std::unordered_map<std::string, std::uint16_t> by_key_;
  // New links to turn away before the next reclaim may scan again.
  std::size_t reclaim_wait_ = 0;
};

}  // namespace vexa::vt
