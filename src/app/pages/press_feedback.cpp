/*
 * Follows a press from contact to lift by means of a target waiting for its plate, a target whose
 * plate is shown, and a tap held back. begin() starts one of the first two, follow() drops it, and
 * defer_tap() or hold() settles it at the lift. Whatever is timed is finished by service(), and
 * deadline() tells when that is next due. Targets are compared through the hit test again before a
 * plate stays or a delayed tap acts.
 */
#include "app/pages/press_feedback.h"
#include "app/model/app_command.h"
#include "app/model/window_state.h"

#include <algorithm>
#include <utility>

#include "render/renderer.h"

namespace vexa::app {

namespace {

using T = PressTarget;

// An empty optional stands for the space around the elements, which counts as neither row nor
// button.
bool on_row_or_button(const PressTarget& target) {
  if (const auto* menu = target.get<T::MenuItem>()) return menu->row.has_value();
  if (const auto* dialog = target.get<T::DialogElement>()) {
    return dialog->element && std::holds_alternative<render::DialogTarget::Item>(dialog->element->value);
  }
  if (const auto* page = target.get<T::PageElement>()) {
    return page->element && (std::holds_alternative<render::PageHit::Row>(page->element->value) ||
                             std::holds_alternative<render::PageHit::Button>(page->element->value));
  }
  return false;
}

}  // namespace

bool delays_press_highlight(const PressTarget& target, bool desktop) {
  if (const auto* chrome = target.get<T::Chrome>()) {
    return !desktop && chrome->hit.kind == render::ChromeButton::Tab;
  }
  if (const auto* key = target.get<T::KeyBarKey>()) return key->key.has_value();
  // A row's body, its number and its close button; a dock's header shows at once.
  if (const auto* list = target.get<T::FocusListItem>()) {
    // Relies on the order of the kinds: those up to kClose wait, later ones do not.
    return list->item && list->item->kind <= render::FocusPopoverItem::kClose;
  }
  return on_row_or_button(target);
}

// Narrower than the delayed highlight: buttons, tabs and bar keys may get a late plate, but their
// taps are not held back.
bool defers_tap(const PressTarget& target) {
  if (const auto* menu = target.get<T::MenuItem>()) return menu->row.has_value();
  if (const auto* list = target.get<T::FocusListItem>()) {
    return list->item && list->item->kind == render::FocusPopoverItem::kRow;
  }
  const auto* page = target.get<T::PageElement>();
  return page != nullptr && page->element &&
         std::holds_alternative<render::PageHit::Row>(page->element->value);
}

bool plates_mouse_press(const PressTarget& target) {
  return target.is<T::MenuItem>() || target.is<T::DialogElement>() || target.is<T::PageElement>() ||
         target.is<T::FocusListItem>() || target.is<T::ToastButton>();
}

// shown_ changes only once a plate is really drawn; without a rectangle or a renderer it keeps its
// value.
bool PressFeedback::show(const PressTarget& target, bool released) {
  const std::optional<render::PixelRect> rect = hits_.plate_rect(target);
  render::Renderer* renderer = context_.renderer();
  if (!rect || renderer == nullptr) return false;
  render::Rgba tint = context_.palette().accent_tint.color.rgba;
  // A tap that waits shows a stronger plate than a finger still down.
  if (released) tint.a = std::min(1.0f, tint.a * 1.5f);
  render::OverlayContent content;
  content.rect = *rect;
  content.surface_color = render::Rgba{};
  content.shapes.push_back({*rect, tint});
  renderer->set_overlay(kPressHighlightSlot, kPressHighlightLayer, content);
  shown_ = target;
  context_.redraw(Redraw::now());
  return true;
}

// Drops the timers and the waiting target even when no plate is shown; the result tells only
// whether a plate was removed. A deferred tap survives this, and cancel() is what drops it.
bool PressFeedback::clear() {
  pending_.reset();
  show_at_.reset();
  hold_until_.reset();
  if (!std::exchange(shown_, std::nullopt)) return false;
  if (render::Renderer* renderer = context_.renderer()) {
    renderer->set_overlay(kPressHighlightSlot, kPressHighlightLayer, std::nullopt);
  }
  context_.redraw(Redraw::now());
  return true;
}

bool PressFeedback::begin(double x, double y) {
  bool changed = clear();
  PressTarget target = hits_.at(static_cast<float>(x), static_cast<float>(y), true);
  // A target without a plate rectangle is not tracked, so follow() and defer_tap() find nothing
  // for it.
  if (!hits_.plate_rect(target)) return changed;
  if (delays_press_highlight(target, context_.window_state().desktop_mode)) {
    pending_ = std::move(target);
    show_at_ = base::clock_now(context_.clock()) + kHighlightDelay;
    return changed;
  }
  // show() stands first so that an earlier change cannot skip it.
  return show(target, false) || changed;
}

bool PressFeedback::follow(double x, double y) {
  const std::optional<PressTarget>& pressed = shown_ ? shown_ : pending_;
  if (!pressed) return false;
  // The whole target is compared, so sliding from row 3 to row 4 drops the plate, and sliding back
  // does not restore it.
  if (hits_.at(static_cast<float>(x), static_cast<float>(y), true) == *pressed)
    return false;
  return clear();
}

std::optional<bool> PressFeedback::defer_tap(double x, double y) {
  // A copy, because pending_ is emptied below before the target is stored with the tap.
  const std::optional<PressTarget> pressed = shown_ ? shown_ : pending_;
  if (!pressed || !defers_tap(*pressed)) {
    hold();
    return std::nullopt;
  }
  if (!shown_) show(*pressed, true);
  pending_.reset();
  show_at_.reset();
  // A press at 0 ms lifted at 60 ms shows its plate at 60 and acts at 160.
  tap_ = DeferredTap{PointPx{x, y}, *pressed, base::clock_now(context_.clock()) + kTapDelay};
  return true;
}

bool PressFeedback::hold() {
  // A plate already shown goes with the lift; one still due shows now, for a while.
  if (shown_ || !pending_) return clear();
  const PressTarget target = *std::exchange(pending_, std::nullopt);
  show_at_.reset();
  if (!show(target, true)) return false;
  // A press at 0 ms lifted at 40 ms keeps its late plate until 140.
  hold_until_ = base::clock_now(context_.clock()) + kTapHold;
  return true;
}

std::optional<PressTarget> PressFeedback::mouse_press(const PointerSample::Pointer& pointer) {
  if (pointer.device == PointerDevice::Touch || synthesizing_ ||
      pointer.action != PointerAction::Pressed || pointer.button.code != 0 || !pointer.position) {
    return std::nullopt;
  }
  PressTarget target = hits_.at(static_cast<float>(pointer.position->x),
                                         static_cast<float>(pointer.position->y), false);
  if (!plates_mouse_press(target)) return std::nullopt;
  // Shown before the press acts: what it does may take the element's layout away for a frame.
  show(target, false);
  // Returned even when no plate could be drawn; follow_mouse() takes it back to compare layers.
  return target;
}

bool PressFeedback::follow_mouse(const PointerSample::Pointer& pointer,
                                 const std::optional<PressTarget>& pressed) {
  if (pointer.device == PointerDevice::Touch || synthesizing_ || pointer.button.code != 0) {
    return false;
  }
  if (pointer.action == PointerAction::Released || pointer.action == PointerAction::Cancelled) {
    return clear();
  }
  // The press may have closed the layer it landed on (a menu, a dialog, the focus list).
  if (!pressed || !shown_ ||
      hits_.at(static_cast<float>(pointer.position->x),
                        static_cast<float>(pointer.position->y), false)
              .value.index() == pressed->value.index()) {
    return pressed.has_value() && shown_.has_value();
  }
  return clear();
}

bool PressFeedback::run_deferred_tap() {
  // Taken out before anything is sent, so the same tap cannot run twice.
  const std::optional<DeferredTap> tap = std::exchange(tap_, std::nullopt);
  if (!tap) return false;
  bool changed = clear();
  // What lies under the tap may have moved meanwhile (a list scrolled, a menu closed).
  if (hits_.at(static_cast<float>(tap->at.x), static_cast<float>(tap->at.y), true) !=
      tap->target) {
    return changed;
  }
  // Sent first, so that a cleared plate does not short-circuit the tap.
  return commands_.send(AppCommand::TouchTap{tap->at.x, tap->at.y}) || changed;
}

bool PressFeedback::cancel() {
  tap_.reset();
  return clear();
}

// Each step checks its own time, so one late call can do several. Running the tap clears the hold
// time as well, which leaves the last step nothing to do.
bool PressFeedback::service(base::Instant now) {
  bool changed = false;
  if (show_at_ && now >= *show_at_ && pending_) {
    const PressTarget target = *std::exchange(pending_, std::nullopt);
    show_at_.reset();
    changed |= show(target, false);
  }
  if (tap_ && now >= tap_->due) changed |= run_deferred_tap();
  if (hold_until_ && now >= *hold_until_) {
    changed |= clear();
  }
  return changed;
}

// The earliest of the three times, or none when nothing waits: a plate due at 100 ms and a tap due
// at 160 give 100.
std::optional<base::Instant> PressFeedback::deadline() const {
  std::optional<base::Instant> due = show_at_;
  if (tap_ && (!due || tap_->due < *due)) due = tap_->due;
  if (hold_until_ && (!due || *hold_until_ < *due)) {
    due = hold_until_;
  }
  return due;
}

}  // namespace vexa::app
