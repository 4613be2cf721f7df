// The touch layout's key bar: drawn into its overlay layer only when what it shows changed, a
// press on it acts at once, the latches modify the next key however it is typed, and a finger
// either scrolls and taps or, in finger-as-mouse mode, is the mouse.
#include "app/touch_key_bar.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "app/app.h"
#include "app/pane_selection.h"
#include "app/session_ops.h"
#include "render/finger_pointer.h"
#include "render/hit_rects.h"

namespace vexa::app {

// Gives the latches in the same bits as held keys: Ctrl and Shift latched yield modifier::ctrl |
// modifier::shift, no latch yields 0.
std::uint32_t TouchKeyBar::latched_modifiers() const {
  return (ctrl ? modifier::ctrl : 0u) | (alt ? modifier::alt : 0u) | (shift ? modifier::shift : 0u);
}

// The rectangle is unsigned, so a negative origin is raised to 0 first; cast as it is, -8 would
// become 4294967288.
render::PixelRect App::client_content_rect() const {
  const ContentArea area =
      platform_->content_area(window_state_.client_width, window_state_.client_height);
  return {static_cast<std::uint32_t>(std::max(area.x, 0)),
          static_cast<std::uint32_t>(std::max(area.y, 0)), area.width, area.height};
}

// Joined by OR, so a modifier both held and latched counts once.
std::uint32_t App::effective_modifiers() const {
  return keys_.modifiers() | key_bar_.latched_modifiers();
}

// Gathers what the bar's look depends on, apart from the palette. draw_key_bar compares it with
// the input last drawn, so anything new the bar is to show must go in here, or its changes would
// not be drawn.
render::KeyBarInput App::key_bar_input() const {
  render::KeyBarInput in;
  in.area = client_content_rect();
  in.scale = window_->scale_factor();
  // Keys sit at whole pixels: a pan within one moves the drawn keys, not the layout.
  in.scroll = std::round(key_bar_.scroll);
  // Counts as shown from the moment it is asked for, before the platform has answered, and also
  // when the platform reports a keyboard nobody asked for here.
  in.keyboard = key_bar_.keyboard_requested ||
                platform_->content_area(window_state_.client_width, window_state_.client_height)
                    .soft_keyboard_shown;
  in.ctrl = key_bar_.ctrl;
  in.alt = key_bar_.alt;
  in.shift = key_bar_.shift;
  // The two tests before is_terminal matter: without a dock or a session in the focused leaf there
  // is no active session to ask about.
  const bool terminal = !window_state_.dock_layout.empty() &&
                        !window_state_.focused_leaf().sessions.empty() &&
                        is_terminal(window_state_.active_session());
  // 2 stands for no terminal in focus, 1 for the finger as mouse, 0 for the finger that scrolls. A
  // page in focus gives 2 even while finger_mouse is on.
  in.pointer_mode = !terminal ? 2 : key_bar_.finger_mouse ? 1 : 0;
  in.transparent_keys = settings_.toolbar_background == ToolbarBackground::Transparent;
  return in;
}

// Works in two stages. The layout and its plates are rebuilt only when the input or the palette
// changed; a scroll within one pixel leaves both alone and merely shifts the plates already there.
void App::draw_key_bar() {
  if (!renderer_ || window_state_.desktop_mode) return;
  const render::KeyBarInput in = key_bar_input();
  const bool unchanged = key_bar_.drawn_input == in && key_bar_.drawn_palette == palette_;
  if (!unchanged) {
    std::optional<render::KeyBarLayout> layout =
        render::touch_key_bar_layout(in, palette_, fonts_.interface_cell, fonts_.interface_px);
    // No layout counts as no plates, so the second loop then empties each slot the bar had used.
    const std::size_t plates = layout ? layout->plates.size() : 0;
    for (std::size_t i = 0; i < plates; ++i) renderer_->set_overlay(i, kKeyBarLayer, layout->plates[i]);
    // Slots beyond the new count still hold old keys and must be emptied: going from 14 plates to
    // 11 clears slots 11 to 13.
    for (std::size_t i = plates; i < key_bar_.slots; ++i) {
      renderer_->set_overlay(i, kKeyBarLayer, std::nullopt);
    }
    key_bar_.slots = plates;
    key_bar_.drawn_input = in;
    key_bar_.drawn_palette = palette_;
    // The new layout may allow less scroll than the one before, so the stored scroll is brought
    // back into range.
    if (layout) key_bar_.scroll = std::clamp(key_bar_.scroll, 0.0f, layout->max_scroll);
    key_bar_.layout = std::move(layout);
  }
  // round(scroll) - scroll: the part of the scroll the whole-pixel layout leaves out.
  const float offset = key_bar_.layout ? key_bar_.layout->scroll - key_bar_.scroll : 0.0f;
  // A scroll of 10.25 is laid out at 10 and shifted by -0.25, one of 10.75 at 11 and shifted by
  // 0.25. After a rebuild the shift is sent even if it is the same, because the plates were set
  // anew.
  if (unchanged && offset == key_bar_.drawn_offset) return;
  for (std::size_t i = 0; i < key_bar_.slots; ++i) {
    renderer_->animate_overlay({i, kKeyBarLayer}, render::OverlayAnimation{render::OverlayAnimation::Kind::Offset,
                                                                           base::Easing::Linear, {offset, 0.0f}, {}});
  }
  key_bar_.drawn_offset = offset;
}

// A positive step moves toward the row's end. False means nothing moved, at either end for
// instance, and no redraw is asked for.
bool App::scroll_key_bar(float dx) {
  // std::clamp hands a NaN back unchanged, and every later sum would be NaN too, so a step that is
  // not finite is refused.
  if (!key_bar_.layout || !std::isfinite(dx)) return false;
  const float next = std::clamp(key_bar_.scroll + dx, 0.0f, key_bar_.layout->max_scroll);
  if (std::abs(next - key_bar_.scroll) < std::numeric_limits<float>::epsilon()) return false;
  key_bar_.scroll = next;
  refresh_key_bar();
  return true;
}

// The finger's pointer shares its vertices with the selection handles, hence the selection flag.
// The session is looked up afresh, as it may have been closed since the finger touched it.
void App::mark_finger_session() {
  if (const auto found = find_session_path(window_state_.dock_root, finger_pointer_session())) {
    leaf_at_path(window_state_.dock_root, found->first)->sessions[found->second].dirty |=
        dirty::selection;
  }
  refresh_key_bar();
}

// The session the finger last landed in, as long as the dock still holds it; after that the active
// one, and a default id when there are no docks.
render::SessionId App::finger_pointer_session() const {
  if (find_session_path(window_state_.dock_root, key_bar_.finger_session)) return key_bar_.finger_session;
  return window_state_.dock_layout.empty() ? render::SessionId{} : window_state_.active_session().id;
}

void App::refresh_key_bar() {
  redraw_requested_ = true;
  window_->request_redraw();
}

// None passes the sample on to whatever lies beneath, true keeps it. A finger that came down on
// the bar is followed by its id before positions are looked at, so it stays the bar's even when it
// slides off.
std::optional<bool> App::key_bar_pointer(const PointerSample::Pointer& pointer) {
  if (window_state_.desktop_mode || !key_bar_.layout) return std::nullopt;
  if (key_bar_.finger_on_bar && pointer.device == PointerDevice::Touch &&
      pointer.pointer_id == key_bar_.finger_on_bar->id) {
    return follow_key_bar_finger(pointer);
  }
  if (!pointer.position) return std::nullopt;
  const auto x = static_cast<float>(pointer.position->x);
  const auto y = static_cast<float>(pointer.position->y);
  // Only a press begins anything here; a mouse that hovers over the bar, or is released on it,
  // passes through.
  if (pointer.action != PointerAction::Pressed || !render::rect_contains(key_bar_.layout->bar, x, y)) {
    return std::nullopt;
  }
  // The bar takes every press on it; only the primary button or finger presses a key.
  if (pointer.button.code != 0 || !pointer.primary) return true;
  const bool touch = pointer.device == PointerDevice::Touch;
  const auto kind =
      render::key_bar_key_at(*key_bar_.layout, x, y, touch ? render::touch_target_size(window_->scale_factor()) : 0);
  if (touch) {
    // The finger's key is only noted and acts when the finger lifts, provided the row was not
    // panned; a mouse press acts at once. Between two keys kind is empty, yet the finger can still
    // pan from there.
    key_bar_.finger_on_bar = KeyBarFinger{pointer.pointer_id, pointer.position->x, pointer.position->x, kind, false};
    // The key's plate comes late: the finger may only pan the row.
    begin_press_feedback(pointer.position->x, pointer.position->y);
  } else if (kind) {
    press_key_bar_key(*kind);
  }
  return true;
}

// Needs finger_on_bar to be set, which key_bar_pointer checks before calling. Each path returns
// true: the sample is the bar's whatever comes of it.
bool App::follow_key_bar_finger(const PointerSample::Pointer& pointer) {
  KeyBarFinger& finger = *key_bar_.finger_on_bar;
  switch (pointer.action) {
    case PointerAction::Moved:
      if (!pointer.position || !std::isfinite(pointer.position->x)) return true;
      // last_x is left alone inside the slop, so the first step covers the whole way from the
      // press: down at x 200 and past the slop at 180, the row scrolls by 20 at once.
      if (!finger.panning && std::abs(pointer.position->x - finger.start_x) < kTouchSlop) return true;
      // Clears the plate just once, at the move that begins the pan. panning is not taken back, so
      // the release will press no key.
      if (!std::exchange(finger.panning, true)) clear_press_highlight();
      // The row follows the finger.
      scroll_key_bar(static_cast<float>(finger.last_x - pointer.position->x));
      finger.last_x = pointer.position->x;
      return true;
    case PointerAction::Released: {
      // The finger leaves the bar's state before its key acts. From here on the reference above
      // points at nothing, and only the copy may be read.
      const KeyBarFinger lifted = *std::exchange(key_bar_.finger_on_bar, std::nullopt);
      if (lifted.panning || !lifted.kind) {
        clear_press_highlight();
        return true;
      }
      hold_press_highlight();
      press_key_bar_key(*lifted.kind);
      return true;
    }
    case PointerAction::Cancelled:
      key_bar_.finger_on_bar.reset();
      clear_press_highlight();
      return true;
    case PointerAction::Pressed:
    case PointerAction::Entered:
    case PointerAction::Left: return true;
  }
  return true;
}

// A key either changes the bar's own state, runs a command or goes to dispatch_key as a keystroke.
// Whichever it was, the bar is refreshed at the end.
void App::press_key_bar_key(render::KeyBarKind kind) {
  using K = render::KeyBarKind;
  // Sends a press and its release, as a real key would. The event names no modifiers; the latches
  // are joined to the held keys in effective_modifiers.
  const auto soft_key = [this](NamedKey key, KeyCode code) {
    KeyEvent event;
    event.key.value = LogicalKey::Named{key};
    event.key_without_modifiers = event.key;
    event.physical_key = code;
    dispatch_key(event);
    event.released = true;
    dispatch_key(event);
  };
  switch (kind) {
    // Turns round what was last asked for, not what the platform shows at the moment.
    case K::Keyboard: set_soft_keyboard(!key_bar_.keyboard_requested); break;
    case K::PointerMode:
      if (is_terminal(window_state_.active_session())) {
        key_bar_.finger_mouse = !key_bar_.finger_mouse;
        // Marked after the switch, so that the pane is drawn again with the pointer now there or
        // now gone.
        mark_finger_session();
      }
      break;
    case K::Find: open_search_bar(); break;
    case K::Paste: paste_shortcut(); break;
    case K::Escape: soft_key(NamedKey::Escape, KeyCode::Escape); break;
    case K::Tab: soft_key(NamedKey::Tab, KeyCode::Tab); break;
    case K::Return: soft_key(NamedKey::Enter, KeyCode::Enter); break;
    case K::Left: soft_key(NamedKey::ArrowLeft, KeyCode::ArrowLeft); break;
    case K::Up: soft_key(NamedKey::ArrowUp, KeyCode::ArrowUp); break;
    case K::Down: soft_key(NamedKey::ArrowDown, KeyCode::ArrowDown); break;
    case K::Right: soft_key(NamedKey::ArrowRight, KeyCode::ArrowRight); break;
    case K::Ctrl: key_bar_.ctrl = !key_bar_.ctrl; break;
    case K::Alt: key_bar_.alt = !key_bar_.alt; break;
    case K::Shift: key_bar_.shift = !key_bar_.shift; break;
    case K::PreviousPage:
    case K::NextPage:
      // The layout exists here, since key_bar_pointer takes no press without one. With no page to
      // go to, the scroll stays as it is.
      if (const auto to = render::key_bar_page_scroll(*key_bar_.layout, kind == K::NextPage)) {
        key_bar_.scroll = *to;
      }
      break;
  }
  refresh_key_bar();
}

// False only when the window refuses the request and the wish was the same already. A refused
// request that differs from the last wish is still noted and watched for.
bool App::set_soft_keyboard(bool visible) {
  const bool asked = window_->set_ime_state({ImeRequest::SoftKeyboard{visible}});
  if (!asked && key_bar_.keyboard_requested == visible) return false;
  key_bar_.keyboard_requested = visible;
  // The platform answers later: the content area is watched until it settles.
  const base::Instant now = base::clock_now(clock_);
  key_bar_.poll_until = now + kContentPollWindow;
  // The first poll is due at once; poll_until limits how long the watching goes on.
  key_bar_.next_poll = now;
  refresh_key_bar();
  return true;
}

// Both times are set and cleared together. Once the window has passed, the watch ends itself, and
// content_poll_deadline stops asking for calls. True means the area had changed.
bool App::poll_content_area(base::Instant now) {
  if (!key_bar_.poll_until || !key_bar_.next_poll) return false;
  if (now > *key_bar_.poll_until) {
    key_bar_.poll_until.reset();
    key_bar_.next_poll.reset();
    return false;
  }
  if (now < *key_bar_.next_poll) return false;
  // Counted from the present call and not from the time that was due, so a late call leads to one
  // poll and not to several in a row.
  key_bar_.next_poll = now + kContentPollStep;
  return sync_content_area();
}

std::optional<base::Instant> App::content_poll_deadline() const {
  return key_bar_.poll_until ? key_bar_.next_poll : std::nullopt;
}

// The area last seen is the gate: as long as it is equal, a poll costs no layout and no redraw.
bool App::sync_content_area() {
  const ContentArea area =
      platform_->content_area(window_state_.client_width, window_state_.client_height);
  if (key_bar_.polled_area == area) return false;
  key_bar_.polled_area = area;
  relayout();
  // Comes after relayout, so the terminal already has its new size when it is asked whether its
  // view is at the bottom.
  if (area.soft_keyboard_shown) keep_cursor_above_keyboard();
  refresh_key_bar();
  return true;
}

// Brings the active terminal to the end of its scrollback while the soft keyboard is up. The
// alternate screen, a view already at the bottom and a terminal without a cursor position are left
// alone.
bool App::keep_cursor_above_keyboard() {
  if (window_state_.desktop_mode || !window_active_) return false;
  const ContentArea area =
      platform_->content_area(window_state_.client_width, window_state_.client_height);
  if (!area.soft_keyboard_shown || window_state_.dock_layout.empty()) return false;
  Session& session = window_state_.active_session_mut();
  if (!is_terminal(session)) return false;
  terminal::Terminal& terminal = *session.terminal;
  // The cursor is on the screen's last rows: at the bottom of the scrollback it shows.
  if (terminal.alternate_screen_active() || terminal.viewport_at_bottom() ||
      !terminal.cursor_position()) {
    return false;
  }
  terminal.scroll_viewport(terminal::ScrollTarget::Bottom);
  // The jump changes the rows shown, the thumb's place and where a selection is drawn, so all
  // three are marked.
  session.dirty |= dirty::content | dirty::scrollbar | dirty::selection;
  redraw_requested_ = true;
  return true;
}

// Turns typed text into a keystroke, so that a latch also works on text that came without a key
// event. False means the text was not used and remains the caller's to type.
bool App::type_with_sticky_modifiers(const std::string& text) {
  if (key_bar_.latched_modifiers() == 0) return false;
  // The combo only tells whether this text can stand for a key with these latches; the event
  // itself is built from the text.
  const std::optional<KeyCombo> combo = typed_key_combo(text, key_bar_.latched_modifiers());
  if (!combo) return false;
  KeyEvent event;
  event.key.value = LogicalKey::Character{text};
  event.key_without_modifiers = event.key;
  event.text = text;
  event.text_with_all_modifiers = text;
  dispatch_key(event);
  event.released = true;
  // The text goes with the press alone; left in the release, it could be typed a second time.
  event.text.reset();
  event.text_with_all_modifiers.reset();
  dispatch_key(event);
  return true;
}

// Fills one terminal's handle vertices from scratch: the finger's pointer if this session has it,
// then the selection's handles.
void App::update_finger_pointer(Session& session, render::Renderer& renderer) {
  auto access = renderer.terminal_view(session.id);
  if (!access) return;
  std::vector<render::ShapeVertex>& out = access->view.vertices.selection_handles;
  // Emptied before the test for the pointer: this is how the pointer vanishes from a pane the
  // finger has left.
  out.clear();
  const render::GridLayout& pane = session.pane_layout;
  if (key_bar_.finger_mouse && session.id == finger_pointer_session()) {
    // The hourglass until the session's program runs.
    const auto kind = session.transport ? render::FingerPointerKind::Arrow
                                        : render::FingerPointerKind::Hourglass;
    // Where the finger last was, kept inside the pane; the pane's middle until one lands.
    const bool landed = key_bar_.finger && session.id == key_bar_.finger_session;
    // Window points become pane points and are kept inside: for a pane at x 300 with width 400, a
    // finger at 750 gives 450, cut to 400, the right edge.
    const double x = landed ? std::clamp(key_bar_.finger->x - pane.x, 0.0, static_cast<double>(pane.width))
                            : pane.width / 2.0;
    const double y = landed ? std::clamp(key_bar_.finger->y - pane.y, 0.0, static_cast<double>(pane.height))
                            : pane.height / 2.0;
    render::draw_finger_pointer(out, pane, static_cast<float>(x), static_cast<float>(y), kind);
  }
  draw_terminal_selection_handles(session, out);
  // One upload carries both, so it must follow the last vertex added.
  access->view.grid.selection_handles.upload(access->backend, out);
}

// Tells the finger that is the mouse from the finger that touches. The first has its place noted
// for the drawn pointer and goes on with none; the second is tracked in key_bar_.pan from press to
// release and answered here.
std::optional<bool> App::touch_pointer(const PointerSample::Pointer& pointer) {
  if (pointer.device != PointerDevice::Touch) return std::nullopt;
  // A tab moved from its menu follows the finger as it would the mouse.
  if (std::holds_alternative<TabMove>(docking_.gesture)) return std::nullopt;
  // As the mouse, the primary finger goes the mouse's road and draws its pointer; other
  // fingers do nothing.
  if (key_bar_.finger_mouse) {
    if (!pointer.primary) return false;
    const bool up =
        pointer.action == PointerAction::Released || pointer.action == PointerAction::Cancelled;
    // Lifting does not move the pointer, which stays drawn where the finger last was.
    if (!up && pointer.position) {
      key_bar_.finger = pointer.position;
      if (const auto hit = terminal_pane_at(pointer.position->x, pointer.position->y)) {
        const render::SessionId landed =
            leaf_at_path(window_state_.dock_root, hit->path)->sessions[hit->index].id;
        // The pointer leaves the pane it was in.
        if (landed != key_bar_.finger_session) mark_finger_session();
        // Set only after the old session was marked, because mark_finger_session reads this field;
        // the other way round, the pane left behind would keep its pointer.
        key_bar_.finger_session = landed;
      }
    }
    // Marked at each sample, for a move within the same pane also needs its vertices rebuilt.
    mark_finger_session();
    return std::nullopt;
  }
  TouchPan& pan = key_bar_.pan;
  // The tab has this finger now, so its samples go on as the mouse's, the last one included.
  if (pan.down && pan.handed_on && pan.id == pointer.pointer_id) {
    if (pointer.action == PointerAction::Released || pointer.action == PointerAction::Cancelled) {
      pan = TouchPan{};
    }
    return std::nullopt;
  }
  switch (pointer.action) {
    case PointerAction::Pressed:
      if (!pointer.primary || !pointer.position) return false;
      pan = TouchPan{};
      pan.id = pointer.pointer_id;
      pan.start = pan.last = *pointer.position;
      pan.down = true;
      // Text handles are tried before the terminal's, and a grab returns before the list drag and
      // the long press are armed.
      if (grab_text_selection_handle(pan.start.x, pan.start.y) ||
          grab_terminal_selection_handle(pan.start.x, pan.start.y)) {
        pan.consumed = true;
        return true;
      }
      pan.long_press_at = base::clock_now(clock_) + kLongPressDelay;
      arm_drag_scroll(pan.start.x, pan.start.y);
      return begin_press_feedback(pan.start.x, pan.start.y);
    case PointerAction::Moved: {
      if (!pan.down || pan.id != pointer.pointer_id || !pointer.position) return false;
      // While a handle is held it gets the moves, so the selection grows and nothing scrolls
      // beneath it.
      if (text_selections_.drag && text_selections_.drag->handle_grab) {
        return extend_text_selection(pointer.position->x, pointer.position->y);
      }
      if (terminal_handle_drag_) {
        return drag_terminal_selection_handle(pointer.position->x, pointer.position->y);
      }
      if (const auto dragged = drag_scroll_to(pointer.position->x, pointer.position->y)) {
        if (*dragged) {
          pan.dragging = true;
          pan.long_press_at.reset();
          clear_press_highlight();
        }
        return *dragged;
      }
      const double dy = pointer.position->y - pan.last.y;
      if (!pan.dragging && std::abs(pointer.position->y - pan.start.y) < kTouchSlop &&
          std::abs(pointer.position->x - pan.start.x) < kTouchSlop) {
        return follow_press_feedback(pointer.position->x, pointer.position->y);
      }
      // A sideways move past the slop is a drag too: it calls off the tap and the long press,
      // though only its vertical part is sent as a wheel turn.
      pan.dragging = true;
      pan.long_press_at.reset();
      clear_press_highlight();
      pan.last = *pointer.position;
      window_state_.last_cursor_x = pan.start.x;
      window_state_.last_cursor_y = pan.start.y;
      return on_scroll(WindowEvent::Wheel{WheelUnit::Pixels, 0.0f, static_cast<float>(dy), 1});
    }
    case PointerAction::Released: {
      if (!pan.down || pan.id != pointer.pointer_id) return false;
      const TouchPan ended = std::exchange(pan, TouchPan{});
      if (ended.consumed || ended.dragging) clear_press_highlight();
      // Read before the gesture is ended. An armed list counts as well, so its drag is closed even
      // if the finger never moved.
      const bool handle = (text_selections_.drag && text_selections_.drag->handle_grab) ||
                          terminal_handle_drag_ || drag_scrolls_.gesture;
      if (handle && finish_pointer_gesture(GestureEnd::Released)) return true;
      if (ended.consumed) return false;
      // A step of zero in the ended phase tells the scroll that no more moves follow.
      if (ended.dragging) {
        return on_scroll(WindowEvent::Wheel{WheelUnit::Pixels, 0.0f, 0.0f,
                                            static_cast<std::uint8_t>(GesturePhase::Ended)});
      }
      // The press feedback may take the tap upon itself; its answer then stands for the tap's.
      if (const auto deferred = defer_tap(ended.start.x, ended.start.y)) return *deferred;
      return touch_tap(ended.start.x, ended.start.y);
    }
    case PointerAction::Cancelled:
      return finish_pointer_gesture(GestureEnd::Cancelled);
    case PointerAction::Entered:
    case PointerAction::Left:
      return false;
  }
  return false;
}

bool App::service_touch_long_press(base::Instant now) {
  TouchPan& pan = key_bar_.pan;
  // A finger that lifted or began to drag has no long press left, whatever the deadline says.
  if (!pan.down || pan.dragging || !pan.long_press_at || now < *pan.long_press_at) return false;
  pan.long_press_at.reset();
  pan.consumed = true;
  clear_press_highlight();
  const double x = pan.start.x;
  const double y = pan.start.y;
  if (long_press_page_field(x, y)) return true;
  const PressTarget target = hit_test(static_cast<float>(x), static_cast<float>(y), true);
  // A status card's text is selected as a page's is, once it is the text being selected.
  if (const auto* card = target.get<PressTarget::StatusCard>(); card != nullptr && !card->button) {
    bind_status_card_text(card->session);
  }
  if (text_selection_long_press(x, y)) return true;
  if (const auto* chrome = target.get<PressTarget::Chrome>()) {
    // Other chrome has no long press, and with consumed set its button is not clicked on release
    // either.
    if (chrome->hit.kind != render::ChromeButton::Tab) return false;
    // The cursor goes to the press point before the tab is pressed, since the drag that follows
    // runs on the mouse's road.
    window_state_.last_cursor_x = x;
    window_state_.last_cursor_y = y;
    pan.handed_on = press_tab(chrome->path, chrome->hit.index, static_cast<float>(x),
                              static_cast<float>(y));
    return pan.handed_on;
  }
  return target.is<PressTarget::TerminalCell>() && select_word_under_finger(x, y);
}

std::optional<base::Instant> App::touch_long_press_deadline() const {
  const TouchPan& pan = key_bar_.pan;
  return pan.down && !pan.dragging ? pan.long_press_at : std::nullopt;
}

bool App::select_word_under_finger(double x, double y) {
  const std::optional<PaneHit> hit = terminal_pane_at(x, y);
  if (!hit) return false;
  focus_session(hit->path, hit->index);
  Session& session = window_state_.active_session_mut();
  if (!is_terminal(session)) return false;
  terminal::Terminal& terminal = *session.terminal;
  const auto word = terminal.select_word_at(base::Row(viewport_top_row(terminal) + hit->cell.first),
                                            base::Col(hit->cell.second));
  if (!word) return false;
  const bool changed = set_terminal_selection(selection_target(session), SelectionEnds{word->start, word->end});
  if (changed) mark_redraw();
  return changed;
}

bool App::touch_tap(double x, double y) {
  using T = PressTarget;
  const PressTarget target = hit_test(static_cast<float>(x), static_cast<float>(y), true);
  if (const auto tapped = tap_selectable_text(target, x, y)) return *tapped;
  const auto* card = target.get<T::StatusCard>();
  // The menu, the dialog, the focus list, the toasts, the pages and the status card's buttons
  // take a tap as a click of their own.
  if (focus_list_ || target.is<T::MenuItem>() || target.is<T::OutsideMenu>() ||
      target.is<T::DialogElement>() || target.is<T::OutsideDialog>() ||
      target.is<T::PageElement>() || target.is<T::OutsidePage>() ||
      target.is<T::UnfocusedPagePane>() || target.is<T::ToastButton>() ||
      (card != nullptr && card->button)) {
    return synthesize_click(x, y);
  }
  if (const auto* chrome = target.get<T::Chrome>()) {
    // cancel_dock_gesture stands first in the ||, so the drag a press may have begun is dropped
    // whatever the press returned.
    if (chrome->hit.kind == render::ChromeButton::Tab) {
      const bool pressed = press_tab(chrome->path, chrome->hit.index, static_cast<float>(x),
                                     static_cast<float>(y));
      // A tap is a press and its release at once: no drag follows.
      return cancel_dock_gesture() || pressed;
    }
    return activate_chrome_button(chrome->hit.kind, chrome->path, chrome->hit.index);
  }
  if (const auto* cell = target.get<T::TerminalCell>()) return focus_session(cell->path, cell->index);
  if (const auto* thumb = target.get<T::ScrollbarThumb>()) {
    return focus_session(thumb->path, thumb->index);
  }
  if (const auto* track = target.get<T::ScrollbarTrack>()) {
    return focus_session(track->path, track->index);
  }
  return false;
}

// None leaves the tap to touch_tap's other cases. A value comes only from a card's text or from
// opening the menu on a selection.
std::optional<bool> App::tap_selectable_text(const PressTarget& target, double x, double y) {
  using T = PressTarget;
  const auto* card = target.get<T::StatusCard>();
  const auto* dialog = target.get<T::DialogElement>();
  const auto* page = target.get<T::PageElement>();
  if (!(card != nullptr && !card->button) && !(dialog != nullptr && !dialog->element) &&
      !(page != nullptr && !page->element)) {
    return std::nullopt;
  }
  const bool focused = card != nullptr && bind_status_card_text(card->session);
  const auto fx = static_cast<float>(x);
  const auto fy = static_cast<float>(y);
  // On the text itself: a tap beside the rows is not one on the selection's clamped end.
  if (text_point_at(text_selection_target(), fx, fy, true) && point_in_text_selection(fx, fy)) {
    // Without bounds there is nowhere to put the menu, and the tap goes on as one outside the
    // selection.
    if (const auto bounds = text_selection_bounds(std::nullopt)) {
      return open_selection_menu(*bounds) || focused;
    }
  }
  // A dialog's and a page's text take the tap as their own click, which lets it go.
  if (card == nullptr) return std::nullopt;
  return clear_text_selection() || focused;
}

// Sends a press and a release through the pointer road, so the layers that know only clicks need
// no touch code of their own.
bool App::synthesize_click(double x, double y) {
  PointerSample::Pointer pointer;
  pointer.position = PointPx{x, y};
  pointer.button = PointerButton{0, 0};
  pointer.action = PointerAction::Pressed;
  const bool outer = std::exchange(press_feedback_.synthesizing, true);
  bool changed = on_pointer_sample({pointer});
  pointer.action = PointerAction::Released;
  changed |= on_pointer_sample({pointer});
  press_feedback_.synthesizing = outer;
  // The click stood for a finger: the input stays in touch mode.
  window_state_.touch_mode = true;
  return changed;
}

bool App::two_finger_pan(const GestureRecord& gesture) {
  if (gesture.kind != GestureKind::Pan) return false;
  // Two fingers pan: the first one is not held still.
  key_bar_.pan.long_press_at.reset();
  if (gesture.phase == GesturePhase::Changed) {
    return on_scroll(WindowEvent::Wheel{WheelUnit::Pixels, gesture.dx, gesture.dy, 1});
  }
  if (gesture.phase == GesturePhase::Ended || gesture.phase == GesturePhase::Cancelled) {
    return on_scroll(WindowEvent::Wheel{WheelUnit::Pixels, 0.0f, 0.0f,
                                        static_cast<std::uint8_t>(GesturePhase::Ended)});
  }
  return false;
}

}  // namespace vexa::app
