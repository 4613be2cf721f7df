// The App's menus: the right-button dispatcher that decides which context menu a press opens,
// the terminal's context menu and its commands, the text-field menu of a page's fields, and what
// a chosen row does. The open menu itself is the PopupMenu's.
#include <algorithm>
#include <cmath>
#include <variant>

#include "app/app_core.h"
#include "app/app_core_features.h"
#include "app/input/printable_text.h"
#include "app/model/dock_layout.h"
#include "app/model/pane_selection.h"
#include "app/model/selection_geometry.h"
#include "app/model/session_ops.h"
#include "app/terminal_view/terminal_view_geometry.h"
#include "base/overloaded.h"
#include "base/text.h"

namespace vexa::app {

namespace {

// The row carries its command as a TerminalMenu action for run_menu_action. Whether it is enabled
// is settled when the menu opens, so the commands check the session again when they run.
MenuItem terminal_item(base::TextId label, TerminalMenuCommand command, bool enabled,
                       bool separator) {
  return {base::text_string(label), std::nullopt, MenuAction{MenuAction::TerminalMenu{command}},
          enabled, separator};
}

}  // namespace

// Builds the menu for the active session of the leaf at the path. It returns false, without moving
// focus, when the path names no leaf or the leaf has no sessions.
bool AppCore::open_terminal_menu(const DockPath& path, double x, double y) {
  const DockLeaf* leaf = leaf_at_path(f().window_state_.dock_root, path);
  if (leaf == nullptr || leaf->sessions.empty()) return false;
  // Focus has to move before the active session is read. The rows carry no path, and a chosen
  // command acts on whichever session is active then.
  focus_session(path, leaf->active);
  const Session& session = f().window_state_.active_session();
  // is_terminal comes first because other kinds of session may have no terminal to ask.
  const bool selection = is_terminal(session) && session.terminal->selection().has_value();
  const bool select_all = is_terminal(session) && scrolls_locally(session);
  const bool find = !selection && command_available(CommandId::SearchFind);
  std::vector<MenuItem> items;
  items.push_back(terminal_item(base::TextId::Find, TerminalMenuCommand::Find, find, false));
  items.push_back(terminal_item(base::TextId::Copy, TerminalMenuCommand::Copy, selection, true));
  // Paste is enabled whenever a clipboard exists, whatever it holds.
  items.push_back(terminal_item(base::TextId::Paste, TerminalMenuCommand::Paste,
                                f().clipboard_ != nullptr, false));
  items.push_back(terminal_item(base::TextId::SelectAll, TerminalMenuCommand::SelectAll,
                                select_all, true));
  items.push_back(terminal_item(base::TextId::ClearSelection, TerminalMenuCommand::ClearSelection,
                                selection, false));
  items.push_back(
      terminal_item(base::TextId::Clear, TerminalMenuCommand::Clear, is_terminal(session), true));

  // An empty rectangle at the pointer, used unless a selection band replaces it below.
  render::PixelRect anchor{render::trunc_to_u32(x), render::trunc_to_u32(y), 0, 0};
  if (selection) {
    // Pressed on the selection (or by a finger), the menu keeps clear of the selected rows.
    const std::uint64_t top = viewport_top_row(*session.terminal);
    const auto fx = static_cast<float>(x);
    const auto ends = session.terminal->selection();
    // Touch mode skips the test of whether the press was on the selection. When selection_band
    // gives nothing, the anchor stays at the pointer.
    if (f().window_state_.touch_mode ||
        point_in_selection(ends, session.pane_layout, top, fx, static_cast<float>(y))) {
      if (const auto band = selection_band(ends, session.pane_layout, top, fx)) anchor = *band;
    }
  }
  return open_menu(anchor, std::move(items));
}

// Tries the sessions laid out in the dock and opens the menu for the first terminal with a cell
// under the point. A point over no terminal cell gives false.
bool AppCore::open_terminal_menu_at(double x, double y) {
  for (const auto& [path, index] :
       collect_dock_rects(f().window_state_.dock_layout, f().window_state_.dock_root)) {
    const Session& session = leaf_at_path(f().window_state_.dock_root, path)->sessions[index];
    if (!is_terminal(session) || !pane_cell_at(session.pane_layout, x, y)) continue;
    return open_terminal_menu(path, x, y);
  }
  return false;
}

// Decides by a fixed order: open dialog, prompt, page, selected card text, tab strip, terminal.
// The first that applies ends the search, so a press on a page never reaches the terminal behind
// it. True means the press was used, even where no menu opened.
bool AppCore::open_context_menu(double x, double y) {
  assert_ui_thread();
  // Closing a dialog uses up the press; a second one is needed to open a menu.
  if (close_dialog()) return true;
  // The dialog is modal: only its text has a menu.
  if (f().prompts_.shown() != nullptr) {
    f().read_only_selection_.open_menu_at(x, y);
    return true;
  }
  if (focus_page_under(x, y)) {
    // Read after focus_page_under, since that call can change which page is current.
    PageRecord* record = current_page();
    if (record == nullptr) return true;
    const auto hit = hit_test_current_page(static_cast<float>(x), static_cast<float>(y), 0);
    // Selected text counts only where the press hits no page element. A hit on a field or row goes
    // to its own menu below, and any other kind of hit opens nothing but still uses the press.
    if (!hit &&
        f().read_only_selection_.point_in_selection(static_cast<float>(x), static_cast<float>(y))) {
      f().read_only_selection_.open_menu_at(x, y);
    } else if (!hit) {
      open_page_context_menu(x, y);
    } else if (const auto* input = std::get_if<render::PageHit::TextInput>(&hit->value)) {
      record->focused_field = static_cast<std::size_t>(input->field);
      f().page_input_.open_field_menu(static_cast<std::size_t>(input->field), x, y);
    } else if (const auto* row = std::get_if<render::PageHit::Row>(&hit->value)) {
      open_row_menu_at(static_cast<std::size_t>(row->row), x, y);
    }
    return true;
  }
  if (f().read_only_selection_.point_in_card_selection(static_cast<float>(x),
                                                       static_cast<float>(y))) {
    f().read_only_selection_.open_menu_at(x, y);
    return true;
  }
  if (const auto chrome = chrome_hit_at(x, y)) {
    const auto& [path, hit] = *chrome;
    // The close button shares its tab's menu. The remaining buttons return false here instead of
    // falling through to the terminal.
    switch (hit.kind) {
      case render::ChromeButton::Tab:
      case render::ChromeButton::TabClose:
        return open_tab_menu(path, static_cast<std::size_t>(hit.index), x, y);
      case render::ChromeButton::NewTab: return open_new_tab_menu(x, y);
      default: return false;
    }
  }
  return open_terminal_menu_at(x, y);
}

// Carries out the chosen row and returns whether it did anything. The state may have changed since
// the menu opened, so the handlers look up the session, page or field again and return false when
// it is gone.
bool AppCore::run_menu_action(const MenuAction& action) {
  return std::visit(
      base::Overloaded{
          [&](const MenuAction::TerminalMenu& menu) {
            // With an empty dock there is no active session, so this check comes before the
            // commands that fetch it.
            if (f().window_state_.dock_layout.empty()) return false;
            switch (menu.command) {
              case TerminalMenuCommand::Find:
                return f().find_bar_.open();
              case TerminalMenuCommand::Copy:
                return copy_terminal_selection();
              case TerminalMenuCommand::Paste:
                return paste_shortcut();
              case TerminalMenuCommand::SelectAll: {
                Session& session = f().window_state_.active_session_mut();
                if (!is_terminal(session)) return false;
                const bool changed = select_all_terminal(active_selection_target());
                if (changed) redraw(Redraw::now());
                return changed;
              }
              case TerminalMenuCommand::ClearSelection: {
                Session& session = f().window_state_.active_session_mut();
                if (!is_terminal(session)) return false;
                const bool changed = clear_terminal_selection(active_selection_target(), true);
                if (changed) redraw(Redraw::now());
                return changed;
              }
              case TerminalMenuCommand::Clear:
                return clear_terminal();
            }
            return false;
          },
          [&](const MenuAction::FieldChoice& choice) {
            return run_page_action(choice.choice.action, choice.field);
          },
          [&](const MenuAction::PageEntry& entry) {
            const PageRecord* record = current_page();
            // Guards against a page change while the menu was open: an entry made for the page
            // with serial 5 does nothing once the page with serial 6 is current.
            if (record == nullptr || record->serial != entry.page) return false;
            return run_page_action(entry.action, entry.selection);
          },
          [&](const MenuAction::TextField& edit) {
            PageRecord* record = current_page();
            if (record == nullptr) return false;
            base::TextField* field = record->page->text_field_mut(edit.field);
            if (field == nullptr) return false;
            switch (edit.op) {
              case TextFieldOp::Cut:
                // The text may be a secret, so the local copy is wiped, but only after the
                // clipboard has been given it. Without a clipboard the text is still cut from the
                // field. With nothing to cut the step is skipped, and the action still returns
                // true.
                if (auto text = base::text_field_cut(*field)) {
                  if (f().clipboard_) f().clipboard_->write_text(*text);
                  base::wipe_secret_text(*text);
                }
                break;
              case TextFieldOp::Copy:
                if (auto text = base::text_field_selected_text(*field)) {
                  if (f().clipboard_) f().clipboard_->write_text(*text);
                  base::wipe_secret_text(*text);
                }
                break;
              case TextFieldOp::Paste:
                // paste_into_page_field takes no field, so the focus must be on the right one
                // first. Its result is returned directly, skipping the redraw below.
                record->focused_field = edit.field;
                return paste_into_page_field();
              case TextFieldOp::SelectAll:
                base::text_field_select_all(*field);
                break;
              case TextFieldOp::Clear:
                // Erasing works on the selection, so everything is selected first.
                base::text_field_select_all(*field);
                base::text_field_erase_selection(*field);
                break;
            }
            redraw_pages();
            return true;
          },
          [&](const MenuAction::TextSelection& entry) {
            return f().read_only_selection_.run_menu(entry.command);
          },
          [](const MenuAction::Heading&) { return false; },
          [&](const MenuAction::TabMenu& entry) { return run_tab_menu(entry); },
          [&](const MenuAction::Launch& entry) { return run_launch_entry(entry); },
          [&](const MenuAction::BrowserMenu& entry) { return run_browser_menu(entry); },
          [&](const MenuAction::Command& entry) {
            // Runs the command as if its shortcut had matched, with an empty key event because no
            // key was pressed.
            return dispatch_shortcut(ShortcutMatch{entry.command}, KeyEvent{});
          },
      },
      action.value);
}

// Clears the active terminal's screen and returns false when the dock is empty or the active
// session is not a terminal.
bool AppCore::clear_terminal() {
  if (f().window_state_.dock_layout.empty()) return false;
  Session& session = f().window_state_.active_session_mut();
  if (!is_terminal(session)) return false;
  // Done before the screen is cleared, so no selection is left over rows whose text is gone. The
  // result is ignored because having no selection is fine here.
  clear_terminal_selection(active_selection_target(), true);
  clear_session_screen(session);
  session.terminal->scroll_viewport(terminal::ScrollTarget::Bottom);
  // Clearing and scrolling change the scrollbar as well as the content. A search in progress draws
  // its marks as overlays, so those are marked too when there is one.
  session.dirty |= dirty::content | dirty::scrollbar;
  if (session.terminal->search_status()) session.dirty |= dirty::overlays;
  f().frame_dirty_ |= dirty::content;
  redraw(Redraw::now());
  return true;
}

}  // namespace vexa::app
