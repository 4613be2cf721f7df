/*
 * Applies an edit from the settings pages to the shortcut bindings and reports the outcome where
 * the user sees it. The visitor changes the bindings and words a message; a real change is then
 * saved with the preferences, and each open shortcuts page is refreshed with the new bindings and
 * the message. A clash shown in the open editor ends the work early, before saving or refreshing.
 * The result is true when an open page took the message.
 */
#include "app/pages/shortcut_edits.h"
#include "app/model/platform_services.h"

#include "app/input/shortcut_pages.h"
#include "app/pages/page_stacks.h"
#include "base/overloaded.h"
#include "base/text.h"

namespace vexa::app {

namespace {

std::string command_text(CommandId command) {
  return base::text_string(shortcut_command(command).label);
}

// Messages without a key pass an empty binding, so both placeholders are filled in any case.
std::string about(base::TextId id, CommandId command, std::string binding = {}) {
  return base::text_format(id, {{"command", command_text(command)}, {"binding", binding}});
}

}  // namespace

bool ShortcutEdits::apply(SettingsAction::Value edit) {
  const KeyboardStyle style = bindings_.style();
  bool changed = false;
  std::string message;
  // A clash changes nothing: the editor says so and stays open.
  const auto refused = [&](const BindingChange& change) {
    message = shortcut_conflict_text(change.combo, style, change.other);
    PageRecord* record = pages_.current_page();
    // With no editor on top the clash is not handled here; false lets the message go to the open
    // shortcuts pages instead.
    if (auto* editor = record ? dynamic_cast<EditShortcutPage*>(record->page.get()) : nullptr) {
      editor->set_error(message);
      pages_.redraw();
      return true;
    }
    return false;
  };
  const bool handled = std::visit(
      base::Overloaded{
          [&](SettingsAction::SetShortcut& set) {
            // The new combination replaces the command's whole list of bindings, it is not added
            // to it.
            const BindingChange change = set_command_bindings(bindings_, set.command, {set.combo});
            if (change.kind == BindingChange::Kind::Conflict) return refused(change);
            // Neither a clash nor a change means the command already had this binding: nothing is
            // saved, but the message still says so.
            changed = change.kind == BindingChange::Kind::Set;
            const std::string binding = key_combo_text(set.combo, shortcut_display_style(style));
            message = about(changed ? base::TextId::ShortcutSet : base::TextId::ShortcutAlreadySet,
                            set.command, binding);
            PageRecord* record = pages_.current_page();
            // The type check keeps an edit made elsewhere from closing an unrelated page. The
            // record is not used after the close.
            if (record && dynamic_cast<EditShortcutPage*>(record->page.get()))
              pages_.close_current();
            return false;
          },
          [&](SettingsAction::RemoveShortcut& remove) {
            changed = set_command_bindings(bindings_, remove.command, {}).kind ==
                      BindingChange::Kind::Set;
            message =
                about(changed ? base::TextId::ShortcutRemoved : base::TextId::ShortcutNotAssigned,
                      remove.command);
            return false;
          },
          [&](SettingsAction::RestoreShortcut& restore) {
            const BindingChange change =
                set_command_bindings(bindings_, restore.command,
                                     shortcut_command(restore.command).default_bindings(style));
            // A default may by now belong to another command; the clash is reported and the
            // bindings are not saved.
            if (change.kind == BindingChange::Kind::Conflict) {
              message = shortcut_conflict_text(change.combo, style, change.other);
              return false;
            }
            changed = change.kind == BindingChange::Kind::Set;
            message = about(changed ? base::TextId::ShortcutDefaultRestored
                                    : base::TextId::ShortcutAlreadyDefault,
                            restore.command);
            return false;
          },
          [&](SettingsAction::RestoreAllShortcuts&) {
            reset_shortcut_bindings(bindings_);
            // Set without comparing, so a full reset is saved even if the defaults were already in
            // force.
            changed = true;
            message = base::text_string(base::TextId::ShortcutAllDefaultsRestored);
            return false;
          },
          [](auto&) { return false; },
      },
      edit);
  if (handled) return true;

  if (changed) {
    // The settings in memory keep the new overrides even if saving fails; the failure is added to
    // the message as a second line.
    settings_.shortcut_overrides = shortcut_overrides_section(bindings_);
    if (auto saved = context_.platform().preferences_store().save(settings_); !saved) {
      message += '\n';
      message += base::text(base::TextId::SettingsNotSaved);
      message += ": ";
      message += saved.error();
    }
  }
  bool updated = false;
  const auto refresh = [&](PageList& list) {
    for (PageRecord& record : list) {
      if (auto* page = dynamic_cast<ShortcutsPage*>(record.page.get())) {
        page->refresh(bindings_, message);
        page_row_count(record);
        updated = true;
      }
    }
  };
  refresh(pages_.app_stack());
  // Shortcuts pages can be open in the app's stack and in several sessions at once, and none may
  // go on showing old bindings.
  for (auto& [session, list] : pages_.session_pages()) refresh(list);
  if (updated) pages_.redraw();
  return updated;
}

}  // namespace vexa::app
