// The pointer over selectable text and text fields: a left press on the dialog's body or a
// page's text starts a selection, a press on a page's text field places its caret (counting
// double and triple clicks), and moves with the button held extend either. Fingers go the
// touch road; their long press selects a word.
#include <variant>

#include "app/app.h"
#include "app/terminal_view/text_selection.h"

namespace vexa::app {

std::optional<bool> App::text_selection_pointer(const PointerSample::Pointer& pointer) {
  if (pointer.action == PointerAction::Cancelled) {
    if (field_clicks_.drag || read_only_selection_.dragging()) {
      finish_pointer_gesture(GestureEnd::Cancelled);
    }
    return std::nullopt;
  }
  if (menu_.shown() || !pointer.position) return std::nullopt;
  const double x = pointer.position->x;
  const double y = pointer.position->y;
  switch (pointer.action) {
    case PointerAction::Moved:
      if (field_clicks_.drag) {
        drag_page_field(x);
        return true;
      }
      if (!read_only_selection_.dragging()) return std::nullopt;
      read_only_selection_.extend(x, y);
      return true;
    case PointerAction::Released:
      if (pointer.button.code != 0) return std::nullopt;
      if (!field_clicks_.drag && !read_only_selection_.dragging()) return std::nullopt;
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
          return click_page_field(static_cast<std::size_t>(input->field), x);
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

base::TextField* App::page_text_field(std::size_t field, bool* masked) {
  PageRecord* record = current_page();
  if (record == nullptr || !record->layout) return nullptr;
  if (masked != nullptr) {
    const std::vector<FormField> fields = record->page->form_fields();
    *masked = field < fields.size() && (fields[field].flags & FormField::kMasked) != 0;
  }
  return record->page->text_field_mut(field);
}

bool App::click_page_field(std::size_t field, double x) {
  bool masked = false;
  base::TextField* text = page_text_field(field, &masked);
  if (text == nullptr) return false;
  PageRecord& record = *current_page();
  const auto extent = record.layout->control_extent(field, static_cast<float>(x));
  record.edit_state = field;
  record.focused_field = field;
  record.focused_button.reset();
  pages_.wants_frames = pages_.next_page_wanting_frames() != nullptr;
  if (extent) {
    TextClick click;
    // Clicks on another field, or on this one of another page, start a new count.
    click.target = (record.serial << 16) ^ field;
    click.column = extent->caret_column;
    click.touch = window_state_.touch_mode;
    click.extend = (keys_.modifiers() & modifier::shift) != 0;
    click.word_selects_all = masked;
    click.now = base::clock_now(clock_);
    click.double_click_time = platform_->double_click_time();
    text_field_click(field_clicks_.clicks, *text, click);
    if (field_clicks_.clicks.dragging) field_clicks_.drag = {record.serial, field};
  }
  redraw_pages();
  return true;
}

bool App::drag_page_field(double x) {
  const auto [serial, field] = *field_clicks_.drag;
  const PageRecord* record = current_page();
  base::TextField* text = record != nullptr && record->serial == serial ? page_text_field(field, nullptr)
                                                                        : nullptr;
  if (text == nullptr) {
    field_clicks_.drag.reset();
    return false;
  }
  const auto extent = record->layout->control_extent(field, static_cast<float>(x));
  if (!extent || !text_field_drag_extend(field_clicks_.clicks, *text, extent->caret_column)) {
    return false;
  }
  redraw_pages();
  return true;
}

bool App::long_press_page_field(double x, double y) {
  if (read_only_selection_.target() != TextTarget::Page) return false;
  const std::optional<render::PageHit> hit =
      hit_test_current_page(static_cast<float>(x), static_cast<float>(y), 0);
  const auto* input = hit ? std::get_if<render::PageHit::TextInput>(&hit->value) : nullptr;
  if (input == nullptr) return false;
  const auto field = static_cast<std::size_t>(input->field);
  bool masked = false;
  base::TextField* text = page_text_field(field, &masked);
  if (text == nullptr) return false;
  PageRecord& record = *current_page();
  const auto extent = record.layout->control_extent(field, static_cast<float>(x));
  if (!extent) return false;
  record.edit_state = field;
  record.focused_field = field;
  text_field_press_select(field_clicks_.clicks, (record.serial << 16) ^ field, *text,
                          extent->caret_column, masked, base::clock_now(clock_));
  // A finger does not drag the selection after its long press; the field's menu offers what
  // a finger has no keys for.
  field_clicks_.clicks.dragging = false;
  redraw_pages();
  open_text_field_menu(field, x, y);
  return true;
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
