/*
 * Routes wheel turns and finger drags to the list on top: a shown dialog first, then an open menu,
 * then the shown page. A finger goes through arm, drag_to and finish; arm fixes the target for the
 * whole drag, and the later two look it up again because it may have gone meanwhile. Offset and
 * overscroll live in the dialog, menu or page record, so they are changed there and the owner is
 * then told how long the move should take.
 */
#include "app/pages/drag_scrolls.h"
#include "app/model/window_state.h"
#include "app/model/window_handle.h"

#include <algorithm>
#include <cmath>

#include "app/input/touch_pan.h"
#include "app/pages/page_stacks.h"
#include "app/pages/popup_menu.h"
#include "app/pages/prompt_dialog.h"
#include "app/pages/pull_refresh.h"

namespace vexa::app {

namespace {

// The list follows the finger by delta px (positive when the finger moved down): what lies
// beyond an end becomes overscroll, which the drawing shows through the rubber band.
void follow_finger(float& offset, float& overscroll, float delta, const render::ListView& view) {
  // A NaN would spread through the sum below into the offset, so it counts as no overscroll.
  if (std::isnan(overscroll)) overscroll = 0.0f;
  // Summing both parts lets a drag back use up the overscroll before the list moves. With a lower
  // end of 0, offset 10 and delta 30 give total -20, so offset 0 and overscroll -20; a delta of -5
  // then gives overscroll -15 with the offset still 0.
  const float total = offset + overscroll - delta;
  offset = view.clamp_scroll(total);
  overscroll = total - offset;
}

// The end of a drag: an overscroll springs back; else a fling moves the offset on. The glide's
// length, none when nothing moves.
std::optional<base::Duration> release_list(float& offset, float& overscroll,
                                           std::optional<float> fling,
                                           const render::ListView& view) {
  // Past an end the fling is dropped, since the offset already rests at that end and only the
  // overscroll has to go.
  if (overscroll != 0.0f && !std::isnan(overscroll)) {
    overscroll = 0.0f;
    return DragScrolls::kRelax;
  }
  overscroll = 0.0f;
  if (!fling) return std::nullopt;
  const float next = view.clamp_scroll(offset + *fling);
  // A fling against an end it already touches changes nothing, so no glide is reported.
  if (next == offset) return std::nullopt;
  offset = next;
  return DragScrolls::kFling;
}

// An empty list or a row without height counts as 1, so a wheel notch still has a step.
float first_row_height(const render::ListView& view) {
  return view.items.empty() ? 1.0f : std::max(1.0f, float(view.items.front().rect.height));
}

}  // namespace

// The first open target takes the event even if it cannot move: false means nothing changed, while
// an empty result is kept for the case that nothing is open.
std::optional<bool> DragScrolls::wheel(const WindowEvent::Wheel& wheel) {
  const bool pixels = wheel.unit == WheelUnit::Pixels;
  const auto fx = static_cast<float>(context_.window_state().last_cursor_x);
  const auto fy = static_cast<float>(context_.window_state().last_cursor_y);
  if (PromptDialog* dialog = prompts_.shown()) {
    if (!dialog->layout) return false;
    const render::ListView& body = dialog->layout->body;
    // Pixel deltas apply as they are, while a notch counts four rows: with dy 1 and a row height
    // of 20 the offset falls by 80. A positive dy scrolls towards the start.
    const float step = pixels ? wheel.dy : 4.0f * wheel.dy * dialog->layout->row_height;
    const float old = dialog->body_scroll.offset;
    const float next = body.clamp_scroll(old - step);
    if (next == old) return false;
    dialog->body_scroll.offset = next;
    dialog->body_scroll.overscroll = 0.0f;
    // Pixel steps are applied with no duration; only whole notches glide.
    prompts_.scroll(false, pixels ? base::Duration{} : DragScrolls::kNotch);
    if (crosses_hint(old, next, body.max_scroll)) prompts_.redraw_hints();
    return true;
  }
  if (menu_.shown()) {
    if (!menu_.shown()->layout) return false;
    if (!render::rect_contains(menu_.shown()->layout->rect, fx, fy)) return menu_.close();
    const render::ListView& view = menu_.shown()->layout->view;
    menu_.shown()->scroll -= pixels ? wheel.dy : 4.0f * wheel.dy * first_row_height(view);
    menu_.shown()->overscroll = 0.0f;
    menu_.relax_overscroll(pixels ? base::Duration{} : DragScrolls::kNotch);
    return true;
  }
  if (!pages_.showing()) return std::nullopt;
  PageRecord* record = pages_.current_page();
  if (record == nullptr || !record->layout) return false;
  const render::PageLayout& layout = *record->layout;
  const float step = pixels ? wheel.dy : 2.0f * wheel.dy * float(layout.cell_height);
  const float next = layout.body.clamp_scroll(record->scroll - step);
  if (next == record->scroll) return false;
  record->scroll = next;
  record->overscroll = 0.0f;
  pages_.apply_scroll(pixels ? base::Duration{} : DragScrolls::kNotch);
  return true;
}

// Tests the targets in the same order as wheel. The old gesture is dropped first, so a press with
// nothing open leaves nothing armed.
void DragScrolls::arm(double x, double y) {
  gesture_.reset();
  // The slop grows with the window scale but never falls below kTouchSlop: a scale of 2 doubles
  // it, a scale of 0.5 leaves it.
  const double slop =
      std::max(kTouchSlop, kTouchSlop * std::max(context_.window().scale_factor(), 1.0));
  if (prompts_.shown() != nullptr) {
    target_ = Target::Dialog;
  } else if (menu_.shown()) {
    target_ = Target::Menu;
  } else if (const PageRecord* record = pages_.showing() ? pages_.current_page() : nullptr) {
    target_ = Target::Page;
    // The serial lets later steps notice that another page has come up during the drag.
    page_ = record->serial;
  } else {
    return;
  }
  gesture_.emplace(x, y, slop);
}

// Empty means no finger is armed, false that the finger is still within the slop or its target has
// gone, true that the list followed.
std::optional<bool> DragScrolls::drag_to(double x, double y) {
  if (!gesture_) return std::nullopt;
  DragGesture& drag = *gesture_;
  const DragGesture::Step step = drag.track(x, y);
  if (step.state == DragGesture::State::Below) return false;
  const auto delta = static_cast<float>(step.dy);
  // The sign is turned because the offset grows as the finger moves up; the sampled fling can then
  // be added to the offset directly.
  drag.velocity.push(-delta, base::clock_now(context_.clock()));
  switch (target_) {
    case Target::Dialog: {
      PromptDialog* dialog = prompts_.shown();
      if (dialog == nullptr || !dialog->layout) break;
      const float old = dialog->body_scroll.offset;
      follow_finger(dialog->body_scroll.offset, dialog->body_scroll.overscroll, delta,
                    dialog->layout->body);
      prompts_.scroll(false, base::Duration{});
      if (crosses_hint(old, dialog->body_scroll.offset, dialog->layout->body.max_scroll)) {
        prompts_.redraw_hints();
      }
      return true;
    }
    case Target::Menu:
      if (!menu_.shown() || !menu_.shown()->layout) break;
      follow_finger(menu_.shown()->scroll, menu_.shown()->overscroll, delta,
                    menu_.shown()->layout->view);
      menu_.relax_overscroll(base::Duration{});
      return true;
    case Target::Page: {
      PageRecord* record = pages_.current_page();
      if (record == nullptr || record->serial != page_ || !record->layout) break;
      // Read before the record changes, so that the page is redrawn only when the drag has changed
      // the hint.
      const std::optional<base::TextId> hint = page_pull_hint(*record);
      follow_finger(record->scroll, record->overscroll, delta, record->layout->body);
      pages_.apply_scroll(base::Duration{});
      if (page_pull_hint(*record) != hint) pages_.redraw();
      return true;
    }
  }
  // What the finger dragged went away.
  gesture_.reset();
  return false;
}

bool DragScrolls::finish(bool cancelled) {
  // The gesture is taken out first, so every path below leaves nothing armed. A press that never
  // passed the slop returns false; a real drag returns true even if its target has gone.
  std::optional<DragGesture> gesture = std::exchange(gesture_, std::nullopt);
  if (!gesture || !gesture->dragging) return false;
  // A cancelled drag springs back from past an end but does not fling.
  if (cancelled) gesture->velocity = VelocityWindow{};
  const std::optional<float> fling =
      sample_velocity(gesture->velocity, base::clock_now(context_.clock()));
  switch (target_) {
    case Target::Dialog: {
      PromptDialog* dialog = prompts_.shown();
      if (dialog == nullptr || !dialog->layout) break;
      // A fling can carry the offset a long way in one step, so the hints are checked against the
      // place before the release.
      const float old = dialog->body_scroll.offset;
      const auto glide = release_list(dialog->body_scroll.offset, dialog->body_scroll.overscroll,
                                      fling, dialog->layout->body);
      if (glide) prompts_.scroll(false, *glide);
      if (crosses_hint(old, dialog->body_scroll.offset, dialog->layout->body.max_scroll)) {
        prompts_.redraw_hints();
      }
      break;
    }
    case Target::Menu:
      if (!menu_.shown() || !menu_.shown()->layout) break;
      if (const auto glide = release_list(menu_.shown()->scroll, menu_.shown()->overscroll, fling,
                                          menu_.shown()->layout->view)) {
        menu_.relax_overscroll(*glide);
      }
      break;
    case Target::Page: {
      PageRecord* record = pages_.current_page();
      if (record == nullptr || record->serial != page_ || !record->layout) break;
      // Must be read before release_list, which clears the overscroll.
      const std::optional<base::TextId> hint = page_pull_hint(*record);
      if (const auto glide =
              release_list(record->scroll, record->overscroll, fling, record->layout->body)) {
        pages_.apply_scroll(*glide);
      }
      if (!hint) break;
      pages_.redraw();
      // Released far enough down: the page refreshes.
      if (hint == base::TextId::ReleaseToRefresh) {
        pages_.run_action(record->page->refresh_action(), record->focused_row);
      }
      break;
    }
  }
  return true;
}

}  // namespace vexa::app
