// style_table: interning and compaction.
#include "vt/detail/style_table.h"

#include <algorithm>

namespace vexa::vt {

namespace {

constexpr unsigned first_slot_bits = 6;
constexpr std::size_t first_slots = std::size_t{1} << first_slot_bits;

}  // namespace

std::uint32_t StyleTable::insert(const Style& s, std::size_t slot, std::uint16_t tag) {
  if (styles_.size() >= limit_) return full;
  auto id = static_cast<std::uint16_t>(styles_.size());
  styles_.push_back(s);
  // Kept at most half full, so probes stay short and a free slot always exists.
  if (styles_.size() * 2 > slots_.size()) {
    grow();
  } else {
    slots_[slot] = Slot{id, tag};
  }
  return id;
}

void StyleTable::insert_slot(std::uint16_t id, std::uint64_t h) {
  const std::size_t mask = slots_.size() - 1;
  std::size_t i = h >> shift_;
  while (slots_[i].id != 0) i = (i + 1) & mask;
  slots_[i] = Slot{id, static_cast<std::uint16_t>(h >> 32)};
}

void StyleTable::grow() {
  slots_.assign(slots_.size() * 2, Slot{0, 0});
  --shift_;
  for (std::size_t id = 1; id < styles_.size(); ++id) {
    insert_slot(static_cast<std::uint16_t>(id), StyleHash{}(styles_[id]));
  }
}

std::vector<std::uint16_t> StyleTable::compact(std::span<const std::uint8_t> used) {
  std::vector<std::uint16_t> remap(styles_.size(), 0);
  // The kept styles move down in place: they are distinct, so none needs a lookup.
  std::fill(slots_.begin(), slots_.end(), Slot{0, 0});
  std::size_t kept = 1;
  for (std::size_t id = 1; id < styles_.size(); ++id) {
    if (id >= used.size() || used[id] == 0) continue;
    styles_[kept] = styles_[id];
    remap[id] = static_cast<std::uint16_t>(kept);
    insert_slot(static_cast<std::uint16_t>(kept), StyleHash{}(styles_[kept]));
    ++kept;
  }
  // The storage stays at its size: the table is about to fill again.
  styles_.resize(kept);
  if (kept * 2 > limit_) limit_ = std::min(limit_ * 2, capacity);
  return remap;
}

void StyleTable::clear() {
  styles_.assign(1, Style{});
  slots_.assign(first_slots, Slot{0, 0});
  shift_ = 64 - first_slot_bits;
}

}  // namespace vexa::vt
