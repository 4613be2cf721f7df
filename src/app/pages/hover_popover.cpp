/*
 * Decides when a hover text appears and disappears, driven by pointer reports and a clock the
 * caller passes in. A new target waits as pending until its delay ends, then show moves it to the
 * shown state and starts the hide timer. Setting one timer clears the other, so at most one runs.
 * After a timeout the target is remembered as dismissed, which blocks it until the pointer rests
 * elsewhere or on nothing.
 */
#include "app/pages/hover_popover.h"

#include <algorithm>
#include <string_view>

namespace vexa::app {
namespace {

// Code points, not bytes: a label of key glyphs is as long to read as it looks.
std::uint64_t characters(std::string_view text) {
  // UTF-8 continuation bytes have the top bits 10, so counting the other bytes counts code points:
  // "⇧" is three bytes and counts once.
  return static_cast<std::uint64_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

bool same(const std::optional<OverlayTarget>& a, const OverlayTarget& b) {
  return a && same_element(*a, b);
}

}  // namespace

bool same_element(const OverlayTarget& a, const OverlayTarget& b) {
  if (a.index() != b.index()) return false;
  if (const auto* x = std::get_if<ChromePartTarget>(&a)) {
    const auto& y = std::get<ChromePartTarget>(b);
    // Kinds 0 to 2 also need an equal index; above 2 the index is ignored, so a change in it does
    // not restart the delay.
    return x->kind == y.kind && x->path == y.path && (x->kind > 2 || x->index == y.index);
  }
  return std::get<SearchButtonTarget>(a).button == std::get<SearchButtonTarget>(b).button;
}

base::Duration tip_lifetime(const OverlayTip& tip) {
  const std::uint64_t n = characters(tip.text) + (tip.label ? characters(*tip.label) : 0);
  // Sixteen characters give 2000 + 50 * 16 = 2800 ms; from 120 characters on the 8000 ms cap
  // holds. Limiting the count first keeps the product small for huge texts.
  return base::Duration::from_millis(std::min<std::uint64_t>(2000 + 50 * std::min<std::uint64_t>(n, 1000), 8000));
}

bool HoverPopover::rest_on(std::optional<OverlayTarget> target, std::optional<OverlayTip> tip,
                           base::Instant now, PointerPosition pointer) {
  if (!target || !tip) return close();
  if (same(dismissed_target_, *target)) return false;
  dismissed_target_.reset();
  // A changed text is replaced in place, while the anchor and the hide timer stay as they were.
  if (same(shown_target_, *target)) {
    const PointerPosition anchor = shown_tip_ ? shown_anchor_ : pointer;
    if (shown_tip_ == tip && anchor == shown_anchor_) return false;
    shown_tip_ = std::move(tip);
    shown_anchor_ = anchor;
    return true;
  }
  // Still waiting on the same element: the newest text is taken, but the delay is not restarted.
  if (same(pending_target_, *target)) {
    pending_tip_ = std::move(tip);
    if (show_at_ && *show_at_ <= now) return show(now, pointer);
    return std::exchange(shown_tip_, std::nullopt).has_value();
  }
  pending_target_ = std::move(target);
  pending_tip_ = std::move(tip);
  show_at_ = now + kShowDelay;
  hide_at_.reset();
  shown_target_.reset();
  return std::exchange(shown_tip_, std::nullopt).has_value();
}

bool HoverPopover::show(base::Instant now, PointerPosition pointer) {
  if (!pending_tip_ || !pending_target_) return close();
  hide_at_ = now + tip_lifetime(*pending_tip_);
  shown_tip_ = std::exchange(pending_tip_, std::nullopt);
  shown_anchor_ = pointer;
  show_at_.reset();
  shown_target_ = pending_target_;
  return true;
}

bool HoverPopover::tick(base::Instant now, PointerPosition pointer) {
  if (hide_at_ && *hide_at_ <= now) {
    // close resets every field, so the target is saved before it and stored as dismissed only
    // afterwards.
    std::optional<OverlayTarget> timed_out = std::move(shown_target_);
    const bool changed = close();
    dismissed_target_ = std::move(timed_out);
    return changed;
  }
  if (show_at_ && *show_at_ <= now) return show(now, pointer);
  return false;
}

bool HoverPopover::close() {
  const bool was_shown = shown_tip_.has_value();
  *this = HoverPopover{};
  return was_shown;
}

std::optional<base::Instant> HoverPopover::deadline() const {
  if (show_at_ && hide_at_) return std::min(*show_at_, *hide_at_);
  return show_at_ ? show_at_ : hide_at_;
}

}  // namespace vexa::app
