#include "app/pages/menu_model.h"

#include <algorithm>

namespace vexa::app {
namespace {

std::vector<std::size_t> enabled_rows(const MenuState& menu) {
  std::vector<std::size_t> rows;
  for (std::size_t i = 0; i < menu.items.size(); ++i) {
    if (menu.items[i].enabled) rows.push_back(i);
  }
  return rows;
}

}  // namespace

std::optional<std::size_t> menu_move_target(const MenuState& menu, int delta) {
  const std::vector<std::size_t> rows = enabled_rows(menu);
  if (rows.empty()) return std::nullopt;
  const auto at = menu.highlighted ? std::ranges::find(rows, *menu.highlighted) : rows.end();
  if (at == rows.end()) return delta < 0 ? rows.back() : rows.front();
  const auto n = static_cast<std::ptrdiff_t>(rows.size());
  const std::ptrdiff_t p = ((at - rows.begin()) + delta % n + n) % n;
  return rows[static_cast<std::size_t>(p)];
}

std::optional<std::size_t> menu_end_target(const MenuState& menu, bool last) {
  const std::vector<std::size_t> rows = enabled_rows(menu);
  if (rows.empty()) return std::nullopt;
  return last ? rows.back() : rows.front();
}

render::ContextMenuModel menu_drawing_model(const MenuState& menu, bool shortcuts) {
  render::ContextMenuModel model;
  model.rows.reserve(menu.items.size());
  for (const MenuItem& item : menu.items) {
    const bool heading = std::holds_alternative<MenuAction::Heading>(item.action.value);
    model.rows.push_back({item.label, shortcuts ? item.shortcut : std::nullopt,
                          heading         ? render::MenuRowView::kHeading
                          : item.enabled ? render::MenuRowView::kEnabled
                                         : render::MenuRowView::kDisabled,
                          item.separator_before});
  }
  model.hovered = menu.hovered;
  if (menu.highlight_source != kHighlightHidden) model.highlighted = menu.highlighted;
  model.keyboard = menu.highlight_source == kHighlightKeyboard;
  return model;
}

std::vector<MenuItem> menu_entries_for(const std::vector<MenuEntry>& entries,
                                       std::optional<std::size_t> selection, std::uint64_t page) {
  std::vector<MenuItem> items;
  items.reserve(entries.size());
  for (const MenuEntry& entry : entries) {
    items.push_back({entry.label, std::nullopt,
                     MenuAction{MenuAction::PageEntry{entry.action, selection, page}},
                     !entry.action.is_none(), false});
  }
  return items;
}

}  // namespace vexa::app
