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
  // The lookup inline, the insertion not: a call costs as much as a lookup that finds its
  // slot at once.
  std::uint32_t intern(const Style& s) {
    if (s == Style{}) return 0;
    const std::size_t mask = slots_.size() - 1;
    const std::uint64_t h = StyleHash{}(s);
    const auto tag = static_cast<std::uint16_t>(h >> 32);
    for (std::size_t i = h >> shift_;; i = (i + 1) & mask) {
      const Slot slot = slots_[i];
      if (slot.id == 0) return insert(s, i, tag);
      if (slot.tag == tag && styles_[slot.id] == s) return slot.id;
    }
  }
  std::size_t size() const { return styles_.size(); }

  // Keeps only the styles whose ids are marked (non-zero) in `used`; returns the old-to-new
  // id map.
  std::vector<std::uint16_t> compact(std::span<const std::uint8_t> used);
  void clear();

 private:
  // Adds a style that is not in the table, whose free slot intern found.
  std::uint32_t insert(const Style& s, std::size_t slot, std::uint16_t tag);
  void insert_slot(std::uint16_t id, std::uint64_t hash);
  void grow();

  struct Slot {
    std::uint16_t id;   // 0 marks a free slot (the default style is never looked up)
    std::uint16_t tag;  // more bits of the hash, so most mismatches skip reading the style
  };

  std::vector<Style> styles_;
  std::vector<Slot> slots_;  // by the top bits of the hash, linear probing
  unsigned shift_ = 0;       // 64 less the bits of a slot index
  std::size_t limit_ = first_limit;
};

}  // namespace vexa::vt
