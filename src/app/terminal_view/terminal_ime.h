// TerminalIme: the desktop's input method over the terminals. The composition in progress is
// kept for the focused terminal of the active window and drawn at its cursor in the terminal's
// font, underlined, over whatever the cell shows (the cursor is hidden meanwhile); the caret
// rectangle the input method places its candidate window beside follows the terminal cursor.
// What the input method was told is the App's part (ImeState), reached here.
#pragma once

#include <optional>
#include <string>

#include "app/input/ime_state.h"
#include "app/model/app_context.h"

namespace vexa::app {

class TerminalIme {
 public:
  TerminalIme(AppContext& context, ImeState& ime) : context_(context), ime_(ime) {}

  // Lets the desktop's input method see the keys (desktop mode only).
  void enable();
  // The composition shown at the focused terminal's cursor; empty ends it. True when what is
  // shown changed.
  bool compose(const std::string& preedit);
  // The focused terminal's caret cell in window pixels, where candidate windows go.
  [[nodiscard]] std::optional<ImeRequest::Area> cursor_rect() const;
  // Hands a changed caret rectangle to the input method.
  void update_area();
  // The composition's overlay layer.
  void draw();

 private:
  AppContext& context_;
  ImeState& ime_;
};

}  // namespace vexa::app
