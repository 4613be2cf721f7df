/*
 * Draws a highlight plate over the element under a press and decides when it appears, when it goes
 * and whether the tap waits for it. A touch press is hit tested and its plate is either shown at
 * once or left pending with a deadline; moving off the target drops it, and the lift either defers
 * the tap or lets the plate linger briefly. Mouse presses skip the delay and keep their plate
 * until the release or until the layer they hit is gone. All paths share press_feedback_ and a
 * single overlay slot, so one plate is shown at a time. The timed parts advance only when
 * service_press_feedback runs, and press_feedback_deadline gives the time it is next needed.
 */
#include "app/press_feedback.h"

#include <algorithm>
#include <cmath>

#include "app/app.h"
#include "render/hit_rects.h"

namespace vexa::app {

namespace {

using T = PressTarget;

// A hit on the layer that carries no element, such as a menu target without a row, does not count.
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

// Decides whether a touch plate waits for kHighlightDelay. A finger that leaves such a target
// before the delay is over never shows a plate, because follow_press_feedback drops the pending
// one. Tabs wait only outside desktop mode.
bool delays_press_highlight(const PressTarget& target, bool desktop) {
  if (const auto* chrome = target.get<T::Chrome>()) {
    return !desktop && chrome->hit.kind == render::ChromeButton::Tab;
  }
  if (const auto* key = target.get<T::KeyBarKey>()) return key->key.has_value();
  // A row's body, its number and its close button; a dock's header shows at once.
  if (const auto* list = target.get<T::FocusListItem>()) {
    // Relies on the order of the enum: kClose and every kind declared before it wait, so a kind
    // inserted ahead of kClose would start to wait too.
    return list->item && list->item->kind <= render::FocusPopoverItem::kClose;
  }
  return on_row_or_button(target);
}

// Narrower than the delay above: only the body of a menu, focus list or page row puts its tap off,
// while keys, tabs and buttons act on the lift itself.
bool defers_tap(const PressTarget& target) {
  if (const auto* menu = target.get<T::MenuItem>()) return menu->row.has_value();
  if (const auto* list = target.get<T::FocusListItem>()) {
    return list->item && list->item->kind == render::FocusPopoverItem::kRow;
  }
  const auto* page = target.get<T::PageElement>();
  return page != nullptr && page->element &&
         std::holds_alternative<render::PageHit::Row>(page->element->value);
}

// Goes by the type of the target alone. Whether there is an element to plate is settled later,
// when press_highlight_rect finds a rectangle or not.
bool plates_mouse_press(const PressTarget& target) {
  return target.is<T::MenuItem>() || target.is<T::DialogElement>() || target.is<T::PageElement>() ||
         target.is<T::FocusListItem>() || target.is<T::ToastButton>();
}

// Looks the target up in the layouts as they are now, not as they were at the press. An empty
// result means there is nothing to plate: the layer is closed, has no layout yet, or no longer
// holds the element.
std::optional<render::PixelRect> App::press_highlight_rect(const PressTarget& target) const {
  if (const auto* chrome = target.get<T::Chrome>()) {
    for (const auto& [path, layout] : tab_layouts_) {
      if (path != chrome->path) continue;
      using render::ChromeButton;
      switch (chrome->hit.kind) {
        case ChromeButton::Tab:
        case ChromeButton::TabClose:
          for (const render::TabBarTab& tab : layout.tabs) {
            // Matched by the tab's slot and not by its position in the list.
            if (tab.slot != chrome->hit.index) continue;
            return chrome->hit.kind == ChromeButton::Tab ? std::optional(tab.rect) : tab.close;
          }
          return std::nullopt;
        case ChromeButton::NewTab: return layout.new_tab;
        case ChromeButton::AppMenu: return layout.home;
        case ChromeButton::Sessions: return layout.sessions;
        case ChromeButton::Minimize:
        case ChromeButton::Maximize:
        case ChromeButton::Close:
          // The captions are indexed by distance from Minimize, which gives 0 for Minimize itself.
          // The enum must keep the three window buttons together, in the order of the captions
          // array.
          return layout.captions[static_cast<std::size_t>(chrome->hit.kind) -
                                 static_cast<std::size_t>(ChromeButton::Minimize)];
        default: return std::nullopt;
      }
    }
    return std::nullopt;
  }
  if (const auto* key = target.get<T::KeyBarKey>()) {
    const std::optional<render::KeyBarLayout>& bar = key_bar_.layout();
    if (!bar || !key->key) return std::nullopt;
    for (const render::KeyBarKey& shown : bar->keys) {
      if (shown.kind == *key->key) return shown.rect;
    }
    return std::nullopt;
  }
  if (const auto* list = target.get<T::FocusListItem>()) {
    if (!focus_list_ || !focus_list_->layout || !list->item) return std::nullopt;
    const render::FocusPopoverLayout& layout = *focus_list_->layout;
    for (const auto& [rect, item] : layout.list_hits) {
      if (item != *list->item) continue;
      // The rows scroll under the list's viewport: the plate is cut to it.
      const float top = std::max(float(rect.y) - focus_list_->scroll, float(layout.view.viewport.y));
      const float bottom = std::min(float(rect.y + rect.height) - focus_list_->scroll,
                                    float(layout.view.viewport.y + layout.view.viewport.height));
      // A row at y 100, 40 high, scrolled by 30 covers 70 to 110; under a viewport that starts at
      // 80 the plate runs from 80 to 110, 30 high. A row scrolled out entirely gets none, and the
      // check also keeps the difference from going negative before it is cast to an unsigned
      // height.
      if (bottom <= top) return std::nullopt;
      return render::PixelRect{rect.x, static_cast<std::uint32_t>(top), rect.width,
                               static_cast<std::uint32_t>(bottom - top)};
    }
    return std::nullopt;
  }
  if (const auto* menu = target.get<T::MenuItem>()) {
    if (!menu_ || !menu_->layout || !menu->row) return std::nullopt;
    // The offset joins the scroll position with the overscroll, so the plate stays on its row
    // while the menu is pulled past its end.
    return menu_->layout->view.item_rect(*menu->row,
                                         render::rubber_offset(menu_->scroll, menu_->overscroll));
  }
  if (const auto* dialog = target.get<T::DialogElement>()) {
    const PromptDialog* shown = prompts_.shown();
    const auto* item = dialog->element ? std::get_if<render::DialogTarget::Item>(&dialog->element->value)
                                       : nullptr;
    if (shown == nullptr || !shown->layout || item == nullptr) return std::nullopt;
    return shown->layout->item_rect(item->id);
  }
  if (const auto* page = target.get<T::PageElement>()) {
    const PageRecord* record = current_page();
    if (record == nullptr || !record->layout || !page->element) return std::nullopt;
    if (const auto* row = std::get_if<render::PageHit::Row>(&page->element->value)) {
      return record->layout->rect_a(row->row, render::rubber_offset(record->scroll, record->overscroll));
    }
    // A part of a row (one of its columns) plates the whole row.
    if (const auto* part = std::get_if<render::PageHit::RowPart>(&page->element->value)) {
      return record->layout->rect_a(part->row, render::rubber_offset(record->scroll, record->overscroll));
    }
    if (const auto* button = std::get_if<render::PageHit::Button>(&page->element->value)) {
      // Buttons are taken at their layout position, without the scroll offset that the rows above
      // need.
      for (const render::HitRect& hit : record->layout->buttons) {
        if (hit.id == button->id) return hit.rect;
      }
    }
    return std::nullopt;
  }
  if (const auto* toast = target.get<T::ToastButton>()) {
    // The target holds an index into the toast list, which may have become shorter since the
    // press, so the index is checked before the toast is read.
    if (toast->toast >= toasts_.list.size() || !toasts_.list[toast->toast].layout) return std::nullopt;
    const AlertToast& shown = toasts_.list[toast->toast];
    for (const render::ToastButton& button : shown.layout->buttons) {
      if (button.kind != toast->part) continue;
      render::PixelRect r = button.rect;
      // Moves the plate down with its toast, in whole pixels: an offset of 12.6 adds 13. A
      // negative offset counts as 0, since it could not be cast to an unsigned value.
      r.y += static_cast<std::uint32_t>(std::max(0.0f, std::round(shown.offset)));
      return r;
    }
    return std::nullopt;
  }
  if (const auto* card = target.get<T::StatusCard>()) {
    const render::SessionStatusRecord* shown = status_cards_.card(card->session);
    if (shown == nullptr || !card->button || *card->button >= shown->button_rects.size()) {
      return std::nullopt;
    }
    return shown->button_rects[*card->button];
  }
  return std::nullopt;
}

// Nothing is recorded unless there is both a rectangle and a renderer, so a filled shown means
// that a plate was handed to the overlay. The false result lets callers skip the follow-up, such
// as setting a hold time.
bool App::show_press_highlight(const PressTarget& target, bool released) {
  const std::optional<render::PixelRect> rect = press_highlight_rect(target);
  if (!rect || !renderer_) return false;
  // A copy, so strengthening it leaves the palette as it was: an alpha of 0.2 becomes 0.3 after
  // the lift, and the result is capped at 1.
  render::Rgba tint = palette_.accent_tint.color.rgba;
  // A tap that waits shows a stronger plate than a finger still down.
  if (released) tint.a = std::min(1.0f, tint.a * 1.5f);
  render::OverlayContent content;
  content.rect = *rect;
  content.surface_color = render::Rgba{};
  content.shapes.push_back({*rect, tint});
  renderer_->set_overlay(kPressHighlightSlot, kPressHighlightLayer, content);
  press_feedback_.shown = target;
  mark_redraw();
  return true;
}

// Drops the pending plate and both of its deadlines even when nothing is shown, but leaves a
// deferred tap waiting. The result tells whether a plate was actually removed.
bool App::clear_press_highlight() {
  press_feedback_.pending.reset();
  press_feedback_.show_at.reset();
  press_feedback_.hold_until.reset();
  if (!std::exchange(press_feedback_.shown, std::nullopt)) return false;
  if (renderer_) renderer_->set_overlay(kPressHighlightSlot, kPressHighlightLayer, std::nullopt);
  mark_redraw();
  return true;
}

// The plate of an earlier press goes first, whatever the new press hits. A target without a
// rectangle gets no feedback at all, neither now nor later.
bool App::begin_press_feedback(double x, double y) {
  bool changed = clear_press_highlight();
  PressTarget target = hit_test(static_cast<float>(x), static_cast<float>(y), true);
  if (!press_highlight_rect(target)) return changed;
  if (delays_press_highlight(target, window_state_.desktop_mode)) {
    press_feedback_.pending = std::move(target);
    press_feedback_.show_at = base::clock_now(clock_) + PressFeedback::kHighlightDelay;
    return changed;
  }
  return show_press_highlight(target, false) || changed;
}

// Compares the whole target, so sliding from one row to the next ends the feedback as surely as
// leaving the list. Sliding back does not bring it back, because nothing is left to compare with.
bool App::follow_press_feedback(double x, double y) {
  const std::optional<PressTarget>& pressed =
      press_feedback_.shown ? press_feedback_.shown : press_feedback_.pending;
  if (!pressed) return false;
  if (hit_test(static_cast<float>(x), static_cast<float>(y), true) == *pressed) return false;
  return clear_press_highlight();
}

// An empty result means the tap was not deferred; true means it is stored and run_deferred_tap
// will carry it out.
std::optional<bool> App::defer_tap(double x, double y) {
  // Copied, not referred to: showing the plate assigns shown and the lines after it reset pending,
  // and the target is still needed for the stored tap.
  const std::optional<PressTarget> pressed =
      press_feedback_.shown ? press_feedback_.shown : press_feedback_.pending;
  if (!pressed || !defers_tap(*pressed)) {
    hold_press_highlight();
    return std::nullopt;
  }
  // A quick tap ends before the highlight delay does, so its plate is first shown here, in the
  // stronger tint. One already on screen stays as it is.
  if (!press_feedback_.shown) show_press_highlight(*pressed, true);
  press_feedback_.pending.reset();
  press_feedback_.show_at.reset();
  press_feedback_.tap =
      PressFeedback::DeferredTap{PointPx{x, y}, *pressed, base::clock_now(clock_) + PressFeedback::kTapDelay};
  return true;
}

bool App::hold_press_highlight() {
  // A plate already shown goes with the lift; one still due shows now, for a while.
  if (press_feedback_.shown || !press_feedback_.pending) return clear_press_highlight();
  // Taken out of pending before it is shown, so service_press_feedback cannot show the same plate
  // a second time.
  const PressTarget target = *std::exchange(press_feedback_.pending, std::nullopt);
  press_feedback_.show_at.reset();
  if (!show_press_highlight(target, true)) return false;
  // Set after the plate is up; from then on service_press_feedback takes the plate down once this
  // time has passed, as no further event from the finger will.
  press_feedback_.hold_until = base::clock_now(clock_) + PressFeedback::kTapHold;
  return true;
}

// Covers only a press of button code 0 from a device other than touch, and nothing while
// synthesizing is set. The target is returned even if no plate could be drawn, and
// follow_mouse_plate compares against it afterwards.
std::optional<PressTarget> App::mouse_press_plate(const PointerSample::Pointer& pointer) {
  if (pointer.device == PointerDevice::Touch || press_feedback_.synthesizing ||
      pointer.action != PointerAction::Pressed || pointer.button.code != 0 || !pointer.position) {
    return std::nullopt;
  }
  PressTarget target = hit_test(static_cast<float>(pointer.position->x),
                                static_cast<float>(pointer.position->y), false);
  if (!plates_mouse_press(target)) return std::nullopt;
  // Shown before the press acts: what it does may take the element's layout away for a frame.
  show_press_highlight(target, false);
  return target;
}

// Takes the target that mouse_press_plate returned for the same press. A release or a cancel
// removes the plate wherever the pointer is.
bool App::follow_mouse_plate(const PointerSample::Pointer& pointer,
                             const std::optional<PressTarget>& pressed) {
  if (pointer.device == PointerDevice::Touch || press_feedback_.synthesizing ||
      pointer.button.code != 0) {
    return false;
  }
  if (pointer.action == PointerAction::Released || pointer.action == PointerAction::Cancelled) {
    return clear_press_highlight();
  }
  // The press may have closed the layer it landed on (a menu, a dialog, the focus list).
  if (!pressed || !press_feedback_.shown ||
      hit_test(static_cast<float>(pointer.position->x), static_cast<float>(pointer.position->y), false)
              .value.index() == pressed->value.index()) {
    return pressed.has_value() && press_feedback_.shown.has_value();
  }
  return clear_press_highlight();
}

bool App::run_deferred_tap() {
  // Taken out before anything else happens, so the tap runs at most once, even if acting on it
  // leads back here.
  const std::optional<PressFeedback::DeferredTap> tap = std::exchange(press_feedback_.tap, std::nullopt);
  if (!tap) return false;
  // The plate is taken down whether or not the tap still finds its target.
  bool changed = clear_press_highlight();
  // What lies under the tap may have moved meanwhile (a list scrolled, a menu closed).
  if (hit_test(static_cast<float>(tap->at.x), static_cast<float>(tap->at.y), true) != tap->target) {
    return changed;
  }
  return touch_tap(tap->at.x, tap->at.y) || changed;
}

// Each part checks its own deadline, so a call that comes early changes nothing. The parts run in
// order, and a deferred tap that is due clears the plate along with any hold time before the last
// check looks at it.
bool App::service_press_feedback(base::Instant now) {
  bool changed = false;
  if (press_feedback_.show_at && now >= *press_feedback_.show_at && press_feedback_.pending) {
    const PressTarget target = *std::exchange(press_feedback_.pending, std::nullopt);
    press_feedback_.show_at.reset();
    changed |= show_press_highlight(target, false);
  }
  if (press_feedback_.tap && now >= press_feedback_.tap->due) changed |= run_deferred_tap();
  if (press_feedback_.hold_until && now >= *press_feedback_.hold_until) {
    changed |= clear_press_highlight();
  }
  return changed;
}

// The earliest of the three deadlines, or nothing when none is set. With a plate due at 120 and a
// tap at 90 the result is 90, and a hold time replaces it only if it is earlier still.
std::optional<base::Instant> App::press_feedback_deadline() const {
  std::optional<base::Instant> due = press_feedback_.show_at;
  if (press_feedback_.tap && (!due || press_feedback_.tap->due < *due)) due = press_feedback_.tap->due;
  if (press_feedback_.hold_until && (!due || *press_feedback_.hold_until < *due)) {
    due = press_feedback_.hold_until;
  }
  return due;
}

}  // namespace vexa::app
