/*
 * Applies one key event to a text field and reports what the caller has to do next. Named keys are
 * tried first, then Ctrl with a single character, and what is left is inserted as typed text.
 * Clipboard work is only reported, with the text for Copy and Cut. In a masked field no outcome
 * carries the field's text, and word operations run to the field's ends.
 */
#include "app/input/text_edit_keys.h"

#include <optional>
#include <variant>

#include "app/input/printable_text.h"

namespace vexa::app {

namespace {

using base::TextEditOutcome;
using base::TextField;
using Kind = TextEditOutcome::Kind;

TextEditOutcome outcome(Kind kind) { return TextEditOutcome{kind, {}}; }

// A key that found nothing to change is still Handled, not NotHandled, so the caller can tell it
// from a key the field has no use for.
TextEditOutcome changed_if(bool changed) { return outcome(changed ? Kind::Changed : Kind::Handled); }

std::optional<TextEditOutcome> edit_named(TextField& field, NamedKey key, bool shift, bool ctrl,
                                          bool masked) {
  switch (key) {
    case NamedKey::ArrowLeft:
      // Stopping at word boundaries would show where the words of a masked text lie.
      if (ctrl && masked) {
        text_field_move_home(field, shift);
      } else if (ctrl) {
        text_field_move_word_left(field, shift);
      } else {
        text_field_move_left(field, shift);
      }
      return outcome(Kind::Handled);
    case NamedKey::ArrowRight:
      if (ctrl && masked) {
        text_field_move_end(field, shift);
      } else if (ctrl) {
        text_field_move_word_right(field, shift);
      } else {
        text_field_move_right(field, shift);
      }
      return outcome(Kind::Handled);
    case NamedKey::Home:
      text_field_move_home(field, shift);
      return outcome(Kind::Handled);
    case NamedKey::End:
      text_field_move_end(field, shift);
      return outcome(Kind::Handled);
    case NamedKey::Backspace:
      if (ctrl && masked) {
        // A secret's words are not shown, so a word delete takes everything before the caret.
        if (!text_field_selection_range(field)) text_field_move_home(field, true);
        return changed_if(text_field_backspace(field));
      }
      return changed_if(ctrl ? text_field_delete_word_back(field) : text_field_backspace(field));
    case NamedKey::Delete:
      if (ctrl && masked) {
        // The counterpart of Backspace: with no selection, everything after the caret is selected
        // and deleted. An existing selection is deleted alone.
        if (!text_field_selection_range(field)) text_field_move_end(field, true);
        return changed_if(text_field_delete_forward(field));
      }
      return changed_if(ctrl ? text_field_delete_word_forward(field)
                             : text_field_delete_forward(field));
    default:
      return std::nullopt;
  }
}

TextEditOutcome edit_ctrl_character(TextField& field, char letter, bool shift, bool masked) {
  switch (letter) {
    case 'a':
      text_field_select_all(field);
      return outcome(Kind::Handled);
    case 'c': {
      // Reported as Handled with no text, so the key is used up and nothing is copied.
      if (masked) return outcome(Kind::Handled);
      auto selected = text_field_selected_text(field);
      if (!selected) return outcome(Kind::Handled);
      return TextEditOutcome{Kind::Copy, std::move(*selected)};
    }
    case 'v':
      // The field is left unchanged here and the outcome holds no text.
      return outcome(Kind::Paste);
    case 'x': {
      // Must come before the cut, which would already have removed the text.
      if (masked) return outcome(Kind::Handled);
      auto removed = text_field_cut(field);
      if (!removed) return outcome(Kind::Handled);
      return TextEditOutcome{Kind::Cut, std::move(*removed)};
    }
    case 'y':
      return changed_if(text_field_redo(field));
    case 'z':
      return changed_if(shift ? text_field_redo(field) : text_field_undo(field));
    default:
      return outcome(Kind::NotHandled);
  }
}

}  // namespace

TextEditOutcome edit_text_field(TextField& field, const KeyEvent& event, std::uint32_t modifiers,
                                bool masked) {
  field.handles_visible = false;
  const bool shift = (modifiers & modifier::shift) != 0;
  const bool ctrl = (modifiers & modifier::ctrl) != 0;
  const bool meta = (modifiers & modifier::meta) != 0;

  if (const auto* named = std::get_if<LogicalKey::Named>(&event.key.value)) {
    // A named key not listed there goes on, and can still insert the text its event carries.
    if (auto done = edit_named(field, named->key, shift, ctrl, masked)) return *done;
  }
  const auto* character = std::get_if<LogicalKey::Character>(&event.key.value);
  if (ctrl && character != nullptr && character->text.size() == 1) {
    char c = character->text[0];
    // Shift or Caps Lock can deliver a capital: Ctrl+Shift+Z may arrive as 'Z' and has to reach
    // the case for 'z', where shift selects redo.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return edit_ctrl_character(field, c, shift, masked);
  }
  // Keeps the character of an unused shortcut from being typed into the field.
  if (ctrl || meta) return outcome(Kind::NotHandled);

  std::string typed = event.text ? printable_text(*event.text) : std::string{};
  // The event's own text is preferred; the key's character serves only when that yields nothing
  // printable.
  if (typed.empty() && character != nullptr) typed = printable_text(character->text);
  if (typed.empty()) return outcome(Kind::NotHandled);
  return changed_if(text_field_insert_text(field, typed));
}

}  // namespace vexa::app
