// cell: the 8-byte screen cell, colours and the SGR style that cells refer to by id,
// LineCells, a row of cells as its readers (the render state's, selection, search) get it,
// and the shapes of the cursor over a cell.
// Rare per-cell data lives out of line: grapheme tails in the row's extras, styles in the
// screen's StyleTable, hyperlink targets in the LinkTable.
#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace vexa::vt {

struct Rgb {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

struct Color {
  enum class Kind : std::uint8_t { default_color, palette, rgb };
  Kind kind = Kind::default_color;
  std::uint8_t r = 0;  // the palette index when kind is palette
  std::uint8_t g = 0;
  std::uint8_t b = 0;

  static constexpr Color palette_index(std::uint8_t i) { return {Kind::palette, i, 0, 0}; }
  static constexpr Color rgb_value(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    return {Kind::rgb, r, g, b};
  }
  friend bool operator==(const Color&, const Color&) = default;
};

namespace attr {
inline constexpr std::uint16_t bold = 1 << 0;
inline constexpr std::uint16_t faint = 1 << 1;
inline constexpr std::uint16_t italic = 1 << 2;
inline constexpr std::uint16_t blink = 1 << 3;
inline constexpr std::uint16_t inverse = 1 << 4;
inline constexpr std::uint16_t invisible = 1 << 5;
inline constexpr std::uint16_t strikethrough = 1 << 6;
inline constexpr std::uint16_t overline = 1 << 7;
}  // namespace attr

enum class Underline : std::uint8_t { none, single, double_line, curly, dotted, dashed };

struct Style {
  Color fg;
  Color bg;
  Color underline_color;
  std::uint16_t flags = 0;
  Underline underline = Underline::none;
  std::uint8_t reserved = 0;  // keeps the padding zero for hashing and comparison

  // As two words: every SGR sequence compares styles, and member by member is 15 compares.
  friend bool operator==(const Style& a, const Style& b) {
    std::uint64_t x[2];
    std::uint64_t y[2];
    std::memcpy(x, &a, sizeof x);
    std::memcpy(y, &b, sizeof y);
    return ((x[0] ^ y[0]) | (x[1] ^ y[1])) == 0;
  }
};
static_assert(sizeof(Style) == 16);

struct StyleHash {
  // Two multiplies side by side, so that a lookup waits on one; the top bits, where every bit
  // of the style counts, are the ones to index by.
  std::uint64_t operator()(const Style& s) const {
    std::uint64_t a;
    std::uint64_t b;
    std::memcpy(&a, &s, 8);
    std::memcpy(&b, reinterpret_cast<const char*>(&s) + 8, 8);
    return a * 0x9E3779B97F4A7C15ull ^ b * 0xBF58476D1CE4E5B9ull;
  }
};

// A cell: code point and flags in 32 bits, then the style id and the hyperlink id.
struct Cell {
  static constexpr std::uint32_t cp_mask = 0x1FFFFF;
  static constexpr std::uint32_t wide = 1u << 21;         // first half of a double-width char
  static constexpr std::uint32_t spacer = 1u << 22;       // second half of a double-width char
  static constexpr std::uint32_t spacer_head = 1u << 23;  // end-of-line gap where one did not fit
  static constexpr std::uint32_t grapheme = 1u << 24;     // more code points in the row's extras
  static constexpr std::uint32_t protect = 1u << 25;      // DECSCA: spared by selective erase

  std::uint32_t bits = 0;  // code point (0 = empty) and the flags above
  std::uint16_t style = 0;
  std::uint16_t link = 0;

  char32_t cp() const { return bits & cp_mask; }
  bool has(std::uint32_t flag) const { return (bits & flag) != 0; }
  bool empty() const { return (bits & cp_mask) == 0; }

  static constexpr Cell blank(std::uint16_t style) { return Cell{0, style, 0}; }
  friend bool operator==(const Cell&, const Cell&) = default;
};
static_assert(sizeof(Cell) == 8, "cells must stay compact: the screen and reflow copy them");

enum class CursorStyle : std::uint8_t { bar, block, underline };

// The shell's semantic prompt marks (OSC 133) on the row where they were given.
enum class PromptMark : std::uint8_t { none, prompt, input, output };

// A line decoded from the scrollback or copied from the screen. Each Cell::style indexes
// `styles` of this line, not the screen's StyleTable.
struct LineCells {
  std::vector<Cell> cells;
  std::vector<Style> styles{Style{}};
  std::vector<std::pair<std::uint16_t, std::u32string>> tails;
  bool wrapped = false;
  PromptMark prompt = PromptMark::none;

  const Style& style(const Cell& c) const { return styles[c.style]; }
  const std::u32string* tail(std::uint16_t x) const;
  // UTF-8 text: empty cells read as spaces, spacers are skipped, trailing blanks trimmed.
  std::string text() const;
  void clear();
};

}  // namespace vexa::vt
