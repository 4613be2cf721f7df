// BrowserBarState: what a browser tab's bar holds (the address field, where keyboard focus is
// inside the bar, the last reported address, the navigation flags), the rule that turns typed
// text into an address, the focus moves among the field and the enabled buttons, and
// BrowserBars, the feature that owns every tab's bar.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "app/browser/browser_panes.h"
#include "app/model/app_clipboard.h"
#include "app/model/app_context.h"
#include "app/model/browser_host.h"
#include "app/model/dock_tree.h"
#include "app/model/key_event.h"
#include "app/model/pane_slots.h"
#include "app/model/session.h"
#include "base/text_field.h"
#include "render/browser_bar.h"
#include "render/overlay_layer.h"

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
  double progress = 0.0;  // of the load, shown while loading
  bool ring = false;  // keyboard mode: the focused button shows its ring
  bool hidden = false;
  std::uint8_t hovered = render::kBrowserBarNoButton;

  // Reload (or stop) is always enabled.
  [[nodiscard]] std::array<bool, 3> enabled() const { return {can_go_back, can_go_forward, true}; }
};

// "http://" and the trimmed text when it is a host and a port ("localhost:8080/path"); else the
// trimmed text when it names a scheme (letters, digits, "+", "-" or "." before a first ":" that
// is not at the start), else "https://" and the trimmed text; none when blank.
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

// Every browser tab's bar by its pane, as the bar placement reads them.
using BrowserBarStates = std::map<std::uint64_t, BrowserBarState>;

// What the bars ask of the App beyond the shared context.
struct BrowserBarHooks {
  // The focused dock's tab when it is a browser tab: its pane.
  std::function<std::optional<std::uint64_t>()> active_pane;
  // The bar's focus came or went: the page gives the keys up or takes them back.
  std::function<void()> sync_views;
  // A command for the active browser tab's pane; true when it went.
  std::function<bool(const BrowserCommand&)> command;
  // A click on a bar focuses its tab.
  std::function<void(const DockPath&, std::size_t)> focus_tab;
  std::function<std::uint32_t()> modifiers;
  // None when the platform has none.
  std::function<AppClipboard*()> clipboard;
};

// Every browser tab's bar, and the drawn layouts of the shown ones (overlay layer 1): their
// state follows the panes' navigation reports; typed text, keys, clicks and hover reach the
// active bar's field and buttons; Enter navigates; Tab past its ends hands the keyboard back to
// the page. The bar is drawn over the pane's top, the page below it.
class BrowserBars {
 public:
  static constexpr render::OverlayLayer kLayer = render::OverlayLayer::BrowserBars;

  BrowserBars(AppContext& context, BrowserBarHooks hooks);

  // Ctrl+L: selects the active bar's address; false without a shown bar.
  bool focus_address();
  [[nodiscard]] bool has_focus() const;
  // Keys, typed text and pastes for the bar with the focus; false when it does not take them.
  bool key(const KeyEvent& event);
  bool type(const std::string& text);
  void paste(SessionId id, const std::string& text);
  // A left press on a shown bar: its button acts, else its field takes the focus.
  bool click(double x, double y, bool touch);
  // The Address Bar entry of a tab's menu: shows or hides the tab's bar.
  bool toggle(SessionId session);
  // The hovered button of every shown bar; true when one changed.
  bool hover(double x, double y);
  // The bar takes the pane's new navigation state; none when the pane has no page.
  void navigated(std::uint64_t pane_id, const BrowserPageState* page);
  void draw(Session& session);
  // The session went: what its bar drew goes at once, not when another bar is drawn next.
  void forget(SessionId session);

  [[nodiscard]] BrowserBarStates& states() { return states_; }
  [[nodiscard]] const BrowserBarStates& states() const { return states_; }

 private:
  BrowserBarState* active();
  void redraw();
  void set_focus(BrowserBarState& bar, BarFocus focus);
  void navigate(BrowserBarState& bar);

  AppContext& context_;
  BrowserBarHooks hooks_;
  BrowserBarStates states_;
  PaneSlots<render::BrowserBarLayout> drawn_{kLayer};
};

}  // namespace vexa::app
