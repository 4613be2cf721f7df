// What lies under a window point, layer by layer from the top. A mouse asks with exact
// rectangles; a finger's key bar, dialog and page targets get the touch target as slack, and
// it finds the chrome before a divider (a mouse finds the divider first).
#include "app/pages/window_hit_test.h"
#include "app/model/window_state.h"

#include <algorithm>
#include <cmath>

#include "app/dock/dock_chrome.h"
#include "app/dock/dock_dividers.h"
#include "app/input/scrollbar_gesture.h"
#include "app/model/dock_layout.h"
#include "app/model/pane_selection.h"
#include "app/model/session_ops.h"
#include "app/pages/alert_toasts.h"
#include "app/pages/focus_list.h"
#include "app/pages/page_input.h"
#include "app/pages/page_stacks.h"
#include "app/pages/popup_menu.h"
#include "app/pages/prompt_dialog.h"
#include "app/pages/status_cards.h"
#include "app/pages/touch_key_bar.h"
#include "render/hit_rects.h"

namespace vexa::app {

// The first layer that claims the point decides, so the order of the checks is the stacking order.
// An open dialog, application page or focus list ends the search even when the point misses it, so
// such a press cannot reach what lies below; the list lets only the sessions button through.
PressTarget WindowHitTest::at(float x, float y, bool touch) const {
  using T = PressTarget;
  const std::uint32_t slack = touch ? render::touch_target_size(context_.window().scale_factor()) : 0;
  const WindowState& window = context_.window_state();
  // The bar claims its whole rectangle: a press that finds no key still returns a KeyBarKey, with
  // no key in it, and does not fall through. In desktop mode the bar is passed over even if it has
  // a layout.
  if (const auto& bar = layers_.key_bar.layout();
      !window.desktop_mode && bar && render::rect_contains(bar->bar, x, y)) {
    return {T::KeyBarKey{render::key_bar_key_at(*bar, x, y, slack)}};
  }
  if (auto menu = layers_.menu.target_at(x, y)) return std::move(*menu);
  if (const PromptDialog* dialog = layers_.prompts.shown()) {
    // Without a layout there is no rectangle to test, so the dialog claims every point as an empty
    // element and never as OutsideDialog.
    if (!dialog->layout) return {T::DialogElement{}};
    // Elements are asked before the box, so one found through a finger's slack wins even where the
    // slack reaches past the box.
    if (auto element = dialog->layout->target_at(x, y, slack, dialog->strip_scroll.offset)) {
      return {T::DialogElement{std::move(element)}};
    }
    if (render::rect_contains(dialog->layout->box, x, y)) return {T::DialogElement{}};
    return {T::OutsideDialog{}};
  }
  if (!layers_.pages.app_stack().empty()) {
    // Here the order is the reverse of the dialog's: the card is tested first and without slack,
    // so a finger beside the card is outside it however near an element is.
    if (!layers_.page_input.point_in_card(x, y)) return {T::OutsidePage{}};
    return {T::PageElement{layers_.page_input.hit_test(x, y, slack)}};
  }
  if (const std::optional<FocusList::State>& open = layers_.focus_list.state()) {
    if (!open->layout) return {T::FocusListItem{}};
    const render::FocusPopoverLayout& list = *open->layout;
    if (auto item = list.item_at(x, y, open->scroll)) return {T::FocusListItem{item}};
    if (list.contains(x, y)) return {T::FocusListItem{}};
    // The sessions button still toggles the list.
    if (auto hit = layers_.dock_chrome.hit_at(x, y); hit && hit->second.kind == render::ChromeButton::Sessions) {
      return {T::Chrome{std::move(hit->first), hit->second}};
    }
    return {T::OutsideFocusList{}};
  }
  if (const auto [toast, part] = layers_.toasts.at(x, y); part != render::kToastOutside) {
    return {T::ToastButton{toast, part}};
  }
  if (!touch) {
    if (auto divider = layers_.dividers.divider_at(x, y)) return {T::Divider{std::move(*divider)}};
  }
  if (auto hit = layers_.dock_chrome.hit_at(x, y)) return {T::Chrome{std::move(hit->first), hit->second}};
  if (touch) {
    if (auto divider = layers_.dividers.divider_at(x, y)) return {T::Divider{std::move(*divider)}};
  }
  return pane_at(x, y, slack);
}

// The first dock entry containing the point settles the answer; if nothing in it is hit the result
// is None and no later entry is tried. Inside it the session's page comes first, then the status
// card, the scrollbar and the cells. Slack goes only to the page; the others get the bare point.
PressTarget WindowHitTest::pane_at(float x, float y, std::uint32_t slack) const {
  using T = PressTarget;
  const WindowState& window = context_.window_state();
  for (const DockLayoutEntry& entry : window.dock_layout) {
    if (!render::rect_contains(entry.rect, x, y)) continue;
    const DockLeaf* leaf = leaf_at_path(window.dock_root, entry.path);
    // The layout entries and the dock tree are separate state, so the path is looked up again; a
    // path without a leaf, or an active index past the tabs, must end here before the index is
    // used.
    if (leaf == nullptr || leaf->active >= leaf->sessions.size()) return {T::None{}};
    const Session& session = leaf->sessions[leaf->active];
    if (layers_.pages.showing(session.id)) {
      // In a pane without the focus the page is one single target, so a press there cannot hit its
      // rows or buttons.
      if (entry.path != window.focused_path) {
        return {T::UnfocusedPagePane{entry.path, leaf->active}};
      }
      // A page that has no record or no layout still covers the terminal: the result is a
      // PageElement with nothing in it. The scroll offset is computed as in plate_rect, so that
      // the plate lands on the row that was hit.
      const PageRecord* record = layers_.pages.current(session.id);
      return {T::PageElement{record != nullptr && record->layout
                                 ? record->layout->hit_test(
                                       x, y, slack, render::rubber_offset(record->scroll, record->overscroll),
                                       record->tab_scroll)
                                 : std::nullopt}};
    }
    // The card claims only its panel; points beside it go on to the scrollbar and the cells.
    if (const render::SessionStatusRecord* card = layers_.status_cards.card(session.id);
        card != nullptr && render::rect_contains(card->panel, x, y)) {
      return {T::StatusCard{session.id, render::status_button_at(*card, x, y)}};
    }
    const render::GridLayout& pane = session.pane_layout;
    if (is_terminal(session)) {
      const render::Renderer* renderer = context_.renderer();
      const auto bar = session.terminal->scrollbar();
      const auto geometry =
          bar ? scrollbar_geometry(*bar, pane, renderer != nullptr ? renderer->scale() : 1.0) : std::nullopt;
      // The hit is tested relative to the pane's corner: x 700 in a pane at 100 is asked as 600.
      // Any part other than the thumb counts as track. Coming before the cells, the scrollbar wins
      // where both would match.
      if (const auto part = geometry ? scrollbar_hit(*geometry, x - pane.x, y - pane.y) : std::nullopt) {
        if (*part == ScrollbarPart::Thumb) return {T::ScrollbarThumb{entry.path, leaf->active}};
        return {T::ScrollbarTrack{entry.path, leaf->active}};
      }
    }
    if (const auto cell = pane_cell_at(pane, x, y)) {
      return {T::TerminalCell{entry.path, leaf->active, *cell}};
    }
    return {T::None{}};
  }
  return {T::None{}};
}

// Looks the target up again in the layers' present layouts instead of relying on a rectangle from
// the time of the hit, so an element that has gone since gives none. Kinds without a branch here,
// such as dividers, terminal cells and scrollbar parts, fall through to the last return and have
// no plate.
std::optional<render::PixelRect> WindowHitTest::plate_rect(const PressTarget& target) const {
  using T = PressTarget;
  if (const auto* chrome = target.get<T::Chrome>()) {
    for (const auto& [path, layout] : layers_.dock_chrome.layouts()) {
      if (path != chrome->path) continue;
      using render::ChromeButton;
      switch (chrome->hit.kind) {
        case ChromeButton::Tab:
        case ChromeButton::TabClose:
          for (const render::TabBarTab& tab : layout.tabs) {
            // Tabs are matched by their slot, not by their position in layout.tabs.
            if (tab.slot != chrome->hit.index) continue;
            return chrome->hit.kind == ChromeButton::Tab ? std::optional(tab.rect) : tab.close;
          }
          return std::nullopt;
        case ChromeButton::NewTab:
          return layout.new_tab;
        case ChromeButton::AppMenu:
          return layout.home;
        case ChromeButton::Sessions:
          return layout.sessions;
        case ChromeButton::Minimize:
        case ChromeButton::Maximize:
        case ChromeButton::Close:
          // The index is the distance from Minimize, so the three kinds must stay consecutive and
          // in the order of layout.captions; reordering either one would plate the wrong button.
          return layout.captions[static_cast<std::size_t>(chrome->hit.kind) -
                                 static_cast<std::size_t>(ChromeButton::Minimize)];
        default:
          return std::nullopt;
      }
    }
    return std::nullopt;
  }
  if (const auto* key = target.get<T::KeyBarKey>()) {
    const std::optional<render::KeyBarLayout>& bar = layers_.key_bar.layout();
    if (!bar || !key->key) return std::nullopt;
    for (const render::KeyBarKey& shown : bar->keys) {
      if (shown.kind == *key->key) return shown.rect;
    }
    return std::nullopt;
  }
  if (const auto* list = target.get<T::FocusListItem>()) {
    const std::optional<FocusList::State>& open = layers_.focus_list.state();
    if (!open || !open->layout || !list->item) return std::nullopt;
    const render::FocusPopoverLayout& layout = *open->layout;
    for (const auto& [rect, item] : layout.list_hits) {
      if (item != *list->item) continue;
      // The rows scroll under the list's viewport: the plate is cut to it.
      const float top =
          std::max(float(rect.y) - open->scroll, float(layout.view.viewport.y));
      const float bottom = std::min(float(rect.y + rect.height) - open->scroll,
                                    float(layout.view.viewport.y + layout.view.viewport.height));
      // For a viewport from y 100 to 300, a row at 320 of height 40 scrolled by 250 spans 70 to
      // 110 and is cut to 100 to 110. A row scrolled fully out ends with bottom at or above top,
      // and must leave here because a negative height cannot be cast to unsigned.
      if (bottom <= top) return std::nullopt;
      return render::PixelRect{rect.x, static_cast<std::uint32_t>(top), rect.width,
                               static_cast<std::uint32_t>(bottom - top)};
    }
    return std::nullopt;
  }
  if (const auto* menu = target.get<T::MenuItem>()) {
    const std::optional<MenuState>& open = layers_.menu.state();
    if (!open || !open->layout || !menu->row) return std::nullopt;
    return open->layout->view.item_rect(*menu->row,
                                        render::rubber_offset(open->scroll, open->overscroll));
  }
  if (const auto* dialog = target.get<T::DialogElement>()) {
    const PromptDialog* shown = layers_.prompts.shown();
    // Of the dialog's targets only an Item has a plate; for any other kind this stays null and the
    // result is none.
    const auto* item = dialog->element
                           ? std::get_if<render::DialogTarget::Item>(&dialog->element->value)
                           : nullptr;
    if (shown == nullptr || !shown->layout || item == nullptr) return std::nullopt;
    return shown->layout->item_rect(item->id);
  }
  if (const auto* page = target.get<T::PageElement>()) {
    const PageRecord* record = layers_.pages.current_page();
    if (record == nullptr || !record->layout || !page->element) return std::nullopt;
    if (const auto* row = std::get_if<render::PageHit::Row>(&page->element->value)) {
      return record->layout->rect_a(row->row,
                                    render::rubber_offset(record->scroll, record->overscroll));
    }
    // A part of a row (one of its columns) plates the whole row.
    if (const auto* part = std::get_if<render::PageHit::RowPart>(&page->element->value)) {
      return record->layout->rect_a(part->row,
                                    render::rubber_offset(record->scroll, record->overscroll));
    }
    // Buttons do not move with the scroll: their stored rectangle is returned without the offset
    // the rows need.
    if (const auto* button = std::get_if<render::PageHit::Button>(&page->element->value)) {
      for (const render::HitRect& hit : record->layout->buttons) {
        if (hit.id == button->id) return hit.rect;
      }
    }
    return std::nullopt;
  }
  if (const auto* toast = target.get<T::ToastButton>()) {
    const std::vector<AlertToast>& toasts = layers_.toasts.state().list;
    // The target holds only an index into the list, which can have changed since the hit, so it is
    // checked before use.
    if (toast->toast >= toasts.size() || !toasts[toast->toast].layout) return std::nullopt;
    const AlertToast& shown = toasts[toast->toast];
    for (const render::ToastButton& button : shown.layout->buttons) {
      if (button.kind != toast->part) continue;
      render::PixelRect r = button.rect;
      // The button moves down with its toast by whole pixels: an offset of 12.6 adds 13. A
      // negative offset adds 0, since the cast to unsigned needs a value that is not negative. The
      // shift is made on a copy, leaving the layout as it was.
      r.y += static_cast<std::uint32_t>(std::max(0.0f, std::round(shown.offset)));
      return r;
    }
    return std::nullopt;
  }
  if (const auto* card = target.get<T::StatusCard>()) {
    const render::SessionStatusRecord* shown = layers_.status_cards.card(card->session);
    // A press on the card's text carries no button and gets no plate; an index beyond the buttons
    // the card has now is refused as well.
    if (shown == nullptr || !card->button || *card->button >= shown->button_rects.size()) {
      return std::nullopt;
    }
    return shown->button_rects[*card->button];
  }
  return std::nullopt;
}

}  // namespace vexa::app
