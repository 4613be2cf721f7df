// Keys on a page: the page stage of key dispatch (key capture, tab switching, the focused text
// field, paste, the generic page commands, a session page's shortcuts) and the page key rules
// of PageInput::navigation_key (focus moves through the tab strip, the fields, the rows and the
// footer buttons; Enter, Escape and the buttons' key letters).
#include <algorithm>
#include <variant>

#include "app/input/access_keys.h"
#include "app/input/key_encoding.h"
#include "app/input/shortcut_match.h"
#include "app/input/text_edit_keys.h"
#include "app/model/app_command.h"
#include "app/model/app_event.h"
#include "app/model/key_combo.h"
#include "app/pages/page_focus.h"
#include "app/pages/page_input.h"

namespace vexa::app {

namespace {

constexpr base::Duration kPageSlide = base::Duration::from_millis(160);

std::optional<NamedKey> named(const KeyEvent& event) {
  if (const auto* n = std::get_if<LogicalKey::Named>(&event.key.value)) return n->key;
  return std::nullopt;
}

bool is_picker(const FormField& field) {
  return field.kind == FormField::Kind::Dropdown || field.kind == FormField::Kind::Stepper;
}

bool in_text_field(const PageRecord& record) {
  if (!record.focused_field || record.focused_button) return false;
  const std::vector<FormField> fields = record.page->form_fields();
  return *record.focused_field < fields.size() &&
         fields[*record.focused_field].kind == FormField::Kind::TextInput;
}

}  // namespace

bool PageInput::text_field_key(const KeyEvent& event) {
  PageRecord* record = pages_.current_page();
  if (record == nullptr || !record->focused_field || record->focused_button) return false;
  base::TextField* field = record->page->text_field_mut(*record->focused_field);
  if (field == nullptr) return false;
  const std::vector<FormField> fields = record->page->form_fields();
  const bool masked = *record->focused_field < fields.size() &&
                      (fields[*record->focused_field].flags & FormField::kMasked) != 0;
  base::TextEditOutcome outcome = edit_text_field(*field, event, keys_.modifiers(), masked);
  switch (outcome.kind) {
    case base::TextEditOutcome::Kind::NotHandled:
      return false;
    case base::TextEditOutcome::Kind::Copy:
    case base::TextEditOutcome::Kind::Cut:
      if (AppClipboard* clipboard = clipboard_) clipboard->write_text(outcome.text);
      base::wipe_secret_text(outcome.text);
      pages_.redraw();
      return true;
    case base::TextEditOutcome::Kind::Paste:
      return paste_into_field();
    case base::TextEditOutcome::Kind::Changed:
    case base::TextEditOutcome::Kind::Handled:
      pages_.redraw();
      return true;
  }
  return false;
}

bool PageInput::stage_key(const KeyEvent& event) {
  if (event.released) return true;
  PageRecord* record = pages_.current_page();
  if (record == nullptr) return true;
  const std::uint32_t mods = keys_.modifiers();
  const std::optional<NamedKey> key = named(event);

  if (record->page->captures_keys()) {
    if (key == NamedKey::Enter && activate_default_button()) return true;
    if (key == NamedKey::Escape && pages_.navigate_back()) return true;
    if (key != NamedKey::Enter && key != NamedKey::Escape) {
      if (event.repeat || is_modifier_key(event)) return true;
      if (std::holds_alternative<LogicalKey::Unidentified>(event.key.value)) return true;
      if (const std::optional<KeyCombo> combo = key_event_to_combo(event, mods)) {
        record->page->capture_key(*combo);
        pages_.redraw();
      }
      return true;
    }
  }

  if ((mods & modifier::ctrl) != 0 && key && !page_tab_labels(*record->page).empty()) {
    const bool shift = (mods & modifier::shift) != 0;
    if (key == NamedKey::PageUp || (key == NamedKey::Tab && shift)) {
      step_tab(false);
      return true;
    }
    if (key == NamedKey::PageDown || key == NamedKey::Tab) {
      step_tab(true);
      return true;
    }
  }

  if (text_field_key(event)) return true;
  // Enter in a form's text field presses the form's emphasised button, from any field.
  if (key == NamedKey::Enter && (mods & (modifier::ctrl | modifier::alt)) == 0 &&
      in_text_field(*record) && activate_default_button()) {
    return true;
  }

  AppClipboard* clipboard = clipboard_;
  if (match_list_shortcut(shortcuts_, CommandId::Paste, event, mods) && clipboard) {
    clipboard->read_text([sender = context_.sender(), page = record->serial](std::optional<std::string> text) {
      if (text && !text->empty()) {
        push_app_event(sender, AppEvent::PageFieldPaste{page, std::nullopt, std::move(*text)});
      }
    });
    return true;
  }

  if (const auto command = page_command_for_key(event, mods); command && pages_.run_command(*command)) {
    return true;
  }

  if (pages_.app_stack().empty() && commands_.send(AppCommand::PageShortcut{event, mods})) {
    return true;
  }

  if (const auto ui = key_navigation_code(event, mods)) navigation_key(*ui);
  return true;
}

bool PageInput::navigation_key(UiKey key) {
  PageRecord* record = pages_.current_page();
  if (record == nullptr) return false;
  Page& page = *record->page;
  if (record->row_focus_mode != FocusMode::Keyboard) {
    record->row_focus_mode = FocusMode::Keyboard;
    record->edit_state.reset();
    pages_.redraw();
    // The first key only shows the focus, so that nothing acts on a row the user cannot see.
    // Tab, Escape and a button's key letter do not depend on that focus: they act at once
    // (otherwise Tab, Return would open the first row instead of the first button); nor do the
    // keys that move the focus to a row of their own choosing (Home, End, a typed name), nor
    // the arrows that step the field a pointer press was just on.
    const bool tab = key == ui_key::Next || key == ui_key::Previous;
    const bool leaves = key == ui_key::Cancel;
    const bool letter = !is_navigation(key) && page.buttons_enabled() &&
                        button_for_key(footer_button_access_keys(page.buttons()), key).has_value();
    const bool absolute = key == ui_key::Home || key == ui_key::End ||
                          (!is_navigation(key) && page.finds_typed_rows());
    const bool steps_pressed = (key == ui_key::Left || key == ui_key::Right) && !record->focused_button &&
                               record->pressed_field && record->pressed_field == record->focused_field;
    if (!tab && !leaves && !letter && !absolute && !steps_pressed) return true;
  }
  const bool strip = !page_tab_labels(page).empty();

  // The tab strip.
  if (record->tab_focus && strip) {
    switch (key) {
      case ui_key::Left: return step_tab(false);
      case ui_key::Right: return step_tab(true);
      case ui_key::Down:
      case ui_key::Activate:
      case ui_key::Next: return focus_start();
      case ui_key::Up: return true;
      default: break;
    }
  }

  const std::vector<FormField> fields = page.form_fields();
  const std::optional<std::size_t> field = record->focused_field;

  // A picker field.
  if (field && *field < fields.size() && is_picker(fields[*field]) && !record->focused_button) {
    if (key == ui_key::Left || key == ui_key::Right) {
      cycle_field_choice(*field, key == ui_key::Right);
      return true;
    }
    if (key == ui_key::Activate || key == U' ') return activate_field(*field);
  }

  // Forms.
  if (!fields.empty()) {
    bool moved = false;
    if (key == ui_key::Activate && !record->focused_button) {
      const FieldRange shown = page_visible_fields(*record, fields);
      if (field && *field + 1 == shown.end) return activate_default_button();
      moved = page_cycle_focus(*record, true);
    } else if (key == ui_key::Next || key == ui_key::Down) {
      moved = page_cycle_focus(*record, true);
    } else if (key == ui_key::Previous || key == ui_key::Up) {
      moved = page_cycle_focus(*record, false);
    }
    if (moved) {
      pages_.redraw();
      return true;
    }
  } else if (const TextDocument* document = page.text_document(); document && record->layout) {
    // A document scrolls by rows.
    const render::PageLayout& layout = *record->layout;
    const float row = std::max(layout.text_row_height, 1.0f);
    const float screen = static_cast<float>(layout.rows_per_screen()) * row;
    float next = record->scroll;
    switch (key) {
      case ui_key::Up: next -= row; break;
      case ui_key::Down: next += row; break;
      case ui_key::PageUp: next -= screen; break;
      case ui_key::PageDown: next += screen; break;
      case ui_key::Home: next = 0.0f; break;
      case ui_key::End: next = layout.body.max_scroll; break;
      default: break;
    }
    next = layout.body.clamp_scroll(next);
    if (next != record->scroll) {
      record->scroll = next;
      record->overscroll = 0.0f;
      pages_.apply_scroll(kPageSlide);
      return true;
    }
    if (key == ui_key::Back) return pages_.navigate_back();
  } else {
    // Lists.
    const std::size_t rows = page.list_items().size();
    const std::uint64_t per_screen = record->layout ? record->layout->rows_per_screen() : 1;
    if (key == U' ' && page.marks_rows() && !record->focused_button) {
      return record->focused_row && activate_row(*record->focused_row);
    }
    if (!is_navigation(key) && !record->focused_button && page.finds_typed_rows()) {
      if (page_type_to_row(*record, key, base::clock_now(context_.clock()))) pages_.redraw();
      return true;
    }
    switch (key) {
      case ui_key::Left:
      case ui_key::Right:
        if (!record->focused_button && !page.tabs().empty()) return step_tab(key == ui_key::Right);
        break;
      case ui_key::Up: return move_focus(-1);
      case ui_key::Down: return move_focus(+1);
      case ui_key::PageUp:
        return move_focus(-static_cast<int>(std::min<std::uint64_t>(per_screen, 1u << 20)));
      case ui_key::PageDown:
        return move_focus(static_cast<int>(std::min<std::uint64_t>(per_screen, 1u << 20)));
      case ui_key::Home:
        if (rows == 0) return false;
        return move_focus(-static_cast<int>(std::min<std::size_t>(rows, 1u << 30)) - 1);
      case ui_key::End:
        if (rows == 0) return false;
        return move_focus(static_cast<int>(std::min<std::size_t>(rows, 1u << 30)));
      case ui_key::Menu:
        return record->focused_row && open_row_menu(*record->focused_row);
      case ui_key::Back: return pages_.navigate_back();
      default: break;
    }
  }

  // The footer buttons.
  const std::vector<FooterButton> buttons = page.buttons();
  UiKey k = key;
  if (k == ui_key::Left) k = ui_key::Previous;
  if (k == ui_key::Right) k = ui_key::Next;
  if (record->focused_button && record->focused_row &&
      ((k == ui_key::Next && *record->focused_button + 1 >= buttons.size()) ||
       (k == ui_key::Previous && *record->focused_button == 0))) {
    record->focused_button.reset();
    record->reveal_pending = true;
    pages_.redraw();
    return true;
  }
  if (k == ui_key::Cancel) return pages_.navigate_back();
  const bool enabled = page.buttons_enabled() && !buttons.empty();
  if (k == ui_key::Activate) {
    if (enabled && record->focused_button) return activate_button(*record->focused_button);
    if (!record->focused_button && record->focused_row) return activate_row(*record->focused_row);
    return false;
  }
  if (!enabled) return false;
  if (k == ui_key::Next || k == ui_key::Previous) {
    const std::size_t n = buttons.size();
    std::size_t next = 0;
    if (record->focused_button) {
      next = k == ui_key::Next ? (*record->focused_button + 1) % n : (*record->focused_button + n - 1) % n;
    } else {
      next = k == ui_key::Next ? 0 : n - 1;
    }
    record->focused_button = next;
    record->focused_field.reset();
    record->edit_state.reset();
    pages_.redraw();
    return true;
  }
  if (!is_navigation(k)) {
    if (const auto index = button_for_key(footer_button_access_keys(buttons), k)) {
      return activate_button(*index);
    }
  }
  return false;
}

}  // namespace vexa::app
