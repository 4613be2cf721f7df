// ChromeTooltips: tooltips over the docks' chrome and the find bar's buttons. The hovered part
// is followed on every pointer move (without allocating while it stays the same), its text and
// the keys of the command it runs go to the hover popover, and the popover is drawn as a card in
// the tooltip layer; over a tab the card holds the tab's title with its live preview under it.
// It owns the popover and the chrome part under the pointer.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/model/app_context.h"
#include "app/model/dock_tree.h"
#include "app/model/shortcut_registry.h"
#include "app/pages/hover_popover.h"
#include "app/pages/session_preview.h"
#include "render/tab_bar_layout.h"

namespace vexa::app {

class PinnedView;

inline constexpr render::OverlayLayer kTooltipLayer = render::OverlayLayer::Tooltips;

// What the tooltips ask of the App.
class ChromeTooltipActions {
 public:
  // A dialog or a menu is open: no popover shows.
  virtual bool modal_open() const = 0;
  // The find bar's button under the pointer, render::kFindBarNoButton for none.
  virtual std::uint8_t find_bar_hovered() const = 0;
  // No dock gesture and no divider under the pointer: the chrome may be hovered.
  virtual bool chrome_hover_allowed() const = 0;
  virtual const std::vector<std::pair<DockPath, render::TabBarLayout>>& tab_layouts() const = 0;
  // A tab's whole title, which its strip may show cut.
  virtual std::string tab_title(const Session& session) const = 0;
  // The keys of a command as popovers show them; none without a binding or with labels off.
  virtual std::optional<std::string> shortcut_label(CommandId command) const = 0;
  // The plain interface text size and cell, and the window's area.
  virtual std::pair<float, render::CellMetrics> text_metrics() const = 0;
  virtual render::PixelRect window_area() const = 0;
  virtual SessionPreview session_preview(const Session& session) = 0;

 protected:
  ChromeTooltipActions() = default;
  ChromeTooltipActions(const ChromeTooltipActions&) = default;
  ChromeTooltipActions& operator=(const ChromeTooltipActions&) = default;
  ~ChromeTooltipActions() = default;
};

class ChromeTooltips {
 public:
  // The pinned-only view's counts go on the sessions button's tooltip.
  ChromeTooltips(AppContext& context, const PinnedView& pinned, ChromeTooltipActions& actions)
      : context_(context), pinned_(pinned), actions_(actions) {}

  [[nodiscard]] const Tooltips& state() const { return tooltips_; }
  // Follows the chrome part under the pointer; true when it changed.
  bool hover_chrome(float x, float y);
  // The pointer left the chrome part: the next move finds it again.
  void forget_chrome() { tooltips_.hovered_chrome.reset(); }
  // The popover follows what is hovered now: the find bar's button, else the chrome part.
  void update();
  void close();
  void tick(base::Instant now);
  [[nodiscard]] std::optional<base::Instant> deadline() const {
    return tooltips_.popover.deadline();
  }
  void draw();

 private:
  // The text a chrome part shows, none for a part without one: for a tab its whole title over
  // its status lines.
  [[nodiscard]] std::optional<OverlayTip> chrome_tip(const ChromePartTarget& part) const;
  [[nodiscard]] std::string sessions_button_tip() const;

  AppContext& context_;
  const PinnedView& pinned_;
  ChromeTooltipActions& actions_;
  Tooltips tooltips_;
};

}  // namespace vexa::app
