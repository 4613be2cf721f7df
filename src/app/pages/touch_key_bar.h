// TouchKeyBar: the touch layout's key bar and the bands around the docks. It owns the latches,
// the row's scroll, the finger on the bar, the finger-as-mouse choice and its pointer, the soft
// keyboard's request and the content area's poll while it comes or goes, and what was drawn
// last, so that an unchanged bar uploads nothing. A press on the bar acts at once, a finger's
// on its lift unless it panned the row; the latches modify the next key however it is typed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/input/input_tracker.h"
#include "app/model/app_commands.h"
#include "app/model/app_context.h"
#include "app/model/key_event.h"
#include "app/model/platform_services.h"
#include "app/model/session.h"
#include "app/model/window_event.h"
#include "base/clock.h"
#include "render/backend_types.h"
#include "render/key_bar.h"
#include "render/overlay_layer.h"
#include "render/session_id.h"
#include "render/ui_palette.h"

namespace vexa::app {

// The overlay layer of the key bar: over the pages, under the dialog and the menu.
inline constexpr render::OverlayLayer kKeyBarLayer = render::OverlayLayer::Panels;

// After the soft keyboard is asked for or away, the content area is polled this often, this long.
inline constexpr base::Duration kContentPollStep = base::Duration::from_millis(16);
inline constexpr base::Duration kContentPollWindow = base::Duration::from_millis(900);

class FindBar;
class PressFeedback;

class TouchKeyBar {
 public:
  // Its keys go up as the window's keys (AppCommand::DispatchKey), its Paste as the Paste
  // command, and a change of the content area as a relayout; Find opens the find bar, and a
  // finger on a key shows its press plate (press_feedback.h).
  TouchKeyBar(AppContext& context, AppCommands& commands, FindBar& find_bar, PressFeedback& plates)
      : context_(context), commands_(commands), find_bar_(find_bar), plates_(plates) {}

  [[nodiscard]] render::KeyBarInput input() const;
  void draw(const render::CellMetrics& cell, float px);
  // Requests a frame, in which the bar is drawn again when what it shows changed.
  void refresh();
  // A press on the bar presses its key (a finger's on its lift, unless it panned the row);
  // none when the bar does not take the pointer.
  std::optional<bool> pointer(const PointerSample::Pointer& pointer);
  void press(render::KeyBarKind kind);
  // Pans the row by dx pixels; within the same whole pixel only the drawn keys' offset moves.
  bool scroll_by(float dx);
  // A cancelled contact: the finger on the bar presses nothing when it lifts.
  void cancel_finger() { finger_on_bar_.reset(); }

  [[nodiscard]] std::uint32_t latched_modifiers() const;
  // After the key they modify.
  void clear_latches();
  // One character typed with latched modifiers, as the key they make; false when none are
  // latched or the text is not one character.
  bool type_with_latches(const std::string& text);

  // Asks the platform for the soft keyboard, or to hide it; the content area is then polled
  // every 16 ms for 900 ms. False when nothing changed.
  bool set_soft_keyboard(bool visible);
  bool poll_content_area(base::Instant now);
  [[nodiscard]] std::optional<base::Instant> content_poll_deadline() const;

  // A finger acts as the mouse in the active session: presses, drags and releases of the left
  // button. "Mouse" chooses it session by session; a new session takes the last choice.
  [[nodiscard]] bool finger_mouse() const;
  [[nodiscard]] bool new_session_finger_mouse() const { return finger_mouse_; }
  // Switches the session's finger between the mouse and touch; the pointer then shows in its
  // pane's middle until a finger lands. False for a session that is no terminal or is gone.
  bool toggle_finger_mouse(SessionId id);
  // The primary finger acting as the mouse: its pointer follows it into the terminal pane it
  // landed in.
  void follow_finger(const PointerSample::Pointer& pointer,
                     std::optional<render::SessionId> landed);
  // The finger-as-mouse pointer, when it is drawn in the session's pane.
  void draw_finger_pointer(const Session& session, std::vector<render::ShapeVertex>& out) const;

  [[nodiscard]] bool ctrl() const { return ctrl_; }
  [[nodiscard]] bool alt() const { return alt_; }
  [[nodiscard]] bool shift() const { return shift_; }
  [[nodiscard]] float scroll() const { return scroll_; }
  [[nodiscard]] const std::optional<render::KeyBarLayout>& layout() const { return layout_; }

 private:
  // A finger on the bar: its lift presses the key it landed on, unless it panned the row.
  struct Finger {
    std::uint64_t id = 0;
    double start_x = 0.0;
    double last_x = 0.0;
    std::optional<render::KeyBarKind> kind;
    bool panning = false;
  };

  bool follow_finger_on_bar(const PointerSample::Pointer& pointer);
  bool sync_content_area();
  // With the soft keyboard up, the active terminal shows its cursor row.
  bool keep_cursor_above_keyboard();
  void mark_finger_session();
  // The pane the finger pointer is drawn in: the finger's last, else the active session's.
  render::SessionId finger_pointer_session() const;

  // A key of the bar, or a character typed with latches, through the App's key stages.
  void send_key(const KeyEvent& event);

  AppContext& context_;
  AppCommands& commands_;
  FindBar& find_bar_;
  PressFeedback& plates_;
  bool ctrl_ = false;
  bool alt_ = false;
  bool shift_ = false;
  // The last choice of "Mouse", for new sessions.
  bool finger_mouse_ = false;
  // The soft keyboard was asked for (it may not show: X11 has none).
  bool keyboard_requested_ = false;
  // The row's scroll; the keys are laid out at its whole pixels and drawn shifted by the rest.
  float scroll_ = 0.0f;
  std::optional<Finger> finger_on_bar_;
  // The content area's poll while the soft keyboard comes or goes, and what it last answered.
  std::optional<base::Instant> poll_until_;
  std::optional<base::Instant> next_poll_;
  std::optional<ContentArea> polled_area_;
  // Where the finger acting as the mouse last was, and the pane it was in; its pointer stays.
  std::optional<PointPx> finger_;
  render::SessionId finger_session_;
  // What was drawn last, and its layout.
  std::optional<render::KeyBarInput> drawn_input_;
  std::optional<render::UiPalette> drawn_palette_;
  std::optional<render::KeyBarLayout> layout_;
  std::size_t slots_ = 0;
  float drawn_offset_ = 0.0f;
};

}  // namespace vexa::app
