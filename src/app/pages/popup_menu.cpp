/*
 * Holds the open menu's state in one optional and turns keys, pointer samples and presses into
 * changes of it. Opening the menu or moving its highlight only asks for a redraw of the menu
 * layer; draw() then builds the layout that hit testing and scrolling read. Choosing a row by key
 * or by pointer goes through activate(), which closes the menu before it sends the action.
 */
#include "app/pages/popup_menu.h"
#include "app/model/settings.h"
#include "app/model/app_command.h"
#include "app/model/window_handle.h"

#include <algorithm>

namespace vexa::app {

namespace {

constexpr render::OverlayLayer kMenuLayer = render::OverlayLayer::Menu;
constexpr base::Duration kMenuGlide = base::Duration::from_millis(160);

}  // namespace

// An empty list is refused too, since none_of holds for it. A refusal leaves a menu that is
// already open untouched.
bool PopupMenu::open(render::PixelRect anchor, std::vector<MenuItem> items) {
  if (std::ranges::none_of(items, [](const MenuItem& item) { return item.enabled; })) return false;
  commands_.send(AppCommand::MenuOpened{});
  // Starts from fresh state, so the highlight, scroll offset and layout of a replaced menu are
  // dropped; no MenuClosed is sent for it.
  open_.emplace();
  open_->items = std::move(items);
  open_->anchor = anchor;
  context_.redraw(Redraw::layer(kMenuLayer));
  return true;
}

bool PopupMenu::close() {
  if (!open_) return false;
  open_.reset();
  context_.redraw(Redraw::layer(kMenuLayer));
  commands_.send(AppCommand::MenuClosed{});
  return true;
}

bool PopupMenu::activate(std::size_t index) {
  if (!open_ || index >= open_->items.size() || !open_->items[index].enabled) return false;
  // Copied out first, because close() destroys the items that hold it.
  const MenuAction action = open_->items[index].action;
  close();
  return commands_.send(AppCommand::RunMenuAction{action});
}

bool PopupMenu::key(UiKey key) {
  if (!open_) return false;
  const auto highlight = [&](std::optional<std::size_t> target) {
    // With no row to move to, the key still counts as handled.
    if (!target) return true;
    open_->highlighted = target;
    // Forgetting the hovered row lets the next pointer move take the highlight back, even over the
    // same row.
    open_->hovered.reset();
    open_->highlight_source = kHighlightKeyboard;
    if (open_->layout) {
      open_->scroll = open_->layout->view.scroll_to_reveal(open_->scroll, *target);
      open_->overscroll = 0.0f;
      relax_overscroll(kMenuGlide);
    }
    context_.redraw(Redraw::layer(kMenuLayer));
    return true;
  };
  switch (key) {
    case ui_key::Activate:
      if (open_->highlighted) return activate(*open_->highlighted);
      // Activate with nothing highlighted closes the menu, while a space leaves it open.
      return close();
    case U' ':
      if (open_->highlighted) return activate(*open_->highlighted);
      return true;
    case ui_key::Cancel:
      return close();
    case ui_key::Up:
      return highlight(menu_move_target(*open_, -1));
    case ui_key::Down:
      return highlight(menu_move_target(*open_, +1));
    case ui_key::Home:
      return highlight(menu_end_target(*open_, false));
    case ui_key::End:
      return highlight(menu_end_target(*open_, true));
    default:
      return true;
  }
}

void PopupMenu::relax_overscroll(base::Duration duration) {
  render::Renderer* renderer = context_.renderer();
  if (!open_ || !open_->layout || renderer == nullptr) return;
  // The offset is clamped before use, as a new layout may allow less scrolling than the last one.
  open_->scroll = open_->layout->view.clamp_scroll(open_->scroll);
  const float v = render::rubber_offset(open_->scroll, open_->overscroll);
  if (open_->shown_offset == v) return;
  // The first placement after opening has no earlier offset, so it jumps; later ones glide.
  const base::Duration d = open_->shown_offset ? duration : base::Duration{};
  open_->shown_offset = v;
  const render::OverlayAnimation move{
      render::OverlayAnimation::Kind::Offset, base::Easing::QuadraticOut, {0.0f, -v}, d};
  // The list and its odd rows move together, while the panel in slot 0 stays put. An offset of 40
  // shifts both by -40.
  renderer->animate_overlay({1, kMenuLayer}, move);
  renderer->animate_overlay({2, kMenuLayer}, move);
  context_.window().request_redraw();
}

std::optional<bool> PopupMenu::pointer(const PointerSample::Pointer& pointer) {
  if (!open_ || !pointer.position) return std::nullopt;
  const auto x = static_cast<float>(pointer.position->x);
  const auto y = static_cast<float>(pointer.position->y);
  if (pointer.action == PointerAction::Moved) {
    const std::optional<std::size_t> item =
        open_->layout
            ? open_->layout->item_at(x, y, render::rubber_offset(open_->scroll, open_->overscroll))
            : std::nullopt;
    // Leaving the rows keeps the last highlight, and staying on one row asks for no redraw.
    if (!item || item == open_->hovered) return true;
    open_->hovered = item;
    open_->highlighted = item;
    open_->highlight_source = kHighlightHover;
    context_.redraw(Redraw::layer(kMenuLayer));
    return true;
  }
  if (is_left_press(pointer)) {
    // target_at() has an answer whenever a menu is open, which was checked above.
    const PressTarget target = *target_at(x, y);
    if (const auto* item = target.get<PressTarget::MenuItem>(); item != nullptr && item->row) {
      return activate(*item->row);
    }
    if (target.is<PressTarget::OutsideMenu>()) close();
    return true;
  }
  if (is_left_button(pointer)) return true;
  return std::nullopt;
}

std::optional<PressTarget> PopupMenu::target_at(float x, float y) const {
  using T = PressTarget;
  if (!open_) return std::nullopt;
  // Until the first draw every point is outside, so a left press then closes the menu.
  if (!open_->layout) return T{T::OutsideMenu{}};
  if (const auto row =
          open_->layout->item_at(x, y, render::rubber_offset(open_->scroll, open_->overscroll))) {
    return T{T::MenuItem{row}};
  }
  if (render::rect_contains(open_->layout->rect, x, y)) return T{T::MenuItem{}};
  return T{T::OutsideMenu{}};
}

void PopupMenu::draw(float font_px, const render::CellMetrics& cell,
                     const render::PixelRect& area) {
  render::Renderer* renderer = context_.renderer();
  if (renderer == nullptr) return;
  if (!open_) {
    for (const std::uint64_t slot : {0u, 1u, 2u})
      renderer->set_overlay(slot, kMenuLayer, std::nullopt);
    return;
  }
  render::ContextMenu layout =
      render::draw_context_menu(menu_drawing_model(*open_, context_.settings().menu_shortcuts),
                                context_.palette(), open_->anchor, area, font_px, cell);
  renderer->set_overlay(0, kMenuLayer, layout.panel);
  renderer->set_overlay(1, kMenuLayer, layout.list);
  renderer->set_overlay(2, kMenuLayer, layout.odd_rows);
  // No layout yet means the first draw since open().
  if (!open_->layout) {
    open_->scroll = 0.0f;
    open_->shown_offset.reset();
  }
  open_->layout = std::move(layout);
  // Runs after the layout is stored, since it reads the scroll limits from there.
  relax_overscroll(kMenuGlide);
}

}  // namespace vexa::app
