// ImeState: what the App keeps of the desktop's input method: whether it sees the keys, the
// composition it shows at the focused terminal's cursor, and the caret rectangle it was last
// given to place its candidate window beside. Which tab is focused and when to ask are the
// App's.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "app/model/session.h"
#include "app/model/window_handle.h"

namespace vexa::app {

class ImeState {
 public:
  // Lets the input method see the keys; it is enabled when the window agreed.
  void enable(WindowHandle& window);
  bool enabled() const { return enabled_; }

  // Takes the input method's composition text. at_terminal: the focused tab is a terminal of
  // the active window, the one place a composition shows; elsewhere, or when the text is empty,
  // the composition ends. True when what is shown changed.
  bool compose(std::string_view preedit, bool at_terminal);
  const std::optional<std::string>& preedit() const { return preedit_; }
  bool composing() const { return preedit_.has_value(); }

  // Hands the caret rectangle to the input method when it differs from the last one it took.
  void place_caret(const ImeRequest::Area& area, WindowHandle& window);

 private:
  bool enabled_ = false;
  std::optional<std::string> preedit_;
  std::optional<ImeRequest::Area> caret_;
};

// The cursor cell of a terminal session in window pixels: the last snapshot's cursor, else the
// engine's; none without a cursor.
std::optional<ImeRequest::Area> caret_area(const Session& session);

}  // namespace vexa::app
