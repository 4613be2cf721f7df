// KeymapWatch: which keysym each key press had when the server sent it. Tools that type a
// character the layout lacks (xdotool, auto-typing password managers) bind it to a spare
// keycode, send the key and unbind it again at once, one character after another on the same
// keycode. GDK reads the keymap only when it translates the key, by then often unbound or bound
// to a later character. A connection of our own, on its own thread, sees the server's keymap
// notices and raw key presses in the server's order and notes each short-lived binding's
// keysym with its press, so the window's key event finds it by keycode and time.
#pragma once

#include <gdk/gdk.h>

#include <cstdint>
#include <memory>
#include <optional>

namespace vexa::host {

class KeymapWatch {
 public:
  // Null off X11. The connection is made on the watch's thread; until it is up, or where the
  // keyboard or input extension or a connection is not to be had, no press is known.
  static std::unique_ptr<KeymapWatch> start(GdkDisplay* display);
  ~KeymapWatch();
  KeymapWatch(const KeymapWatch&) = delete;
  KeymapWatch& operator=(const KeymapWatch&) = delete;

  // The keysym of the press of `keycode` at `server_time` (ms) when the key was a short-lived
  // binding and `translated` (GDK's keysym) is none of that binding's; each press is taken once.
  std::optional<uint32_t> take_press(uint32_t keycode, uint32_t server_time, uint32_t translated);

  struct State;

 private:
  explicit KeymapWatch(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

}  // namespace vexa::host
