// style_table: interns the SGR styles that cells refer to by a 16-bit id. Id 0 is the
// default style. When the table fills, the screen compacts it to the styles still in use.
// Lookups go through an open-addressing index, since every SGR sequence does one, and the
// table fills at a soft limit that grows only when compaction cannot get it half empty: a
// program cycling through millions of colours then works in a table that stays in cache.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "vt/cell.h"

namespace vexa::vt {

class StyleTable {
 public:
  static constexpr std::size_t capacity = 65536;
  static constexpr std::size_t first_limit = 4096;

  StyleTable() { clear(); }

  const Style& get(std::uint16_t id) const { return styles_[id]; }
  // The id of the style, or `full` when the table is full (the caller compacts and retries).
  // A plain integer rather than an optional: this runs once per SGR sequence, and an optional
  // returned through memory stalls on the store of its two parts.
  static constexpr std::uint32_t full = 0x10000;
  std::uint32_t intern(const Style& s);
  std::size_t size() const { return styles_.size(); }

  // Keeps only the styles whose ids are marked (non-zero) in `used`; returns the old-to-new
  // id map.
  std::vector<std::uint16_t> compact(std::span<const std::uint8_t> used);
  void clear();

 private:
  void insert_slot(std::uint16_t id, std::size_t hash);
  void grow();

  struct Slot {
    std::uint16_t id;   // 0 marks a free slot (the default style is never looked up)
    std::uint16_t tag;  // more bits of the hash, so most mismatches skip reading the style
  };

  std::vector<Style> styles_;
  std::vector<Slot> slots_;  // by hash, linear probing
  std::size_t limit_ = first_limit;
};

}  // namespace vexa::vt
