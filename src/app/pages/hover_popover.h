// The hover popover of the window's chrome: the element the pointer rests on, the text it would
// show there, and the timers that show it (500 ms after the pointer comes to rest) and hide it
// again (2 to 8 s, by the text's length). A popover that timed out stays hidden until the
// pointer moves to another element.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "app/model/dock_tree.h"
#include "base/clock.h"
#include "render/tooltip_card.h"

namespace vexa::app {

// A part of a dock's chrome, by the tab strip's part numbers; the index counts for the tab's
// own parts (0 to 2) only.
struct ChromePartTarget {
  std::uint8_t kind = 0;
  DockPath path;
  std::uint64_t index = 0;
};
// A button of a terminal's find bar: 0 previous, 1 next, 2 close.
struct SearchButtonTarget {
  std::uint8_t button = 0;
};
using OverlayTarget = std::variant<ChromePartTarget, SearchButtonTarget>;

[[nodiscard]] bool same_element(const OverlayTarget& a, const OverlayTarget& b);

struct OverlayTip {
  std::string text;
  std::optional<std::string> label;  // the keys of the command the element runs
  std::vector<render::TooltipLine> lines;  // a tab's session status under its title
  friend bool operator==(const OverlayTip&, const OverlayTip&) = default;
};

struct PointerPosition {
  double x = 0.0;
  double y = 0.0;
  friend bool operator==(const PointerPosition&, const PointerPosition&) = default;
};

// How long a shown text stays: 2 s and 50 ms a character of text and label, 8 s at most.
[[nodiscard]] base::Duration tip_lifetime(const OverlayTip& tip);

class HoverPopover {
 public:
  static constexpr base::Duration kShowDelay = base::Duration::from_millis(500);

  // The pointer rests on `target` (none: on nothing with a popover). True when what is on
  // screen changed.
  bool rest_on(std::optional<OverlayTarget> target, std::optional<OverlayTip> tip,
               base::Instant now, PointerPosition pointer);
  // Serves the show and hide timers; true when what is on screen changed.
  bool tick(base::Instant now, PointerPosition pointer);
  // Forgets everything; true when a popover was on screen.
  bool close();
  [[nodiscard]] std::optional<base::Instant> deadline() const;

  [[nodiscard]] const std::optional<OverlayTip>& shown() const { return shown_tip_; }
  [[nodiscard]] PointerPosition anchor() const { return shown_anchor_; }

 private:
  bool show(base::Instant now, PointerPosition pointer);

  std::optional<OverlayTarget> pending_target_;
  std::optional<OverlayTip> pending_tip_;
  std::optional<OverlayTarget> shown_target_;
  std::optional<OverlayTip> shown_tip_;
  PointerPosition shown_anchor_;
  std::optional<OverlayTarget> dismissed_target_;
  std::optional<base::Instant> show_at_;
  std::optional<base::Instant> hide_at_;
};

// The App's part: the popover and the chrome part under the pointer.
struct Tooltips {
  HoverPopover popover;
  std::optional<ChromePartTarget> hovered_chrome;
};

}  // namespace vexa::app
