// Grid coordinates: Row and Col index a cell grid, RowCount and ColCount measure one. Each is
// its own type, so a column cannot pass for a row nor a count for an index; an index moves by
// a count of its own axis, two indexes of one axis differ by a count, and an index compares
// with a count as "inside the first n". The values are plain integers underneath (`value`),
// rows 32 bits (the scrollback counts them too), columns 16.
#pragma once

#include <compare>
#include <cstdint>

namespace vexa::base {

template <class Axis, class Int>
struct GridIndex {
  using value_type = Int;
  Int value = 0;

  constexpr GridIndex() = default;
  constexpr explicit GridIndex(Int v) noexcept : value(v) {}
  constexpr GridIndex& operator++() noexcept {
    ++value;
    return *this;
  }
  constexpr GridIndex& operator--() noexcept {
    --value;
    return *this;
  }
  friend constexpr auto operator<=>(GridIndex, GridIndex) = default;
};

template <class Axis, class Int>
struct GridCount {
  using value_type = Int;
  Int value = 0;

  constexpr GridCount() = default;
  constexpr explicit GridCount(Int v) noexcept : value(v) {}
  friend constexpr auto operator<=>(GridCount, GridCount) = default;
};

struct RowAxis;
struct ColAxis;
using Row = GridIndex<RowAxis, std::uint32_t>;
using Col = GridIndex<ColAxis, std::uint16_t>;
using RowCount = GridCount<RowAxis, std::uint32_t>;
using ColCount = GridCount<ColAxis, std::uint16_t>;

template <class A, class I>
constexpr GridIndex<A, I> operator+(GridIndex<A, I> at, GridCount<A, I> n) noexcept {
  return GridIndex<A, I>(static_cast<I>(at.value + n.value));
}
template <class A, class I>
constexpr GridIndex<A, I> operator-(GridIndex<A, I> at, GridCount<A, I> n) noexcept {
  return GridIndex<A, I>(static_cast<I>(at.value - n.value));
}
// From b to a; a must not lie before b.
template <class A, class I>
constexpr GridCount<A, I> operator-(GridIndex<A, I> a, GridIndex<A, I> b) noexcept {
  return GridCount<A, I>(static_cast<I>(a.value - b.value));
}
template <class A, class I>
constexpr GridCount<A, I> operator+(GridCount<A, I> a, GridCount<A, I> b) noexcept {
  return GridCount<A, I>(static_cast<I>(a.value + b.value));
}
template <class A, class I>
constexpr GridCount<A, I> operator-(GridCount<A, I> a, GridCount<A, I> b) noexcept {
  return GridCount<A, I>(static_cast<I>(a.value - b.value));
}
template <class A, class I>
constexpr bool operator==(GridIndex<A, I> at, GridCount<A, I> n) noexcept {
  return at.value == n.value;
}
template <class A, class I>
constexpr std::strong_ordering operator<=>(GridIndex<A, I> at, GridCount<A, I> n) noexcept {
  return at.value <=> n.value;
}

}  // namespace vexa::base
