// modes: the terminal mode state that programs set with SM/RM, DECSET/DECRST, DECKPAM and the
// kitty keyboard sequences. The parser's dispatch writes it; the terminal reads it for the
// input encoders.
#pragma once

#include <array>
#include <cstdint>

#include "vt/encode_key.h"
#include "vt/encode_mouse.h"

namespace vexa::vt {

// One stack of kitty keyboard flags. The main and alternate screens keep one each. The
// stack is bounded: a push onto a full stack drops the oldest entry, as kitty does, so a
// program that pushes without popping cannot grow memory.
class KittyKeyboardStack {
 public:
  static constexpr std::size_t capacity = 16;

  std::uint8_t flags() const { return depth_ == 0 ? 0 : entries_[depth_ - 1]; }
  void push(std::uint8_t flags);
  // Pops n entries; popping more than are held empties the stack.
  void pop(std::size_t n);
  // CSI = flags ; mode u: 1 replaces, 2 sets the given bits, 3 clears them.
  void set(std::uint8_t flags, unsigned mode);
  void clear() { depth_ = 0; }
  std::size_t depth() const { return depth_; }

 private:
  std::array<std::uint8_t, capacity> entries_{};
  std::size_t depth_ = 0;
};

struct Modes {
  // ANSI modes (SM/RM).
  bool insert = false;            // IRM, 4
  bool linefeed_newline = false;  // LNM, 20

  // DEC private modes (DECSET/DECRST).
  bool cursor_keys_application = false;  // DECCKM, 1
  bool column_132 = false;               // DECCOLM, 3 (acted on only while 40 allows it)
  bool allow_column_switch = false;      // 40
  bool reverse_video = false;            // DECSCNM, 5
  bool origin = false;                   // DECOM, 6
  bool autowrap = true;                  // DECAWM, 7
  bool autorepeat = true;                // DECARM, 8
  bool cursor_blink = false;             // 12
  bool cursor_visible = true;            // DECTCEM, 25
  bool reverse_wrap = false;             // 45
  bool reverse_wrap_extended = false;    // 1045
  bool left_right_margins = false;       // DECLRMM, 69
  bool focus_reporting = false;          // 1004
  bool alternate_scroll = false;         // 1007
  bool alt_sends_escape = true;          // 1036
  bool bracketed_paste = false;          // 2004
  bool synchronized_output = false;      // 2026
  bool grapheme_clusters = true;         // 2027

  MouseTracking mouse_tracking = MouseTracking::none;
  MouseFormat mouse_format = MouseFormat::x10;

  // DECKPAM / DECKPNM.
  bool keypad_application = false;

  // The kitty keyboard flags of each page; Terminal::kitty_keyboard_flags() reads the one shown.
  KittyKeyboardStack kitty_main;
  KittyKeyboardStack kitty_alternate;
};

}  // namespace vexa::vt
