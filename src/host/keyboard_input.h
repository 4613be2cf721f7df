// KeyboardInput: GDK key events and input-method output become KeyEvent, ModifiersChanged and
// TextInput window events. While the application allows an input method, the desktop's input
// method (IBus and the like) sees each key first and a key it takes gives no key event unless
// it only handed the key's own character back; else a
// compose engine stands in for the layout's dead keys, so a dead key is reported as such and
// the next key carries the composed text.
#pragma once

#include "host/glib_ptr.h"
#include "host/input_sink.h"
#include "host/keymap_watch.h"

#include <gtk/gtk.h>

#include <memory>
#include <optional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace vexa::host {

class KeyboardInput {
 public:
  // client: the widget the input methods draw for.
  KeyboardInput(GtkWidget* client, InputSink& sink);
  ~KeyboardInput();
  KeyboardInput(const KeyboardInput&) = delete;
  KeyboardInput& operator=(const KeyboardInput&) = delete;

  // A key press or release of the window; true when it was handled.
  bool handle_key(GdkEvent* event);
  void focus_changed(bool focused);
  void set_ime_allowed(bool allowed);
  bool ime_allowed() const { return ime_allowed_; }
  // Shows or hides an on-screen keyboard (text-input-v3 compositors act on the hint; X11 has
  // none to show).
  void set_soft_keyboard(bool shown);
  GtkInputHints input_hints() const;
  // The caret rectangle, in widget (logical) coordinates.
  void set_ime_area(const GdkRectangle& area);
  // Detaches the input methods from the widget before it goes.
  void release();

 private:
  void on_commit(GtkIMContext* context, const char* text);
  void on_preedit_start();
  void on_preedit_changed();
  void on_preedit_end();
  // The event's keysym: the one its key had when pressed where GDK read the keymap too late.
  uint32_t keysym_of(GdkEvent* event, bool pressed);

  InputSink& sink_;
  GObjectPtr<GtkIMContext> ime_;       // the desktop's input method
  GObjectPtr<GtkIMContext> composer_;  // dead keys and compose sequences
  std::vector<SignalHandler> signals_;
  bool ime_allowed_ = false;
  bool composing_ = false;
  bool focused_ = false;
  bool collecting_ = false;
  std::optional<std::string> collected_;
  std::set<uint32_t> held_keys_;
  std::unique_ptr<KeymapWatch> keymap_watch_;
  std::map<uint32_t, uint32_t> late_keysyms_;  // keycode -> keysym, while the key is down
};

// The modifier mask after a key event: GDK reports the state from before the event, so a
// modifier key's own change is applied.
uint32_t modifier_mask(GdkModifierType state);
uint32_t modifier_mask_after(GdkModifierType state, uint32_t keysym, bool pressed);

}  // namespace vexa::host
