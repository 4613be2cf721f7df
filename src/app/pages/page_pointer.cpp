// The pointer over the pages: presses on their elements and rows (a row's press may become the
// App's drag out of a remote folder). Each answers none when the pointer is not theirs.
#include <utility>
#include <variant>

#include "app/model/app_command.h"
#include "app/pages/page_input.h"

namespace vexa::app {

bool PageInput::focus_under(double x, double y) {
  if (!pages_.app_stack().empty()) return true;
  for (const PageStacks::Pane& pane : pages_.panes()) {
    if (render::rect_contains(pane.rect, static_cast<float>(x), static_cast<float>(y))) {
      context_.focus_session(pane.path, pane.index);
      return true;
    }
  }
  return false;
}

std::optional<bool> PageInput::pointer(const PointerSample::Pointer& pointer) {
  if (pointer.action == PointerAction::Cancelled) row_press_.reset();
  if (pointer.action == PointerAction::Moved && pointer.position &&
      commands_.send(AppCommand::FollowDragOut{pointer.position->x, pointer.position->y})) {
    return true;
  }
  if (!is_left_button(pointer) || !pointer.position) return std::nullopt;
  const double x = pointer.position->x;
  const double y = pointer.position->y;
  const auto page_hit = [this, x, y]() -> std::optional<PressTarget> {
    PressTarget target = hits_.at(static_cast<float>(x), static_cast<float>(y), false);
    if (target.is<PressTarget::PageElement>() || target.is<PressTarget::OutsidePage>() ||
        target.is<PressTarget::UnfocusedPagePane>()) {
      return target;
    }
    return std::nullopt;
  };
  if (pointer.action == PointerAction::Pressed) {
    row_press_.reset();
    std::optional<PressTarget> target = page_hit();
    if (!target) return std::nullopt;
    // A press on another dock's page focuses that dock and acts there.
    if (const auto* pane = target->get<PressTarget::UnfocusedPagePane>()) {
      context_.focus_session(pane->path, pane->index);
      target = page_hit();
    }
    const auto* element = target ? target->get<PressTarget::PageElement>() : nullptr;
    if (element == nullptr || !element->element) return true;
    return press_element(*element->element);
  }
  const std::optional<RowPress> press = std::exchange(row_press_, std::nullopt);
  if (!pages_.showing()) return std::nullopt;
  if (!press || !press->activate) return true;
  const PageRecord* record = pages_.current_page();
  if (record == nullptr || record->serial != press->page) return true;
  const std::optional<PressTarget> target = page_hit();
  const auto* element = target ? target->get<PressTarget::PageElement>() : nullptr;
  const auto* row = element != nullptr && element->element
                        ? std::get_if<render::PageHit::Row>(&element->element->value)
                        : nullptr;
  if (row == nullptr || row->row != press->row) return true;
  return activate_row(press->row);
}

}  // namespace vexa::app
