// The focus list's life in the App: opening and dismissing it, its rows and selection, its
// keys and text, and renaming a session or a dock from it.
#include <algorithm>

#include "app/app.h"
#include "app/pinned_tree.h"
#include "app/session_sweeps.h"
#include "app/printable_text.h"
#include "app/text_edit_keys.h"
#include "base/text_match.h"

namespace vexa::app {

namespace {

// The code below passes this to set_redraw_flag after it changes the selection, the filter or a
// rename field, so a new way of changing them has to do the same. A paste into a tab's own rename
// field uses it too.
constexpr std::uint8_t kFocusListLayer = 7;

// Cuts blanks from both ends and keeps those inside: for " a b " first is 1 and last is 3, so
// three characters from 1 give "a b". Text of blanks alone comes back empty, which both renames
// below take as a wish to drop the name.
std::string trimmed(std::string_view text) {
  constexpr std::string_view blanks = " \t\r\n\v\f";
  const std::size_t first = text.find_first_not_of(blanks);
  if (first == std::string_view::npos) return {};
  const std::size_t last = text.find_last_not_of(blanks);
  return std::string(text.substr(first, last - first + 1));
}

// Counts leaves depth first, the first child before the second. One counter is shared by the whole
// recursion and used up by it: in a split of A and (B, C) with ordinal 1, A lowers it to 0 and B
// matches. A position past the last leaf gives null.
DockLeaf* dock_by_ordinal(DockNode& node, std::uint64_t& ordinal) {
  // The matching leaf lowers the counter past zero, which wraps it. That does no harm, because the
  // non-null result goes straight up and no other leaf is looked at.
  if (DockLeaf* leaf = node.leaf()) return ordinal-- == 0 ? leaf : nullptr;
  if (DockLeaf* first = dock_by_ordinal(*node.split()->first, ordinal)) return first;
  return dock_by_ordinal(*node.split()->second, ordinal);
}

// In the pinned-only view the dock stands for the dock of the whole tree that lists its first
// shown session, which keeps the name when the view is left.
void rename_dock(DockNode& root, std::optional<DockSnapshot>& pinned_view, std::uint64_t position,
                 std::optional<std::string> name) {
  // The search counts its argument down, while rename_leaf_at at the end still needs the position
  // as it was given.
  std::uint64_t ordinal = position;
  const DockLeaf* leaf = dock_by_ordinal(root, ordinal);
  if (pinned_view && leaf != nullptr) {
    const auto shown = std::find_if(leaf->sessions.begin(), leaf->sessions.end(),
                                    [](const Session& s) { return !s.hidden; });
    // The session's id links the two trees, since a dock's position in the pinned-only view need
    // not be its position in the whole tree. The name is not moved here because the line below
    // still needs it.
    if (shown != leaf->sessions.end()) rename_snapshot_leaf(*pinned_view, shown->id, name);
  }
  rename_leaf_at(root, position, std::move(name));
}

}  // namespace

// Builds a fresh list and puts it in place of one already open, so the old filter, scroll and
// rename go with it. The reset in focus_list_command relies on this.
bool App::open_focus_list(FocusListMode mode) {
  FocusList list;
  list.mode = mode;
  // Without a keyboard in use the list opens with no highlight, and the first ListChoose then only
  // turns it on.
  list.highlight = keys_.keyboard_in_use();
  // finish_focus_rename reads this later: where it is false and the platform is not a desktop, the
  // soft keyboard goes away with the rename.
  list.typing = platform_->startup_flags().desktop;
  if (mode == FocusListMode::Commands) {
    list.selection = {FocusRow::Kind::Command, 0};
  } else {
    // The first waiting session is selected, so that choosing at once goes to it; with none
    // waiting it is the active session.
    const SessionId active = window_state_.active_session().id;
    const std::vector<FocusEntry> waiting = waiting_sessions(window_state_.dock_root, active);
    list.selection = {FocusRow::Kind::Session,
                      waiting.empty() ? active.value : waiting.front().identity.value};
  }
  focus_list_ = std::move(list);
  close_overlay();
  close_dialog();
  set_redraw_flag(kFocusListLayer);
  return true;
}

// Returns whether anything happened. With one session and the palette open, the palette closes and
// the result is true; with nothing open it is false. From the palette with two sessions, the
// palette closes and the session list opens.
bool App::toggle_session_list() {
  // Read before the dismissal, which clears the list and its mode with it.
  const bool was_sessions = focus_list_ && focus_list_->mode == FocusListMode::Sessions;
  const bool dismissed = dismiss_focus_list();
  if (was_sessions) return true;
  // The pinned-only view opens the list even for a single session, because its rows then offer the
  // way back to all sessions.
  if (!pinned_view_on() && count_sessions(window_state_.dock_root) < 2) return dismissed;
  return open_focus_list(FocusListMode::Sessions);
}

bool App::toggle_palette() {
  if (focus_list_ && focus_list_->mode == FocusListMode::Commands) return dismiss_focus_list();
  return open_focus_list(FocusListMode::Commands);
}

// The rename is abandoned first, while the list that holds it still exists. The result tells
// whether there was a list to close, which toggle_session_list passes on.
bool App::dismiss_focus_list() {
  finish_focus_rename(false);
  if (!focus_list_) return false;
  focus_list_.reset();
  if (!platform_->startup_flags().desktop) key_bar_.set_soft_keyboard(false);
  set_redraw_flag(kFocusListLayer);
  return true;
}

std::vector<FocusEntry> App::shown_focus_entries() const {
  std::vector<FocusEntry> entries = focus_activity_entries(window_state_.dock_root);
  if (!focus_list_) return entries;
  return filter_focus_entries(std::move(entries), base::text_field_text(focus_list_->filter));
}

// The rows are worked out afresh on each call from the dock tree and the filter, so a caller that
// changes either must ask again, or keep its copy on purpose as ListCloseTab does.
std::vector<FocusRow> App::focus_list_rows() const {
  if (focus_list_ && focus_list_->mode == FocusListMode::Commands) {
    return command_rows(focus_command_entries().size());
  }
  return session_rows(shown_focus_entries(), pinned_view_on());
}

// Takes the row as given, without checking that it is among the rows now listed.
bool App::select_focus_row(FocusRow row) {
  if (!focus_list_) return false;
  // Drawing brings the selected row into view.
  focus_list_->select(row);
  set_redraw_flag(kFocusListLayer);
  return true;
}

bool App::move_focus_selection(std::int64_t delta) {
  if (!focus_list_) return false;
  // Set before the move is worked out, so an arrow key turns the highlight on even when there is
  // no row to go to. The key still counts as handled then.
  focus_list_->highlight = true;
  const std::optional<FocusRow> target =
      moved_selection(focus_list_rows(), focus_list_->selection, delta);
  if (!target) {
    set_redraw_flag(kFocusListLayer);
    return true;
  }
  return select_focus_row(*target);
}

// To be called after each change of the filter text: the rows have changed, so the old selection,
// scroll and preview column may no longer fit them.
void App::after_focus_filter_change() {
  if (!focus_list_) return;
  const std::vector<FocusRow> rows = focus_list_rows();
  // Skips the rows that are not results: of ShowAll, Dock 0, Session 1 it takes Session 1. When
  // nothing matches, the selection stays as it was.
  const auto first = std::find_if(rows.begin(), rows.end(), [&](const FocusRow& r) {
    return r.kind == FocusRow::Kind::Command || r.kind == FocusRow::Kind::Session;
  });
  if (first != rows.end()) focus_list_->select(*first);
  focus_list_->preview_column = 0;
  focus_list_->scroll = 0.0f;
  focus_list_->highlight = true;
  set_redraw_flag(kFocusListLayer);
}

// Offers the key in a fixed order: chords, then an open rename, then the list's commands and
// paste, then the filter and navigation. While the list is open the result is true for every key,
// used or not, so the caller can tell that the list took it.
bool App::focus_list_key(const KeyEvent& event) {
  if (!focus_list_) return false;
  if (event.released || is_modifier_key(event)) return true;
  const std::uint32_t mods = keys_.modifiers();
  // Chords reach the list's toggles and the pinned-only and next-waiting commands.
  if ((mods & (modifier::ctrl | modifier::alt | modifier::meta)) != 0) {
    // A chord that matches nothing, or whose command declines, goes on to the steps below, which
    // is how Ctrl+V gets to the paste binding. After a handled one the return must come at once,
    // since the command may have closed the list that the code below dereferences.
    if (const auto match = match_shortcut(shortcuts_, event, mods, *this)) {
      if (dispatch_shortcut(*match, event)) return true;
    }
  }
  if (focus_list_->rename) {
    if (const auto command =
            panel_shortcut_command(shortcuts_, ShortcutContext::RenameField, event, mods)) {
      // Any command of the rename field other than RenameSave abandons the edit.
      finish_focus_rename(*command == CommandId::RenameSave);
      return true;
    }
    const base::TextEditOutcome outcome =
        edit_text_field(focus_list_->rename->field, event, mods, false);
    if (outcome.kind == base::TextEditOutcome::Kind::Copy ||
        outcome.kind == base::TextEditOutcome::Kind::Cut) {
      if (clipboard_) clipboard_->write_text(outcome.text);
    }
    if (outcome.kind == base::TextEditOutcome::Kind::Paste) request_focus_paste();
    set_redraw_flag(kFocusListLayer);
    return true;
  }
  if (const auto command =
          panel_shortcut_command(shortcuts_, ShortcutContext::FocusList, event, mods)) {
    // The result is not looked at: a command that declines still uses up its key. Shift is passed
    // on because ListPin reads it as the direction of its next step.
    focus_list_command(*command, (mods & modifier::shift) != 0);
    return true;
  }
  if (match_list_shortcut(shortcuts_, CommandId::Paste, event, mods)) {
    request_focus_paste();
    return true;
  }
  // Read before the edit below, so both uses judge the key by the filter as it was when the key
  // came.
  const bool filter_empty = base::text_field_len(focus_list_->filter) == 0;
  const auto navigate = [&]() {
    const std::optional<UiKey> key = key_navigation_code(event, mods);
    if (!key) return false;
    // A page is the number of rows last laid out, and at least 1, so that a list not yet drawn or
    // without room still moves by one row.
    const std::int64_t page =
        focus_list_->layout ? std::max<std::int64_t>(focus_list_->layout->visible_rows, 1) : 1;
    switch (*key) {
      case ui_key::Up: return move_focus_selection(-1);
      case ui_key::Down: return move_focus_selection(1);
      case ui_key::PageUp: return move_focus_selection(-page);
      case ui_key::PageDown: return move_focus_selection(page);
      case ui_key::Home:
      case ui_key::End: {
        // Dock headers stay in, so over ShowAll, Dock 0, Session 1, Session 3 the Home key goes to
        // Dock 0 and End to Session 3.
        std::vector<FocusRow> rows = focus_list_rows();
        std::erase_if(rows, [](const FocusRow& r) { return r.kind == FocusRow::Kind::ShowAll; });
        focus_list_->highlight = true;
        if (rows.empty()) return true;
        return select_focus_row(*key == ui_key::Home ? rows.front() : rows.back());
      }
      // The arrows across show other columns of the preview, or leave the pinned-only row;
      // with text in the filter they move its caret.
      case ui_key::Left:
      case ui_key::Right:
        if (!filter_empty) return false;
        if (focus_list_->selection.kind == FocusRow::Kind::ShowAll) {
          return move_focus_selection(*key == ui_key::Right ? 1 : -1);
        }
        step_preview_column(*key == ui_key::Right);
        return true;
      // Tab and Shift+Tab move nothing in the list; they do not reach the shell either.
      case ui_key::Previous:
      case ui_key::Next: return filter_empty;
      default: return false;
    }
  };
  // With an empty filter the list gets the key first, and the field only what the list leaves.
  // With text in it the order turns round: the field edits first, and navigation gets the keys it
  // did not handle.
  if (filter_empty && navigate()) return true;
  const base::TextEditOutcome outcome = edit_text_field(focus_list_->filter, event, mods, false);
  using Kind = base::TextEditOutcome::Kind;
  switch (outcome.kind) {
    case Kind::NotHandled:
      if (!filter_empty) navigate();
      break;
    case Kind::Changed: after_focus_filter_change(); break;
    case Kind::Handled: set_redraw_flag(kFocusListLayer); break;
    case Kind::Copy:
    case Kind::Cut:
      if (clipboard_) clipboard_->write_text(outcome.text);
      // A cut takes text out of the filter, so the rows must be matched again; a copy changes
      // nothing.
      if (outcome.kind == Kind::Cut) after_focus_filter_change();
      break;
    case Kind::Paste: request_focus_paste(); break;
  }
  return true;
}

// Returns true whenever the list is open, even if nothing was inserted, so the caller knows the
// text was meant for the list. An open rename takes it before the filter does.
bool App::focus_list_text_input(const std::string& text) {
  if (!focus_list_) return false;
  const std::string typed = printable_text(text);
  if (focus_list_->rename) {
    if (base::text_field_insert_text(focus_list_->rename->field, typed)) {
      set_redraw_flag(kFocusListLayer);
    }
    return true;
  }
  if (base::text_field_insert_text(focus_list_->filter, typed)) after_focus_filter_change();
  return true;
}

void App::request_focus_paste() {
  if (clipboard_ == nullptr) return;
  // The text comes back through a callback, so it captures the sender and the session id by value
  // and not the App. It only pushes an event; a missing or empty clipboard text pushes none.
  clipboard_->read_text([sender = sender_, id = window_state_.active_session().id](
                            std::optional<std::string> text) {
    if (text && !text->empty()) {
      AppEvent::PasteText paste{id, std::move(*text)};
      paste.into_focus_list = true;
      push_app_event(sender, std::move(paste));
    }
  });
}

// Much can change between the request and this call, so the target is looked up anew: a tab's own
// rename when no list is open, then the list's rename, then its filter. With none of them open the
// text is dropped.
void App::paste_into_focus_list(const std::string& text) {
  const std::string line = search_query_text(text);
  if (line.empty()) return;
  if (tab_rename_ && !focus_list_) {
    if (base::text_field_insert_text(tab_rename_->field, line)) set_redraw_flag(kFocusListLayer);
    return;
  }
  if (!focus_list_) return;
  if (focus_list_->rename) {
    if (base::text_field_insert_text(focus_list_->rename->field, line)) {
      set_redraw_flag(kFocusListLayer);
    }
    return;
  }
  if (base::text_field_insert_text(focus_list_->filter, line)) after_focus_filter_change();
}

bool App::focus_list_command(CommandId command, bool shift) {
  if (!focus_list_) return false;
  // A copy, because dismissing or resetting the list destroys the selection it came from while the
  // cases below still use it.
  const FocusRow selected = focus_list_->selection;
  const bool filter_empty = base::text_field_len(focus_list_->filter) == 0;
  // Reopens the list in the same mode, which clears the filter and selects afresh. The highlight
  // is forced on because open_focus_list may leave it off.
  const auto reset = [&]() {
    const FocusListMode mode = focus_list_->mode;
    open_focus_list(mode);
    focus_list_->highlight = true;
    return true;
  };
  switch (command) {
    case CommandId::ListChoose:
      // The first press only shows which row is selected, so a row is not acted on before it has
      // been highlighted.
      if (!focus_list_->highlight) {
        focus_list_->highlight = true;
        set_redraw_flag(kFocusListLayer);
        return true;
      }
      switch (selected.kind) {
        case FocusRow::Kind::Dock: return begin_focus_rename(selected);
        case FocusRow::Kind::ShowAll:
          show_all_sessions();
          return select_focus_row({FocusRow::Kind::Session, window_state_.active_session().id.value});
        case FocusRow::Kind::Command: return run_focus_command(selected.value);
        case FocusRow::Kind::Session: {
          // The list closes before the session is looked up. If that session has gone meanwhile,
          // the result is false but the list stays closed.
          dismiss_focus_list();
          const auto at = find_session_path(window_state_.dock_root, SessionId{selected.value});
          return at && focus_session(at->first, at->second);
        }
      }
      return false;
    case CommandId::ListPin:
      if (selected.kind == FocusRow::Kind::Session) pin_only(SessionId{selected.value});
      if (focus_list_->mode == FocusListMode::Sessions) {
        std::vector<FocusRow> rows = focus_list_rows();
        // Only sessions are left to step through, so pressing the key again pins the next one, or
        // with Shift the one before.
        std::erase_if(rows, [](const FocusRow& r) { return r.kind != FocusRow::Kind::Session; });
        focus_list_->highlight = true;
        if (const auto next = moved_selection(rows, selected, shift ? -1 : 1)) {
          return select_focus_row(*next);
        }
      }
      set_redraw_flag(kFocusListLayer);
      return true;
    case CommandId::ListRename: return begin_focus_rename(selected);
    case CommandId::ListCloseTab: {
      if (selected.kind != FocusRow::Kind::Session) return reset();
      const auto at = find_session_path(window_state_.dock_root, SessionId{selected.value});
      if (!at) return false;
      // The selection leaves the row that goes.
      std::vector<FocusRow> rows = focus_list_rows();
      std::erase_if(rows, [](const FocusRow& r) { return r.kind != FocusRow::Kind::Session; });
      // This may close the session at once or only ask, so the next line looks in the tree to
      // learn which it was. A session still there keeps its selection.
      const bool asked = confirm_close_tab(at->first, at->second);
      if (focus_list_ && !find_session_path(window_state_.dock_root, SessionId{selected.value})) {
        // With its row erased, the selected session is no longer found, and a step of 1 from an
        // unknown row lands on the first one left.
        std::erase(rows, selected);
        if (const auto next = moved_selection(rows, selected, 1)) focus_list_->select(*next);
        set_redraw_flag(kFocusListLayer);
      }
      return asked;
    }
    // Closes in two steps: with text in the filter the first press only clears it, the next one
    // dismisses the list.
    case CommandId::ListClose:
      if (filter_empty) return dismiss_focus_list();
      return reset();
    default: return false;
  }
}

bool App::begin_focus_rename(FocusRow target) {
  if (target.kind != FocusRow::Kind::Session && target.kind != FocusRow::Kind::Dock) return false;
  std::string text;
  if (target.kind == FocusRow::Kind::Session) {
    if (const auto at = find_session_path(window_state_.dock_root, SessionId{target.value})) {
      text = leaf_at_path(window_state_.dock_root, at->first)->sessions[at->second].title;
    }
  } else {
    std::uint64_t ordinal = target.value;
    if (const DockLeaf* leaf = dock_by_ordinal(window_state_.dock_root, ordinal)) {
      text = leaf->name.value_or(std::string());
    }
  }
  if (!focus_list_) return false;
  // The field holds at most kTabRenameChars characters, so a longer title is cut when the edit
  // starts. With all of it selected, the first typed character replaces the old name.
  FocusRename rename{base::TextField(text, kTabRenameChars), target};
  base::text_field_select_all(rename.field);
  focus_list_->select(target);
  focus_list_->rename = std::move(rename);
  if (!platform_->startup_flags().desktop) key_bar_.set_soft_keyboard(true);
  set_redraw_flag(kFocusListLayer);
  return true;
}

bool App::finish_focus_rename(bool commit) {
  if (!focus_list_ || !focus_list_->rename) return false;
  // The rename is moved out and cleared before the name is applied, so the calls below see a list
  // that is no longer being edited. Its target lives on in this local.
  FocusRename rename = std::move(*focus_list_->rename);
  focus_list_->rename.reset();
  if (!platform_->startup_flags().desktop && !focus_list_->typing) {
    key_bar_.set_soft_keyboard(false);
  }
  if (commit) {
    std::string name = base::text_field_text(rename.field);
    if (rename.target.kind == FocusRow::Kind::Session) {
      rename_session(SessionId{rename.target.value}, std::move(name));
    } else {
      // A name of blanks alone becomes nullopt, which leaves the dock unnamed. rename_session does
      // its own trimming, so the session's text is passed to it as typed.
      name = trimmed(name);
      rename_dock(window_state_.dock_root, docking_.pinned_view, rename.target.value,
                  name.empty() ? std::nullopt : std::optional<std::string>(std::move(name)));
    }
  }
  // Runs for an abandoned rename too. If the header is no longer listed or is the last row, the
  // selection stays where it is.
  if (rename.target.kind == FocusRow::Kind::Dock) {
    // The selection goes to the dock's first session.
    const std::vector<FocusRow> rows = focus_list_rows();
    const auto header = std::find(rows.begin(), rows.end(), rename.target);
    if (header != rows.end() && header + 1 != rows.end()) {
      focus_list_->select(*(header + 1));
      focus_list_->highlight = true;
    }
  }
  set_redraw_flag(kFocusListLayer);
  return true;
}

// Sets a custom title, or with a blank name brings the earlier one back. The result tells whether
// the shown title changed, not whether the session was found.
bool App::rename_session(SessionId id, std::string name) {
  const auto at = find_session_path(window_state_.dock_root, id);
  if (!at) return false;
  Session& session = leaf_at_path(window_state_.dock_root, at->first)->sessions[at->second];
  name = trimmed(name);
  std::string shown;
  if (!name.empty()) {
    shown = name;
    // Only the first rename saves the title: from "build" to "logs" and then to "web",
    // original_title stays "build", and a blank name can still bring it back.
    if (!session.custom_title) session.original_title = session.title;
    session.custom_title = std::move(name);
  } else {
    if (!session.custom_title) return false;
    session.custom_title.reset();
    shown = std::exchange(session.original_title, std::string());
    // A program that titles its tab has had its say meanwhile.
    if (session.follows_program_title && session.terminal) {
      if (const auto title = session.terminal->title()) shown = *title;
    }
  }
  // A name equal to the title now shown ends here, with nothing to redraw, though it has been
  // stored as the custom title above.
  if (shown == session.title) return false;
  session.title = std::move(shown);
  invalidate_all();
  if (id == window_state_.active_session().id) update_title();
  redraw_requested_ = true;
  if (focus_list_) set_redraw_flag(kFocusListLayer);
  if (!toasts_.list.empty()) set_redraw_flag(kToastLayer);
  return true;
}

}  // namespace vexa::app
