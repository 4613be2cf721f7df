// Clicks in a page's text fields: a press places the caret (double and triple clicks select a
// word and the whole text, Shift extends), a move with the button held extends the selection,
// and a finger's long press selects the word under it and opens the field's menu.
#include <variant>
#include <vector>

#include "app/model/platform_services.h"
#include "app/model/window_state.h"
#include "app/pages/page_input.h"
#include "base/text.h"
#include "render/pixel_math.h"

namespace vexa::app {

// Yields null when no page is up or the page has no layout yet, so a caller that gets a pointer
// may use record->layout without testing it again. masked is written only when the caller passes a
// pointer and the page is laid out; an index past the form's fields gives false.
base::TextField* PageInput::text_field(std::size_t field, bool* masked) {
  PageRecord* record = pages_.current_page();
  if (record == nullptr || !record->layout) return nullptr;
  if (masked != nullptr) {
    const std::vector<FormField> fields = record->page->form_fields();
    *masked = field < fields.size() && (fields[field].flags & FormField::kMasked) != 0;
  }
  return record->page->text_field_mut(field);
}

// The field takes the focus and the edit mark even when control_extent finds no place for x; the
// caret then stays where it was and the result is still true.
bool PageInput::click_field(std::size_t field, double x) {
  bool masked = false;
  base::TextField* text = text_field(field, &masked);
  if (text == nullptr) return false;
  PageRecord& record = *pages_.current_page();
  const auto extent = record.layout->control_extent(field, static_cast<float>(x));
  record.edit_state = field;
  record.focused_field = field;
  record.focused_button.reset();
  if (extent) {
    TextClick click;
    // Clicks on another field, or on this one of another page, start a new count.
    click.target = (record.serial << 16) ^ field;
    click.column = extent->caret_column;
    click.touch = context_.window_state().touch_mode;
    click.extend = (keys_.modifiers() & modifier::shift) != 0;
    click.word_selects_all = masked;
    click.now = base::clock_now(context_.clock());
    click.double_click_time = context_.platform().double_click_time();
    text_field_click(field_clicks_.clicks, *text, click);
    // The page's serial is stored with the field so that drag_field can tell when another page has
    // come up between the press and the move.
    if (field_clicks_.clicks.dragging) field_clicks_.drag = {record.serial, field};
  }
  pages_.redraw();
  return true;
}

// The caller must make sure that field_clicks_.drag is set, because it is dereferenced without a
// test.
bool PageInput::drag_field(double x) {
  const auto [serial, field] = *field_clicks_.drag;
  const PageRecord* record = pages_.current_page();
  base::TextField* text = record != nullptr && record->serial == serial ? text_field(field, nullptr)
                                                                        : nullptr;
  // A changed page or a vanished text ends the drag for good. The false returns further down leave
  // it set, so a later move can still extend the selection.
  if (text == nullptr) {
    field_clicks_.drag.reset();
    return false;
  }
  const auto extent = record->layout->control_extent(field, static_cast<float>(x));
  if (!extent || !text_field_drag_extend(field_clicks_.clicks, *text, extent->caret_column)) {
    return false;
  }
  pages_.redraw();
  return true;
}

bool PageInput::long_press_field(double x, double y) {
  const std::optional<render::PageHit> hit =
      hit_test(static_cast<float>(x), static_cast<float>(y), 0);
  const auto* input = hit ? std::get_if<render::PageHit::TextInput>(&hit->value) : nullptr;
  if (input == nullptr) return false;
  const auto field = static_cast<std::size_t>(input->field);
  bool masked = false;
  base::TextField* text = text_field(field, &masked);
  if (text == nullptr) return false;
  PageRecord& record = *pages_.current_page();
  const auto extent = record.layout->control_extent(field, static_cast<float>(x));
  // Nothing on the record has changed up to here, so a press that finds no extent leaves focus and
  // edit mark alone.
  if (!extent) return false;
  record.edit_state = field;
  record.focused_field = field;
  // The target is built as in click_field, so a press and a click on one field carry the same
  // number: serial 3 and field 2 give 196608 ^ 2 = 196610.
  text_field_press_select(field_clicks_.clicks, (record.serial << 16) ^ field, *text,
                          extent->caret_column, masked, base::clock_now(context_.clock()));
  // A finger does not drag the selection after its long press; the field's menu offers what
  // a finger has no keys for.
  field_clicks_.clicks.dragging = false;
  pages_.redraw();
  open_field_menu(field, x, y);
  return true;
}

// Reads the text from the page itself and not through text_field, so it needs no layout.
bool PageInput::open_field_menu(std::size_t field, double x, double y) {
  PageRecord* record = pages_.current_page();
  if (record == nullptr) return false;
  base::TextField* input = record->page->text_field_mut(field);
  if (input == nullptr) return false;
  const std::vector<FormField> fields = record->page->form_fields();
  const bool masked = field < fields.size() && (fields[field].flags & FormField::kMasked) != 0;
  const bool selection = base::text_field_selection_range(*input).has_value();
  const auto item = [&](base::TextId label, std::optional<std::string> hint, TextFieldOp op,
                        bool enabled) {
    return MenuItem{base::text_string(label), std::move(hint),
                    MenuAction{MenuAction::TextField{field, op}}, enabled, false};
  };
  std::vector<MenuItem> items;
  // Cut and Copy need selected text and stay disabled in a masked field, so this menu does not put
  // hidden text on the clipboard.
  items.push_back(item(base::TextId::Cut, "Ctrl+X", TextFieldOp::Cut, selection && !masked));
  items.push_back(item(base::TextId::Copy, "Ctrl+C", TextFieldOp::Copy, selection && !masked));
  // Only the presence of a clipboard is tested, not whether it holds text.
  items.push_back(item(base::TextId::Paste, "Ctrl+V", TextFieldOp::Paste, clipboard_ != nullptr));
  items.push_back(item(base::TextId::SelectAll, "Ctrl+A", TextFieldOp::SelectAll, true));
  items.push_back(item(base::TextId::Clear, std::nullopt, TextFieldOp::Clear, true));
  pages_.redraw();
  // The anchor has no width or height: the menu hangs from the point that was pressed.
  return menu_.open({render::trunc_to_u32(x), render::trunc_to_u32(y), 0, 0}, std::move(items));
}

}  // namespace vexa::app
