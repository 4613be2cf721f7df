// The pointer over selectable text and text fields: a left press on the dialog's body or a
// page's text starts a selection, a press on a page's text field goes to the page input (its
// caret and click count), and moves with the button held extend either. Fingers go the touch
// road; their long press selects a word. These stay with the App: they weigh the menu, the
// dialog, the focus list and the rename field against the page under the pointer.
#include <variant>

#include "app/app.h"
#include "app/terminal_view/text_selection.h"

namespace vexa::app {

std::optional<bool> App::text_selection_pointer(const PointerSample::Pointer& pointer) {
  if (pointer.action == PointerAction::Cancelled) {
    if (page_input_.dragging_field() || read_only_selection_.dragging()) {
      finish_pointer_gesture(GestureEnd::Cancelled);
    }
    return std::nullopt;
  }
  if (menu_.shown() || !pointer.position) return std::nullopt;
  const double x = pointer.position->x;
  const double y = pointer.position->y;
  switch (pointer.action) {
    case PointerAction::Moved:
      if (page_input_.dragging_field()) {
        page_input_.drag_field(x);
        return true;
      }
      if (!read_only_selection_.dragging()) return std::nullopt;
      read_only_selection_.extend(x, y);
      return true;
    case PointerAction::Released:
      if (pointer.button.code != 0) return std::nullopt;
      if (!page_input_.dragging_field() && !read_only_selection_.dragging()) return std::nullopt;
      return finish_pointer_gesture(GestureEnd::Released);
    case PointerAction::Pressed:
      break;
    case PointerAction::Entered:
    case PointerAction::Left:
    case PointerAction::Cancelled:
      return std::nullopt;
  }
  if (pointer.button.code != 0 || pointer.device == PointerDevice::Touch) return std::nullopt;
  const auto fx = static_cast<float>(x);
  const auto fy = static_cast<float>(y);
  switch (read_only_selection_.target()) {
    case TextTarget::Dialog: {
      const PromptDialog& dialog = *prompts_.shown();
      if (!dialog.layout || dialog.layout->target_at(fx, fy, 0, dialog.strip_scroll.offset)) {
        return std::nullopt;
      }
      if (!read_only_selection_.point_at(TextTarget::Dialog, fx, fy, true)) return std::nullopt;
      return read_only_selection_.begin(x, y);
    }
    case TextTarget::Page: {
      if (focus_list_.is_open() || tab_rename_.is_open() || !focus_page_under(x, y)) return std::nullopt;
      const std::optional<render::PageHit> hit = hit_test_current_page(fx, fy, 0);
      if (hit) {
        if (const auto* input = std::get_if<render::PageHit::TextInput>(&hit->value)) {
          return page_input_.click_field(static_cast<std::size_t>(input->field), x);
        }
        return std::nullopt;
      }
      if (!read_only_selection_.point_at(TextTarget::Page, fx, fy, true)) return std::nullopt;
      return read_only_selection_.begin(x, y);
    }
    case TextTarget::Card:
    case TextTarget::None:
      break;
  }
  return std::nullopt;
}

bool App::read_only_selection_key(const KeyEvent& event, std::uint32_t modifiers) {
  if (event.released || menu_.shown()) return false;
  const TextTarget target = read_only_selection_.target();
  // The focus list and the rename field sit over a page: its selection is not theirs.
  if ((focus_list_.is_open() || tab_rename_.is_open()) && target != TextTarget::Dialog) return false;
  if (!read_only_selection_.selection_of(target)) return false;
  if (event.key == LogicalKey{LogicalKey::Named{NamedKey::Escape}}) return read_only_selection_.clear();
  const auto* c = std::get_if<LogicalKey::Character>(&event.key_without_modifiers.value);
  if ((modifiers & modifier::ctrl) == 0 || c == nullptr || (c->text != "c" && c->text != "C")) {
    return false;
  }
  return read_only_selection_.copy();
}

}  // namespace vexa::app
