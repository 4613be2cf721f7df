// The focus list's life: opening and dismissing it, its rows and selection, its keys and text,
// and renaming a session or a dock from it.
#include <algorithm>

#include "app/dock/pinned_tree.h"
#include "app/input/key_encoding.h"
#include "app/input/printable_text.h"
#include "app/input/shortcut_match.h"
#include "app/input/text_edit_keys.h"
#include "app/input/ui_key.h"
#include "app/model/app_command.h"
#include "app/model/app_event.h"
#include "app/model/platform_services.h"
#include "app/model/session_sweeps.h"
#include "app/model/window_state.h"
#include "app/pages/close_prompts.h"
#include "app/pages/focus_list.h"
#include "app/pages/popup_menu.h"
#include "app/pages/tab_rename.h"
#include "app/pages/touch_key_bar.h"
#include "base/text_match.h"

namespace vexa::app {

namespace {

// Walks the tree depth first, the first side of a split before the second, and counts the ordinal
// down by one at each leaf until it is zero. For ordinal 2 over three leaves, the first leaf makes
// it 1, the second makes it 0 and the third is returned. An ordinal past the last leaf gives null.
// The count is the caller's own variable and is used up by the walk, so callers pass a copy.
DockLeaf* dock_by_ordinal(DockNode& node, std::uint64_t& ordinal) {
  if (DockLeaf* leaf = node.leaf()) return ordinal-- == 0 ? leaf : nullptr;
  if (DockLeaf* first = dock_by_ordinal(*node.split()->first, ordinal)) return first;
  return dock_by_ordinal(*node.split()->second, ordinal);
}

// In the pinned-only view the dock stands for the dock of the whole tree that lists its first
// shown session, which keeps the name when the view is left.
void rename_dock(DockNode& root, std::optional<DockSnapshot>& pinned_view, std::uint64_t position,
                 std::optional<std::string> name) {
  // The search uses up its ordinal, and the position is still needed whole for the rename below.
  std::uint64_t ordinal = position;
  const DockLeaf* leaf = dock_by_ordinal(root, ordinal);
  if (pinned_view && leaf != nullptr) {
    // Hidden sessions are passed over. A dock with no shown session has nothing to find it by in
    // the saved tree, so the snapshot then stays as it is.
    const auto shown = std::find_if(leaf->sessions.begin(), leaf->sessions.end(),
                                    [](const Session& s) { return !s.hidden; });
    if (shown != leaf->sessions.end()) rename_snapshot_leaf(*pinned_view, shown->id, name);
  }
  rename_leaf_at(root, position, std::move(name));
}

}  // namespace

// Builds the state from scratch, also when the list is already open, so the filter, scroll and
// rename of an earlier state do not carry over. The reset in list_command relies on this.
bool FocusList::open(FocusListMode mode) {
  State list;
  list.mode = mode;
  // Without a keyboard in use the selection starts unmarked, and the first ListChoose then only
  // shows it.
  list.highlight = peers_.keys.keyboard_in_use();
  list.typing = context_.platform().startup_flags().desktop;
  if (mode == FocusListMode::Commands) {
    list.selection = {FocusRow::Kind::Command, 0};
  } else {
    // A session from waiting_sessions is preferred as the starting selection; with none waiting it
    // is the active session.
    const SessionId active = context_.window_state().active_session().id;
    const std::vector<FocusEntry> waiting =
        waiting_sessions(context_.window_state().dock_root, active);
    list.selection = {FocusRow::Kind::Session,
                      waiting.empty() ? active.value : waiting.front().identity.value};
  }
  state_ = std::move(list);
  peers_.tooltips.close();
  peers_.menu.close();
  context_.redraw(Redraw::layer(kFocusListLayer));
  return true;
}

// Closes whatever list is open and then opens the sessions, unless the sessions were what was
// open. Coming from the palette this swaps one list for the other.
bool FocusList::toggle_sessions() {
  // Read before dismiss, which clears the state.
  const bool was_sessions = state_ && state_->mode == FocusListMode::Sessions;
  const bool dismissed = dismiss();
  if (was_sessions) return true;
  // With a single session and no pinned-only view there is nothing to choose from. The result then
  // tells only whether an open palette was closed: true with the palette up, false with no list at
  // all.
  if (!peers_.pinned.on() && count_sessions(context_.window_state().dock_root) < 2)
    return dismissed;
  return open(FocusListMode::Sessions);
}

// From the sessions list this opens the palette directly, since open replaces the whole state.
bool FocusList::toggle_palette() {
  if (state_ && state_->mode == FocusListMode::Commands) return dismiss();
  return open(FocusListMode::Commands);
}

// Ends a running rename without saving it, while the state that holds it still exists. On touch
// layouts the soft keyboard goes down with the list, whoever raised it.
bool FocusList::dismiss() {
  finish_rename(false);
  if (!state_) return false;
  state_.reset();
  if (!context_.platform().startup_flags().desktop) peers_.key_bar.set_soft_keyboard(false);
  context_.redraw(Redraw::layer(kFocusListLayer));
  return true;
}

std::vector<FocusEntry> FocusList::shown_entries() const {
  std::vector<FocusEntry> entries = focus_activity_entries(context_.window_state().dock_root);
  if (!state_) return entries;
  return filter_focus_entries(std::move(entries), base::text_field_text(state_->filter));
}

// The rows are built anew at each call from the dock tree, filter and pinned view, so a copy held
// across a pin, close or filter change no longer matches. Command rows need just the number of
// entries, as their value is an index into them.
std::vector<FocusRow> FocusList::keyboard_rows() const {
  if (state_ && state_->mode == FocusListMode::Commands) {
    return command_rows(command_entries().size());
  }
  return session_rows(shown_entries(), peers_.pinned.on());
}

// Takes the row as given, without checking that it is among the current rows. False means that no
// list is open.
bool FocusList::select_row(FocusRow row) {
  if (!state_) return false;
  // Drawing brings the selected row into view.
  state_->select(row);
  context_.redraw(Redraw::layer(kFocusListLayer));
  return true;
}

// Moving by key turns the highlight on, even when there is no row to move to; that case still
// redraws so the mark appears. With sessions 1 and 2 in one dock and 3 in the next, stepping down
// from 1 gives 2, the second dock's header, then 3.
bool FocusList::move_selection(std::int64_t delta) {
  if (!state_) return false;
  state_->highlight = true;
  const std::optional<FocusRow> target = moved_selection(keyboard_rows(), state_->selection, delta);
  if (!target) {
    context_.redraw(Redraw::layer(kFocusListLayer));
    return true;
  }
  return select_row(*target);
}

void FocusList::after_filter_change() {
  if (!state_) return;
  const std::vector<FocusRow> rows = keyboard_rows();
  // The pinned-only row and the dock headers are skipped, so typing "shell 3" selects that session
  // and not the header above it. When nothing matches, the old selection stays.
  const auto first = std::find_if(rows.begin(), rows.end(), [&](const FocusRow& r) {
    return r.kind == FocusRow::Kind::Command || r.kind == FocusRow::Kind::Session;
  });
  if (first != rows.end()) state_->select(*first);
  state_->preview_column = 0;
  state_->scroll = 0.0f;
  state_->highlight = true;
  context_.redraw(Redraw::layer(kFocusListLayer));
}

// An open list takes every key, used or not, so the result is false only when it is closed. The
// order decides who gets a key: chords first, then a rename in progress, then the list's own
// shortcuts and paste, and last the filter and navigation.
bool FocusList::key(const KeyEvent& event) {
  if (!state_) return false;
  if (event.released || is_modifier_key(event)) return true;
  const std::uint32_t mods = peers_.keys.modifiers();
  // Chords reach the list's toggles and the pinned-only and next-waiting commands.
  if ((mods & (modifier::ctrl | modifier::alt | modifier::meta)) != 0) {
    // This comes before the rename check, so a bound chord works while a name is being edited. If
    // the command is not accepted, the key goes on to the steps below.
    const auto match = match_shortcut(peers_.shortcuts, event, mods, peers_.availability);
    if (match && commands_.send(AppCommand::RunCommand{match->command})) return true;
  }
  if (state_->rename) {
    // Looked up before the text field sees the key, so the keys that save or cancel are not taken
    // as edits. Any command here other than RenameSave ends the rename without saving.
    if (const auto command = panel_shortcut_command(peers_.shortcuts,
                                                    ShortcutContext::RenameField, event, mods)) {
      finish_rename(*command == CommandId::RenameSave);
      return true;
    }
    const base::TextEditOutcome outcome =
        edit_text_field(state_->rename->field, event, mods, false);
    if (outcome.kind == base::TextEditOutcome::Kind::Copy ||
        outcome.kind == base::TextEditOutcome::Kind::Cut) {
      if (AppClipboard* clipboard = peers_.clipboard) clipboard->write_text(outcome.text);
    }
    if (outcome.kind == base::TextEditOutcome::Kind::Paste) request_paste();
    context_.redraw(Redraw::layer(kFocusListLayer));
    return true;
  }
  if (const auto command =
          panel_shortcut_command(peers_.shortcuts, ShortcutContext::FocusList, event, mods)) {
    list_command(*command, (mods & modifier::shift) != 0);
    return true;
  }
  if (match_list_shortcut(peers_.shortcuts, CommandId::Paste, event, mods)) {
    request_paste();
    return true;
  }
  // Taken before any edit, as it settles who goes first: with an empty filter navigation is tried
  // before the text field, with text in it the field is tried before navigation.
  const bool filter_empty = base::text_field_len(state_->filter) == 0;
  const auto navigate = [&]() {
    const std::optional<UiKey> key = key_navigation_code(event, mods);
    if (!key) return false;
    // Before the list has a layout, and when the layout shows no rows, a page is one row, so the
    // page keys still move.
    const std::int64_t page =
        state_->layout ? std::max<std::int64_t>(state_->layout->visible_rows, 1) : 1;
    switch (*key) {
      case ui_key::Up:
        return move_selection(-1);
      case ui_key::Down:
        return move_selection(1);
      case ui_key::PageUp:
        return move_selection(-page);
      case ui_key::PageDown:
        return move_selection(page);
      case ui_key::Home:
      case ui_key::End: {
        std::vector<FocusRow> rows = keyboard_rows();
        // Home and End pass over the pinned-only row, which the arrow keys can reach.
        std::erase_if(rows, [](const FocusRow& r) { return r.kind == FocusRow::Kind::ShowAll; });
        state_->highlight = true;
        if (rows.empty()) return true;
        return select_row(*key == ui_key::Home ? rows.front() : rows.back());
      }
      // The arrows across show other columns of the preview, or leave the pinned-only row;
      // with text in the filter they move its caret.
      case ui_key::Left:
      case ui_key::Right:
        if (!filter_empty) return false;
        if (state_->selection.kind == FocusRow::Kind::ShowAll) {
          return move_selection(*key == ui_key::Right ? 1 : -1);
        }
        step_preview_column(*key == ui_key::Right);
        return true;
      // Tab and Shift+Tab move nothing in the list; they do not reach the shell either.
      case ui_key::Previous:
      // True on an empty filter ends the key here. With text, the field has already declined the
      // key by this point and the result is not used.
      case ui_key::Next: return filter_empty;
      default: return false;
    }
  };
  if (filter_empty && navigate()) return true;
  const base::TextEditOutcome outcome = edit_text_field(state_->filter, event, mods, false);
  using Kind = base::TextEditOutcome::Kind;
  switch (outcome.kind) {
    case Kind::NotHandled:
      if (!filter_empty) navigate();
      break;
    case Kind::Changed:
      after_filter_change();
      break;
    case Kind::Handled:
      context_.redraw(Redraw::layer(kFocusListLayer));
      break;
    case Kind::Copy:
    case Kind::Cut:
      if (AppClipboard* clipboard = peers_.clipboard) clipboard->write_text(outcome.text);
      // Cutting shortens the filter, so the rows and the selection have to follow; copying leaves
      // it as it was.
      if (outcome.kind == Kind::Cut) after_filter_change();
      break;
    case Kind::Paste:
      request_paste();
      break;
  }
  return true;
}

// A rename in progress takes the text in place of the filter. The text counts as taken even when
// nothing printable is left to insert.
bool FocusList::text_input(const std::string& text) {
  if (!state_) return false;
  const std::string typed = printable_text(text);
  if (state_->rename) {
    if (base::text_field_insert_text(state_->rename->field, typed)) {
      context_.redraw(Redraw::layer(kFocusListLayer));
    }
    return true;
  }
  if (base::text_field_insert_text(state_->filter, typed)) after_filter_change();
  return true;
}

// The answer comes back as an event and does not touch the list directly. The callback holds its
// own copies of the sender and the session id, so it does not depend on the list still being open
// when it runs. Empty clipboard text sends nothing.
void request_list_field_paste(AppContext& context, AppClipboard* clipboard) {
  if (clipboard == nullptr) return;
  clipboard->read_text(
      [sender = context.sender(),
       id = context.window_state().active_session().id](std::optional<std::string> text) {
        if (text && !text->empty()) {
          AppEvent::PasteText paste{id, std::move(*text)};
          paste.into_focus_list = true;
          push_app_event(sender, std::move(paste));
        }
      });
}

void FocusList::request_paste() { request_list_field_paste(context_, peers_.clipboard); }

// The list may have closed, or a rename begun or ended, since the paste was asked for, so the
// target field is chosen now.
void FocusList::paste(const std::string& line) {
  if (!state_ || line.empty()) return;
  if (state_->rename) {
    if (base::text_field_insert_text(state_->rename->field, line)) {
      context_.redraw(Redraw::layer(kFocusListLayer));
    }
    return;
  }
  if (base::text_field_insert_text(state_->filter, line)) after_filter_change();
}

bool FocusList::list_command(CommandId command, bool shift) {
  if (!state_) return false;
  // A copy, because dismiss clears the state and later steps move the selection while this row is
  // still needed.
  const FocusRow selected = state_->selection;
  const bool filter_empty = base::text_field_len(state_->filter) == 0;
  // Reopens the list in its own mode, which empties the filter and puts the selection back at its
  // start. The highlight is set afterwards because open may leave it off.
  const auto reset = [&]() {
    const FocusListMode mode = state_->mode;
    open(mode);
    state_->highlight = true;
    return true;
  };
  switch (command) {
    case CommandId::ListChoose:
      // A selection not yet marked is only shown by the first press; the second acts on it.
      // Selecting a row by select_row and pressing Enter twice goes through both steps.
      if (!state_->highlight) {
        state_->highlight = true;
        context_.redraw(Redraw::layer(kFocusListLayer));
        return true;
      }
      switch (selected.kind) {
        case FocusRow::Kind::Dock:
          return begin_rename(selected);
        case FocusRow::Kind::ShowAll:
          peers_.pinned.show_all();
          return select_row(
              {FocusRow::Kind::Session, context_.window_state().active_session().id.value});
        case FocusRow::Kind::Command:
          return run_command_entry(selected.value);
        case FocusRow::Kind::Session: {
          // The list closes before the focus moves. A session no longer in the tree gives false,
          // with the list closed all the same.
          dismiss();
          const auto at =
              find_session_path(context_.window_state().dock_root, SessionId{selected.value});
          return at && context_.focus_session(at->first, at->second);
        }
      }
      return false;
    case CommandId::ListPin:
      if (selected.kind == FocusRow::Kind::Session) {
        peers_.pinned.pin_only(SessionId{selected.value});
      }
      if (state_->mode == FocusListMode::Sessions) {
        // Stepping to the next session after pinning lets repeated presses work down the list, or
        // up it with Shift. The rows are read after the pin, since the view may have changed.
        std::vector<FocusRow> rows = keyboard_rows();
        std::erase_if(rows, [](const FocusRow& r) { return r.kind != FocusRow::Kind::Session; });
        state_->highlight = true;
        if (const auto next = moved_selection(rows, selected, shift ? -1 : 1)) {
          return select_row(*next);
        }
      }
      context_.redraw(Redraw::layer(kFocusListLayer));
      return true;
    case CommandId::ListRename:
      return begin_rename(selected);
    case CommandId::ListCloseTab: {
      if (selected.kind != FocusRow::Kind::Session) return reset();
      const auto at =
          find_session_path(context_.window_state().dock_root, SessionId{selected.value});
      if (!at) return false;
      // The selection leaves the row that goes.
      std::vector<FocusRow> rows = keyboard_rows();
      // These rows are taken before the close, while the closing session still has its place among
      // them.
      std::erase_if(rows, [](const FocusRow& r) { return r.kind != FocusRow::Kind::Session; });
      const bool asked = peers_.close_prompts.close_tab(at->first, at->second);
      // The close may only have raised a question, or the list may be gone by now. The selection
      // moves only if the list is still open and the session has really left the tree.
      if (state_ &&
          !find_session_path(context_.window_state().dock_root, SessionId{selected.value})) {
        std::erase(rows, selected);
        if (const auto next = moved_selection(rows, selected, 1)) state_->select(*next);
        context_.redraw(Redraw::layer(kFocusListLayer));
      }
      return asked;
    }
    case CommandId::ListClose:
      // Leaving takes two presses when the filter has text: the first clears it, the second closes
      // the list.
      if (filter_empty) return dismiss();
      return reset();
    default: return false;
  }
}

// Only sessions and docks have names to edit. The field starts with the session's displayed title
// or the dock's own name, and is empty for an unnamed dock.
bool FocusList::begin_rename(FocusRow target) {
  if (target.kind != FocusRow::Kind::Session && target.kind != FocusRow::Kind::Dock) return false;
  std::string text;
  if (target.kind == FocusRow::Kind::Session) {
    if (const auto at =
            find_session_path(context_.window_state().dock_root, SessionId{target.value})) {
      text = leaf_at_path(context_.window_state().dock_root, at->first)
                 ->sessions[at->second]
                 .display_title;
    }
  } else {
    std::uint64_t ordinal = target.value;
    if (const DockLeaf* leaf = dock_by_ordinal(context_.window_state().dock_root, ordinal)) {
      text = leaf->name.value_or(std::string());
    }
  }
  if (!state_) return false;
  FocusRename rename{base::TextField(text, kTabRenameChars), target};
  // With everything selected, the first typed character replaces the old name.
  base::text_field_select_all(rename.field);
  state_->select(target);
  state_->rename = std::move(rename);
  if (!context_.platform().startup_flags().desktop) peers_.key_bar.set_soft_keyboard(true);
  context_.redraw(Redraw::layer(kFocusListLayer));
  return true;
}

// False means no rename was running, which lets dismiss call this unconditionally. The rename is
// moved out and cleared before the name is applied.
bool FocusList::finish_rename(bool commit) {
  if (!state_ || !state_->rename) return false;
  FocusRename rename = std::move(*state_->rename);
  state_->rename.reset();
  // The soft keyboard stays up if the list itself was taking typed text before the rename.
  if (!context_.platform().startup_flags().desktop && !state_->typing)
    peers_.key_bar.set_soft_keyboard(false);
  if (commit) {
    std::string name = base::text_field_text(rename.field);
    if (rename.target.kind == FocusRow::Kind::Session) {
      peers_.sessions.rename(SessionId{rename.target.value}, std::move(name));
    } else {
      // A dock name that is empty after trimming is removed, not stored as an empty string. A
      // session's name is passed on as typed.
      name = trimmed_name(name);
      rename_dock(context_.window_state().dock_root, peers_.pinned.saved(), rename.target.value,
                  name.empty() ? std::nullopt : std::optional<std::string>(std::move(name)));
    }
  }
  // This happens whether the name was saved or dropped. If the filter hides the header, or no row
  // follows it, the selection stays on the dock.
  if (rename.target.kind == FocusRow::Kind::Dock) {
    // The selection goes to the dock's first session.
    const std::vector<FocusRow> rows = keyboard_rows();
    const auto header = std::find(rows.begin(), rows.end(), rename.target);
    if (header != rows.end() && header + 1 != rows.end()) {
      state_->select(*(header + 1));
      state_->highlight = true;
    }
  }
  context_.redraw(Redraw::layer(kFocusListLayer));
  return true;
}

}  // namespace vexa::app
