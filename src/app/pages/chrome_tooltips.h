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

class BrowserPanes;
class DockChrome;
class DockDividers;
class DockTabDrag;
class FindBar;
class PageStacks;
class PinnedView;
class PopupMenu;
class PromptQueue;
class ShortcutBindings;
struct FontSizes;

inline constexpr render::OverlayLayer kTooltipLayer = render::OverlayLayer::Tooltips;

// The parts whose state the tooltips show: the strips and the gestures on them, the find bar's
// buttons, the dialog and menu that hide every popover, the keys of the commands, the
// interface text, and the tabs' previews.
struct ChromeTooltipParts {
  // The pinned-only view's counts go on the sessions button's tooltip.
  const PinnedView& pinned;
  const DockChrome& chrome;
  const DockDividers& dividers;
  const DockTabDrag& tab_drag;
  const FindBar& find_bar;
  const PromptQueue& prompts;
  const PopupMenu& menu;
  const ShortcutBindings& shortcuts;
  const FontSizes& fonts;
  BrowserPanes& browser;
  const PageStacks& pages;
};

class ChromeTooltips {
 public:
  ChromeTooltips(AppContext& context, ChromeTooltipParts parts)
      : context_(context), parts_(parts) {}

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
  // The keys of a command as popovers show them; none without a binding or with labels off.
  [[nodiscard]] std::optional<std::string> shortcut_label(CommandId command) const;
  // The plain interface text size and cell.
  [[nodiscard]] std::pair<float, render::CellMetrics> text_metrics() const;

  AppContext& context_;
  ChromeTooltipParts parts_;
  Tooltips tooltips_;
};

}  // namespace vexa::app
