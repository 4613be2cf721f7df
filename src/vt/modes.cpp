// modes: the bounded kitty keyboard flags stack.
#include "vt/detail/modes.h"

#include <algorithm>

namespace vexa::vt {

void KittyKeyboardStack::push(std::uint8_t flags) {
  flags &= kitty_flags::all;
  if (depth_ == capacity) {
    std::move(entries_.begin() + 1, entries_.end(), entries_.begin());
    --depth_;
  }
  entries_[depth_++] = flags;
}

void KittyKeyboardStack::pop(std::size_t n) { depth_ -= std::min(n, depth_); }

void KittyKeyboardStack::set(std::uint8_t flags, unsigned mode) {
  flags &= kitty_flags::all;
  std::uint8_t current = this->flags();
  std::uint8_t next = current;
  switch (mode) {
    case 1: next = flags; break;
    case 2: next = current | flags; break;
    case 3: next = current & static_cast<std::uint8_t>(~flags); break;
    default: return;
  }
  // Setting flags with an empty stack makes the first entry, as kitty does.
  if (depth_ == 0) {
    entries_[depth_++] = next;
  } else {
    entries_[depth_ - 1] = next;
  }
}

}  // namespace vexa::vt
