// TouchInput: fingers in touch mode, past the key bar. A tap acts on what it lands on, a drag
// scrolls, a finger held still presses long (a field's or the text's word, a tab to drag, a
// terminal's word), two fingers pan; a finger acting as the mouse goes the mouse's road with its
// pointer drawn. It owns the primary finger while it is down (TouchPan).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "app/input/input_tracker.h"
#include "app/input/touch_pan.h"
#include "app/model/app_commands.h"
#include "app/model/app_context.h"
#include "app/model/dock_tree.h"
#include "app/model/window_event.h"
#include "app/pages/press_feedback.h"
#include "app/pages/press_target.h"
#include "app/pages/read_only_selection.h"
#include "app/pages/touch_key_bar.h"
#include "app/terminal_view/terminal_handles.h"
#include "base/clock.h"
#include "render/tab_bar_layout.h"

namespace vexa::app {

class DockChrome;
class DockTabDrag;
class DragScrolls;
class FocusList;
class PageInput;

// The peers the fingers act on, built before them.
struct TouchInputPeers {
  TouchKeyBar& key_bar;
  PressFeedback& plates;
  ReadOnlySelection& selection;
  TerminalHandles& handles;
  // A finger on the dialog, menu or page drags its list.
  DragScrolls& drag_scrolls;
  // A tab moved from its menu follows the finger as it would the mouse; a long press drags one.
  DockTabDrag& tab_drag;
  DockChrome& dock_chrome;
  PageInput& page_input;
  const FocusList& focus_list;
  // What lies under a finger, the topmost layer first.
  const WindowHitTest& targets;
};

class TouchInput {
 public:
  // Wheel turns, the end of the pointer gesture and the App's own clicks go up as AppCommands
  // down the pointer road.
  TouchInput(AppContext& context, AppCommands& commands, TouchInputPeers peers)
      : context_(context),
        commands_(commands),
        key_bar_(peers.key_bar),
        plates_(peers.plates),
        selection_(peers.selection),
        handles_(peers.handles),
        peers_(peers) {}

  // A finger's sample; none when it goes the mouse's road.
  std::optional<bool> pointer(const PointerSample::Pointer& pointer);
  // A finger's tap at the point: what it lands on acts.
  bool tap(double x, double y);
  // A finger held still: a word of the text, a page field's word, a tab to drag, or a word of
  // the terminal under it.
  bool service_long_press(base::Instant now);
  [[nodiscard]] std::optional<base::Instant> long_press_deadline() const;
  bool two_finger_pan(const GestureRecord& gesture);
  // A cancelled contact: the finger held still does not long-press.
  void cancel() { pan_ = TouchPan{}; }

 private:
  // Within the selection a tap opens the selection's menu, elsewhere it lets the selection go;
  // none when the point is on no selection target.
  std::optional<bool> tap_selectable_text(const PressTarget& target, double x, double y);
  // A left press and release of the mouse at the point.
  bool synthesize_click(double x, double y);
  bool select_word_under_finger(double x, double y);

  // The terminal pane and cell under a window point.
  [[nodiscard]] std::optional<PressTarget::TerminalCell> terminal_cell_at(double x, double y) const;
  bool scroll(const WindowEvent::Wheel& wheel);
  // Ends the pointer gesture under way: a release applies it, a cancel drops every gesture.
  bool finish_gesture(bool cancelled);

  AppContext& context_;
  AppCommands& commands_;
  TouchKeyBar& key_bar_;
  PressFeedback& plates_;
  ReadOnlySelection& selection_;
  TerminalHandles& handles_;
  TouchInputPeers peers_;
  TouchPan pan_;
};

}  // namespace vexa::app
