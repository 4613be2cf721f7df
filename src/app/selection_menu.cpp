// The menu of a selection in read-only text: Copy (which leaves no selection behind), Select
// All and Clear Selection, placed against the selected rows so that it covers none of them.
#include <algorithm>
#include <cmath>

#include "app/app.h"
#include "base/text.h"
#include "render/chrome_text.h"
#include "render/hit_rects.h"
#include "render/list_view.h"
#include "render/selection_handles.h"

namespace vexa::app {

// Returns the left edge, the top and the row height, in that order, for a place in the target's
// text, or nothing when the dialog, card or page has no layout to measure.
std::optional<std::array<float, 3>> App::text_position_rect(TextTarget target, TextPoint at) const {
  if (target == TextTarget::Dialog) {
    const PromptDialog* dialog = prompts_.shown();
    if (dialog == nullptr || !dialog->layout) return std::nullopt;
    const float scroll = render::rubber_offset(dialog->body_scroll.offset, dialog->body_scroll.overscroll);
    return dialog->layout->cell_rect(at.row, at.column, scroll);
  }
  if (target == TextTarget::Card) {
    const render::SessionStatusRecord* card = status_cards_.card(*status_cards_.text_session());
    if (card == nullptr) return std::nullopt;
    const render::GridLayout& g = card->grid;
    // Plain cell arithmetic with no scroll offset: for a grid at x 100 with left padding 8 and
    // cells 9 wide, column 3 starts at 100 + 8 + 27 = 135.
    return std::array<float, 3>{float(g.x + g.pad_left) + float(at.column) * float(g.cell_width),
                                float(g.y + g.pad_top) + float(at.row) * float(g.cell_height),
                                float(g.cell_height)};
  }
  // A target that is neither dialog, card nor page leaves this null and so gets no position.
  const PageRecord* page = target == TextTarget::Page ? current_page() : nullptr;
  if (page == nullptr || !page->layout || page->layout->text_view.tag == 2) return std::nullopt;
  const render::PageLayout& layout = *page->layout;
  const render::TextViewGeometry& view = layout.text_view;
  // Only a view with an odd tag moves with the page's scroll. With the view's top at 300, rows 20
  // high and a scroll of 30, row 5 lies at 300 + 100 - 30 = 370.
  const float scroll =
      (view.tag & 1) != 0 ? render::rubber_offset(page->scroll, page->overscroll) : 0.0f;
  return std::array<float, 3>{
      float(view.left) + float(at.column) * float(layout.cell_width),
      float(view.top) + float(at.row) * view.row_height - scroll, view.row_height};
}

// Both ends count as inside, and they are put in order first because the stored pair may run
// backwards. An empty selection contains no point.
bool App::point_in_text_selection(float x, float y) const {
  const TextTarget target = text_selection_target();
  const std::optional<TextRange> shown = text_selection_of(target);
  if (!shown || shown->first == shown->second) return false;
  const auto at = text_point_at(target, x, y, false);
  if (!at) return false;
  const auto [start, end] = std::minmax(shown->first, shown->second);
  return start <= *at && *at <= end;
}

bool App::point_in_card_selection(float x, float y) const {
  if (text_selection_target() != TextTarget::Card) return false;
  const render::SessionStatusRecord* card = status_cards_.card(*status_cards_.text_session());
  // The panel test comes first, so a point outside the card is rejected whatever text position it
  // would map to.
  return card != nullptr && render::rect_contains(card->panel, x, y) && point_in_text_selection(x, y);
}

// Gives a box of zero width that spans the selected rows plus a handle's height above and below,
// for a menu to be placed against. The caller's x is used if given, otherwise the left edge of the
// selection's end.
std::optional<render::PixelRect> App::text_selection_bounds(std::optional<float> x) const {
  const TextTarget target = text_selection_target();
  const std::optional<TextRange> shown = text_selection_of(target);
  if (!shown || shown->first == shown->second) return std::nullopt;
  const auto [start, end] = std::minmax(shown->first, shown->second);
  const auto a = text_position_rect(target, start);
  const auto b = text_position_rect(target, end);
  if (!a || !b) return std::nullopt;
  const float h = (*a)[2];
  const float knob = render::selection_knob_size(h);
  // The top is clamped before the height is taken from it, so the bottom edge stays right. With a
  // first row at 4, a last row at 44, rows 20 high and a knob of 10, the top is 0 rather than -6
  // and the height 74.
  const float top = std::max((*a)[1] - knob, 0.0f);
  return render::PixelRect{render::trunc_to_u32(std::max(x.value_or((*b)[0]), 0.0f)),
                           render::trunc_to_u32(top), 0,
                           render::round_to_u32((*b)[1] + h + knob - top)};
}

bool App::open_selection_menu(render::PixelRect anchor) {
  // Without selected text, Copy and Clear Selection are still listed but disabled.
  const bool selected = selected_read_only_text().has_value();
  const auto item = [](base::TextId label, std::optional<std::string> hint,
                       SelectionMenuCommand command, bool enabled) {
    return MenuItem{base::text_string(label), std::move(hint),
                    MenuAction{MenuAction::TextSelection{command}}, enabled, false};
  };
  std::vector<MenuItem> items;
  items.push_back(item(base::TextId::Copy, "Ctrl+C", SelectionMenuCommand::Copy, selected));
  items.push_back(item(base::TextId::SelectAll, std::nullopt, SelectionMenuCommand::SelectAll, true));
  items.push_back(
      item(base::TextId::ClearSelection, std::nullopt, SelectionMenuCommand::Clear, selected));
  return open_menu(anchor, std::move(items));
}

bool App::open_selection_menu_at(double x, double y) {
  const auto fx = static_cast<float>(x);
  const auto fy = static_cast<float>(y);
  if (!text_point_at(text_selection_target(), fx, fy, false)) return false;
  std::optional<render::PixelRect> anchor;
  // Inside the selection the menu avoids its rows but keeps the pointer's x; elsewhere on the
  // text, or when no bounds can be had, it opens at the press itself.
  if (point_in_text_selection(fx, fy)) anchor = text_selection_bounds(fx);
  return open_selection_menu(
      anchor.value_or(render::PixelRect{render::trunc_to_u32(x), render::trunc_to_u32(y), 0, 0}));
}

bool App::select_all_text() {
  const TextTarget target = text_selection_target();
  const std::vector<std::string>* lines = selectable_lines(target);
  if (lines == nullptr || lines->empty()) return false;
  // A drag in progress ends here, even if storing the new range is refused below.
  text_selections_.drag.reset();
  const std::uint64_t last = lines->size() - 1;
  if (!store_text_selection(target,
                            TextRange{{0, 0}, {last, render::chrome_text_width((*lines)[last])}})) {
    return false;
  }
  // A finger has no Ctrl+C: the menu comes back at the selection.
  if (window_state_.touch_mode) {
    if (const auto bounds = text_selection_bounds(std::nullopt)) open_selection_menu(*bounds);
  }
  return true;
}

// Returns whether the command took effect. Copy clears only after the copy succeeded, so a failed
// one leaves the selection in place for another try.
bool App::run_selection_menu(SelectionMenuCommand command) {
  switch (command) {
    case SelectionMenuCommand::Copy:
      // The menu's copy is done with the selection; Ctrl+C keeps it.
      return copy_text_selection() && clear_text_selection();
    case SelectionMenuCommand::SelectAll: return select_all_text();
    case SelectionMenuCommand::Clear: return clear_text_selection();
  }
  return false;
}

}  // namespace vexa::app
