// BrowserBarState: what a browser tab's bar holds (the address field, where keyboard focus is
// inside the bar, the last reported address, the navigation flags), the rule that turns typed
// text into an address, and the focus moves among the field and the enabled buttons.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "app/pane_slots.h"
#include "base/text_field.h"
#include "render/browser_bar.h"

namespace vexa::app {

enum class BarFocusPart : std::uint8_t { None, Address, Button };

struct BarFocus {
  BarFocusPart part = BarFocusPart::None;
  std::uint8_t button = 0;  // with Button: 0 back, 1 forward, 2 reload or stop
  friend bool operator==(const BarFocus&, const BarFocus&) = default;
};

struct BrowserBarState {
  base::TextField field;
  BarFocus focus;
  std::optional<std::string> url;  // the pane's address as last reported
  bool editing = false;            // typed text is kept over new addresses
  bool can_go_back = false;
  bool can_go_forward = false;
  bool loading = false;
  bool ring = false;  // keyboard mode: the focused button shows its ring
  bool hidden = false;
  std::uint8_t hovered = render::kBrowserBarNoButton;

  // Reload (or stop) is always enabled.
  [[nodiscard]] std::array<bool, 3> enabled() const { return {can_go_back, can_go_forward, true}; }
};

// The trimmed text when it names a scheme (letters, digits, "+", "-" or "." before a first ":"
// that is not at the start), else "https://" and the trimmed text; none when blank.
[[nodiscard]] std::optional<std::string> normalize_address_text(std::string_view text);

// A navigation report: the flags stored, the address taken into the field unless the user is
// editing, and focus moved off a button that just became disabled.
void browser_bar_set_navigation(BrowserBarState& bar, const std::optional<std::string>& url,
                                bool can_go_back, bool can_go_forward, bool loading);
// Ends editing and puts the current address back into the field.
void browser_bar_reset_text(BrowserBarState& bar);

struct BarFocusMove {
  BarFocus focus;
  // Set when the focus leaves the bar: true when it left backward.
  std::optional<bool> left_backward;
};
// Tab (forward) and Shift+Tab: the enabled buttons in order, then the field, then the page.
[[nodiscard]] BarFocusMove browser_bar_move_focus(const BrowserBarState& bar, bool backward);

// Every browser tab's bar, and the drawn layouts of the shown ones.
struct BrowserBars {
  static constexpr std::uint8_t kLayer = 1;
  std::map<std::uint64_t, BrowserBarState> states;
  PaneSlots<render::BrowserBarLayout> drawn{kLayer};
};

}  // namespace vexa::app
