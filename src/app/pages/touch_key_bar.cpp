// The touch layout's key bar: drawn into its overlay layer only when what it shows changed, a
// press on it acts at once, the latches modify the next key however it is typed, and a finger
// either scrolls and taps or, in finger-as-mouse mode, is the mouse.
#include "app/pages/touch_key_bar.h"
#include "app/model/app_command.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "app/input/touch_pan.h"
#include "app/model/dock_tree.h"
#include "app/model/docks_area.h"
#include "app/model/key_combo.h"
#include "app/model/session_ops.h"
#include "app/pages/press_feedback.h"
#include "app/terminal_view/find_bar.h"
#include "render/finger_pointer.h"
#include "render/hit_rects.h"
#include "render/scene_assembly.h"

namespace vexa::app {

std::uint32_t TouchKeyBar::latched_modifiers() const {
  return (ctrl_ ? modifier::ctrl : 0u) | (alt_ ? modifier::alt : 0u) |
         (shift_ ? modifier::shift : 0u);
}

void TouchKeyBar::clear_latches() {
  ctrl_ = alt_ = shift_ = false;
  refresh();
}

render::KeyBarInput TouchKeyBar::input() const {
  const WindowState& state = context_.window_state();
  render::KeyBarInput in;
  in.area = client_content_rect(context_.platform(), state);
  in.scale = context_.window().scale_factor();
  // Keys sit at whole pixels: a pan within one moves the drawn keys, not the layout.
  in.scroll = std::round(scroll_);
  in.keyboard =
      keyboard_requested_ ||
      context_.platform().content_area(state.client_width, state.client_height).soft_keyboard_shown;
  in.ctrl = ctrl_;
  in.alt = alt_;
  in.shift = shift_;
  const bool terminal = !state.dock_layout.empty() && !state.focused_leaf().sessions.empty() &&
                        is_terminal(state.active_session());
  in.pointer_mode = !terminal ? 2 : finger_mouse() ? 1 : 0;
  in.transparent_keys = context_.settings().toolbar_background == ToolbarBackground::Transparent;
  return in;
}

void TouchKeyBar::draw(const render::CellMetrics& cell, float px) {
  render::Renderer* renderer = context_.renderer();
  if (renderer == nullptr || context_.window_state().desktop_mode) return;
  const render::KeyBarInput in = input();
  const render::UiPalette& palette = context_.palette();
  const bool unchanged = drawn_input_ == in && drawn_palette_ == palette;
  if (!unchanged) {
    std::optional<render::KeyBarLayout> layout =
        render::touch_key_bar_layout(in, palette, cell, px);
    const std::size_t plates = layout ? layout->plates.size() : 0;
    for (std::size_t i = 0; i < plates; ++i)
      renderer->set_overlay(i, kKeyBarLayer, layout->plates[i]);
    for (std::size_t i = plates; i < slots_; ++i)
      renderer->set_overlay(i, kKeyBarLayer, std::nullopt);
    slots_ = plates;
    drawn_input_ = in;
    drawn_palette_ = palette;
    if (layout) scroll_ = std::clamp(scroll_, 0.0f, layout->max_scroll);
    layout_ = std::move(layout);
  }
  // round(scroll) - scroll: the part of the scroll the whole-pixel layout leaves out.
  const float offset = layout_ ? layout_->scroll - scroll_ : 0.0f;
  if (unchanged && offset == drawn_offset_) return;
  for (std::size_t i = 0; i < slots_; ++i) {
    renderer->animate_overlay(
        {i, kKeyBarLayer},
        render::OverlayAnimation{
            render::OverlayAnimation::Kind::Offset, base::Easing::Linear, {offset, 0.0f}, {}});
  }
  drawn_offset_ = offset;
}

bool TouchKeyBar::scroll_by(float dx) {
  if (!layout_ || !std::isfinite(dx)) return false;
  const float next = std::clamp(scroll_ + dx, 0.0f, layout_->max_scroll);
  if (std::abs(next - scroll_) < std::numeric_limits<float>::epsilon()) return false;
  scroll_ = next;
  refresh();
  return true;
}

void TouchKeyBar::mark_finger_session() {
  WindowState& state = context_.window_state();
  if (const auto found = find_session_path(state.dock_root, finger_pointer_session())) {
    leaf_at_path(state.dock_root, found->first)->sessions[found->second].dirty |= dirty::selection;
  }
  refresh();
}

render::SessionId TouchKeyBar::finger_pointer_session() const {
  const WindowState& state = context_.window_state();
  if (find_session_path(state.dock_root, finger_session_)) return finger_session_;
  return state.dock_layout.empty() ? render::SessionId{} : state.active_session().id;
}

void TouchKeyBar::refresh() { context_.redraw(Redraw::now()); }

bool TouchKeyBar::finger_mouse() const {
  const WindowState& state = context_.window_state();
  return !state.dock_layout.empty() && !state.focused_leaf().sessions.empty() &&
         state.active_session().finger_mouse;
}

std::optional<bool> TouchKeyBar::pointer(const PointerSample::Pointer& pointer) {
  if (context_.window_state().desktop_mode || !layout_) return std::nullopt;
  if (finger_on_bar_ && pointer.device == PointerDevice::Touch &&
      pointer.pointer_id == finger_on_bar_->id) {
    return follow_finger_on_bar(pointer);
  }
  if (!pointer.position) return std::nullopt;
  const auto x = static_cast<float>(pointer.position->x);
  const auto y = static_cast<float>(pointer.position->y);
  if (pointer.action != PointerAction::Pressed || !render::rect_contains(layout_->bar, x, y)) {
    return std::nullopt;
  }
  // The bar takes every press on it; only the primary button or finger presses a key.
  if (pointer.button.code != 0 || !pointer.primary) return true;
  const bool touch = pointer.device == PointerDevice::Touch;
  const auto kind = render::key_bar_key_at(
      *layout_, x, y, touch ? render::touch_target_size(context_.window().scale_factor()) : 0);
  if (touch) {
    finger_on_bar_ =
        Finger{pointer.pointer_id, pointer.position->x, pointer.position->x, kind, false};
    // The key's plate comes late: the finger may only pan the row.
    plates_.begin(pointer.position->x, pointer.position->y);
  } else if (kind) {
    press(*kind);
  }
  return true;
}

bool TouchKeyBar::follow_finger_on_bar(const PointerSample::Pointer& pointer) {
  Finger& finger = *finger_on_bar_;
  switch (pointer.action) {
    case PointerAction::Moved:
      if (!pointer.position || !std::isfinite(pointer.position->x)) return true;
      if (!finger.panning && std::abs(pointer.position->x - finger.start_x) < kTouchSlop) return true;
      if (!std::exchange(finger.panning, true)) plates_.clear();
      // The row follows the finger.
      scroll_by(static_cast<float>(finger.last_x - pointer.position->x));
      finger.last_x = pointer.position->x;
      return true;
    case PointerAction::Released: {
      const Finger lifted = *std::exchange(finger_on_bar_, std::nullopt);
      if (lifted.panning || !lifted.kind) {
        plates_.clear();
        return true;
      }
      plates_.hold();
      press(*lifted.kind);
      return true;
    }
    case PointerAction::Cancelled:
      finger_on_bar_.reset();
      plates_.clear();
      return true;
    case PointerAction::Pressed:
    case PointerAction::Entered:
    case PointerAction::Left: return true;
  }
  return true;
}

void TouchKeyBar::press(render::KeyBarKind kind) {
  using K = render::KeyBarKind;
  const auto soft_key = [this](NamedKey key, KeyCode code) {
    KeyEvent event;
    event.key.value = LogicalKey::Named{key};
    event.key_without_modifiers = event.key;
    event.physical_key = code;
    send_key(event);
    event.released = true;
    send_key(event);
  };
  switch (kind) {
    case K::Keyboard:
      set_soft_keyboard(!keyboard_requested_);
      break;
    case K::PointerMode:
      toggle_finger_mouse(context_.window_state().active_session().id);
      break;
    case K::Find:
      find_bar_.open();
      break;
    case K::Paste:
      (void)commands_.send(AppCommand::RunCommand{CommandId::Paste});
      break;
    case K::Escape: soft_key(NamedKey::Escape, KeyCode::Escape); break;
    case K::Tab: soft_key(NamedKey::Tab, KeyCode::Tab); break;
    case K::Return: soft_key(NamedKey::Enter, KeyCode::Enter); break;
    case K::Left: soft_key(NamedKey::ArrowLeft, KeyCode::ArrowLeft); break;
    case K::Up: soft_key(NamedKey::ArrowUp, KeyCode::ArrowUp); break;
    case K::Down: soft_key(NamedKey::ArrowDown, KeyCode::ArrowDown); break;
    case K::Right: soft_key(NamedKey::ArrowRight, KeyCode::ArrowRight); break;
    case K::Ctrl:
      ctrl_ = !ctrl_;
      break;
    case K::Alt:
      alt_ = !alt_;
      break;
    case K::Shift:
      shift_ = !shift_;
      break;
    case K::PreviousPage:
    case K::NextPage:
      if (const auto to = render::key_bar_page_scroll(*layout_, kind == K::NextPage)) scroll_ = *to;
      break;
  }
  refresh();
}

bool TouchKeyBar::toggle_finger_mouse(SessionId id) {
  Session* session = find_session_by_id_mut(context_.window_state().dock_root, id);
  if (session == nullptr || !is_terminal(*session)) return false;
  mark_finger_session();
  session->finger_mouse = !session->finger_mouse;
  finger_mouse_ = session->finger_mouse;
  // The pointer shows in this pane's middle until a finger lands.
  finger_session_ = session->id;
  finger_.reset();
  mark_finger_session();
  return true;
}

bool TouchKeyBar::set_soft_keyboard(bool visible) {
  const bool asked = context_.window().set_ime_state({ImeRequest::SoftKeyboard{visible}});
  if (!asked && keyboard_requested_ == visible) return false;
  keyboard_requested_ = visible;
  // The platform answers later: the content area is watched until it settles.
  const base::Instant now = base::clock_now(context_.clock());
  poll_until_ = now + kContentPollWindow;
  next_poll_ = now;
  refresh();
  return true;
}

bool TouchKeyBar::poll_content_area(base::Instant now) {
  if (!poll_until_ || !next_poll_) return false;
  if (now > *poll_until_) {
    poll_until_.reset();
    next_poll_.reset();
    return false;
  }
  if (now < *next_poll_) return false;
  next_poll_ = now + kContentPollStep;
  return sync_content_area();
}

std::optional<base::Instant> TouchKeyBar::content_poll_deadline() const {
  return poll_until_ ? next_poll_ : std::nullopt;
}

bool TouchKeyBar::sync_content_area() {
  const WindowState& state = context_.window_state();
  const ContentArea area =
      context_.platform().content_area(state.client_width, state.client_height);
  if (polled_area_ == area) return false;
  polled_area_ = area;
  (void)commands_.send(AppCommand::Relayout{});
  if (area.soft_keyboard_shown) keep_cursor_above_keyboard();
  refresh();
  return true;
}

bool TouchKeyBar::keep_cursor_above_keyboard() {
  WindowState& state = context_.window_state();
  if (state.desktop_mode || !state.window_active) return false;
  const ContentArea area =
      context_.platform().content_area(state.client_width, state.client_height);
  if (!area.soft_keyboard_shown || state.dock_layout.empty()) return false;
  Session& session = state.active_session_mut();
  if (!is_terminal(session)) return false;
  terminal::Terminal& terminal = *session.terminal;
  // The cursor is on the screen's last rows: at the bottom of the scrollback it shows.
  if (terminal.alternate_screen_active() || terminal.viewport_at_bottom() ||
      !terminal.cursor_position()) {
    return false;
  }
  terminal.scroll_viewport(terminal::ScrollTarget::Bottom);
  session.dirty |= dirty::content | dirty::scrollbar | dirty::selection;
  context_.redraw(Redraw::now());
  return true;
}

void TouchKeyBar::send_key(const KeyEvent& event) {
  (void)commands_.send(AppCommand::DispatchKey{event});
}

bool TouchKeyBar::type_with_latches(const std::string& text) {
  if (latched_modifiers() == 0) return false;
  const std::optional<KeyCombo> combo = typed_key_combo(text, latched_modifiers());
  if (!combo) return false;
  KeyEvent event;
  event.key.value = LogicalKey::Character{text};
  event.key_without_modifiers = event.key;
  event.text = text;
  event.text_with_all_modifiers = text;
  send_key(event);
  event.released = true;
  event.text.reset();
  event.text_with_all_modifiers.reset();
  send_key(event);
  return true;
}

void TouchKeyBar::follow_finger(const PointerSample::Pointer& pointer,
                                std::optional<render::SessionId> landed) {
  const bool up =
      pointer.action == PointerAction::Released || pointer.action == PointerAction::Cancelled;
  if (!up && pointer.position) {
    finger_ = pointer.position;
    if (landed) {
      // The pointer leaves the pane it was in.
      if (*landed != finger_session_) mark_finger_session();
      finger_session_ = *landed;
    }
  }
  mark_finger_session();
}

void TouchKeyBar::draw_finger_pointer(const Session& session,
                                      std::vector<render::ShapeVertex>& out) const {
  if (!session.finger_mouse || session.id != finger_pointer_session()) return;
  const render::GridLayout& pane = session.pane_layout;
  // The hourglass until the session's program runs.
  const auto kind =
      session.transport ? render::FingerPointerKind::Arrow : render::FingerPointerKind::Hourglass;
  // Where the finger last was, kept inside the pane; the pane's middle until one lands.
  const bool landed = finger_ && session.id == finger_session_;
  const double x = landed ? std::clamp(finger_->x - pane.x, 0.0, static_cast<double>(pane.width))
                          : pane.width / 2.0;
  const double y = landed ? std::clamp(finger_->y - pane.y, 0.0, static_cast<double>(pane.height))
                          : pane.height / 2.0;
  render::draw_finger_pointer(out, pane, static_cast<float>(x), static_cast<float>(y), kind);
}

}  // namespace vexa::app
