// The find bar of a terminal session: opening and closing it, editing its query, running the
// query against the session's terminal, choosing the first match, stepping and revealing the
// selected match, its buttons, and drawing it over the pane.
#include "app/pages/find_bar.h"

#include <algorithm>
#include <limits>
#include <span>

#include "app/app.h"
#include "app/input/key_encoding.h"
#include "app/input/printable_text.h"
#include "app/input/text_edit_keys.h"
#include "app/model/dock_layout.h"
#include "app/model/pane_selection.h"
#include "app/model/session_ops.h"
#include "app/terminal_view/search_counter.h"
#include "app/terminal_view/search_matches.h"
#include "render/hit_rects.h"

namespace vexa::app {

// Control bytes become spaces one for one, so words on separate lines stay apart: "one\r\ntwo"
// gives "one  two" with two spaces. This has to happen before printable_text, which gets the
// finished line.
std::string search_query_text(std::string_view pasted) {
  std::string line(pasted);
  for (char& c : line) {
    // Plain char may be signed; without the cast, bytes of 0x80 and above would compare as
    // negative and UTF-8 text would be blanked.
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) c = ' ';
  }
  return printable_text(line);
}

namespace {

// What a changed search touches: the highlights in the content, the scrollbar and the bar itself.
constexpr std::uint32_t kSearchDirty = dirty::content | dirty::scrollbar | dirty::overlays;

// The terminal check comes first, so callers that get true may use session.terminal.
bool search_shown(const Session& session) { return is_terminal(session) && session.search_open; }

}  // namespace

// Acts on the active session and returns false if it is no terminal. Opening an open bar again
// keeps its query, as only search_open is set.
bool App::open_search_bar() {
  Session& session = window_state_.active_session_mut();
  if (!is_terminal(session)) return false;
  session.search_open = true;
  // Hover is one value shared by all bars, so it is reset here and on closing; otherwise a button
  // lit in one bar would show lit in the next.
  find_bars_.hovered = render::kFindBarNoButton;
  close_dialog();
  // The mouse selection is dropped so that it isn't shown along with the selected match.
  clear_terminal_selection(active_selection_target(), true);
  session.dirty |= dirty::overlays | dirty::selection;
  redraw_requested_ = true;
  window_->request_redraw();
  return true;
}

bool App::close_search_bar() {
  Session& session = window_state_.active_session_mut();
  if (!search_shown(session)) return false;
  // Must be read before the field is replaced below, which empties it.
  const bool had_query = base::text_field_len(session.search_query) > 0;
  session.search_open = false;
  // The old field wipes its text and history as it goes.
  session.search_query = base::TextField();
  find_bars_.hovered = render::kFindBarNoButton;
  // Skipped for an empty query, since update_terminal_search already cleared the engine when the
  // text became empty.
  if (had_query) session.terminal->search_clear();
  session.dirty |= kSearchDirty;
  redraw_requested_ = true;
  window_->request_redraw();
  return true;
}

// While the bar is open every key is consumed, even those it has no use for, so that none reaches
// the shell. The order is: panel shortcuts, then paste, then editing of the field.
bool App::search_bar_key(const KeyEvent& event) {
  Session& session = window_state_.active_session_mut();
  if (!search_shown(session)) return false;
  // Releases are swallowed too; passed on, the program would see a release without its press.
  if (is_modifier_key(event) || event.released) return true;
  const std::uint32_t mods = keys_.modifiers();
  if (const auto command =
          panel_shortcut_command(shortcuts_, ShortcutContext::SearchBar, event, mods)) {
    switch (*command) {
      case CommandId::SearchNext: search_step(false); break;
      case CommandId::SearchPrevious: search_step(true); break;
      // Any other command bound in the search bar's context closes the bar.
      default: close_search_bar(); break;
    }
    return true;
  }
  if (match_list_shortcut(shortcuts_, CommandId::Paste, event, mods)) {
    request_search_paste();
    return true;
  }
  // The field only edits its own text; clipboard work and the new search are left to the cases
  // below.
  const base::TextEditOutcome outcome = edit_text_field(session.search_query, event, mods, false);
  using Kind = base::TextEditOutcome::Kind;
  switch (outcome.kind) {
    case Kind::NotHandled: break;
    case Kind::Changed: update_terminal_search(); break;
    // The field changed without its text changing, such as a moved cursor, so the bar is redrawn
    // but the search isn't run again.
    case Kind::Handled:
      session.dirty |= dirty::overlays;
      redraw_requested_ = true;
      break;
    case Kind::Copy:
    case Kind::Cut:
      if (clipboard_) clipboard_->write_text(outcome.text);
      session.dirty |= dirty::overlays;
      redraw_requested_ = true;
      // A cut removes text from the query, a copy doesn't.
      if (outcome.kind == Kind::Cut) update_terminal_search();
      break;
    case Kind::Paste: request_search_paste(); break;
  }
  return true;
}

// The answer may come later, so the callback captures the session's id and the event sender rather
// than the App or a Session reference. The text returns as a PasteText event.
void App::request_search_paste() {
  if (clipboard_ == nullptr) return;
  clipboard_->read_text([sender = sender_, id = window_state_.active_session().id](
                            std::optional<std::string> text) {
    if (text && !text->empty()) {
      push_app_event(sender, AppEvent::PasteText{id, std::move(*text), true});
    }
  });
}

// By the time the text arrives the session may be closed, in the background, or without its bar;
// the first and last drop the text.
void App::paste_into_search(SessionId id, const std::string& text) {
  const auto found = find_session_path(window_state_.dock_root, id);
  if (!found) return;
  // Makes this session the active one for the rest of the scope, because update_terminal_search
  // works on the active session.
  const SessionScopeGuard scope = window_state_.scope_session(found->first, id, found->second);
  Session& session = window_state_.active_session_mut();
  if (!search_shown(session)) return;
  const std::string line = search_query_text(text);
  // Searches again only if the field took the text.
  if (line.empty() || !base::text_field_insert_text(session.search_query, line)) return;
  update_terminal_search();
}

// True means the bar owns the text, even if nothing in it was printable and the query stayed the
// same.
bool App::type_into_search(const std::string& text) {
  Session& session = window_state_.active_session_mut();
  if (!search_shown(session)) return false;
  if (base::text_field_insert_text(session.search_query, printable_text(text))) {
    update_terminal_search();
  }
  return true;
}

// Runs the whole query again after each edit and picks the match to select. Matches on screen win
// over those elsewhere, so typing scrolls the view only when nothing visible matches.
void App::update_terminal_search() {
  Session& session = window_state_.active_session_mut();
  if (!is_terminal(session)) return;
  terminal::Terminal& terminal = *session.terminal;
  const std::string query = base::text_field_text(session.search_query);
  redraw_requested_ = true;
  window_->request_redraw();
  if (query.empty()) {
    terminal.search_clear();
    session.dirty |= kSearchDirty;
    return;
  }
  // Describes the screen as it was before the search, which is what "nearest" is measured from.
  // Without a scrollbar the top row counts as 0.
  const auto bar = terminal.scrollbar();
  const SearchViewport viewport{bar ? bar->offset : 0, session.pane_layout.columns,
                                session.pane_layout.rows};
  // If the engine won't take the query, the old search is cleared, so no highlights stay from a
  // query no longer in the field.
  if (!terminal.search_set(query)) {
    terminal.search_clear();
    session.dirty |= kSearchDirty;
    return;
  }
  const auto visible = terminal.search_viewport_matches();
  const std::span<const terminal::SearchMatch> shown =
      visible ? std::span<const terminal::SearchMatch>(*visible) : std::span<const terminal::SearchMatch>();
  // A listed match may still have no visible part in this viewport; such a match doesn't count as
  // shown.
  bool any_shown = std::ranges::any_of(shown, [&](const terminal::SearchMatch& m) {
    return !match_visible_spans(m, viewport).empty();
  });
  std::optional<std::uint64_t> chosen;
  if (any_shown) {
    chosen = choose_search_match(shown, {}, viewport);
  } else if (const auto all = terminal.search_matches()) {
    // The full list is fetched only when nothing on screen matches.
    chosen = choose_search_match({}, *all, viewport);
  }
  // With no match at all nothing is selected and the view stays put.
  if (chosen) {
    terminal.search_select_index(*chosen);
    reveal_search_match();
  }
  session.dirty |= kSearchDirty;
}

// Does not require the bar to be open, only a terminal and a query that isn't empty.
bool App::search_step(bool previous) {
  Session& session = window_state_.active_session_mut();
  if (!is_terminal(session) || base::text_field_len(session.search_query) == 0) return false;
  (void)session.terminal->search_select(!previous);
  reveal_search_match();
  session.dirty |= kSearchDirty;
  redraw_requested_ = true;
  window_->request_redraw();
  return true;
}

// Scrolls just enough for the selected match; reveal_top gives no row when the view can stay as it
// is. Call it only when the active session is a terminal, as that isn't checked here.
void App::reveal_search_match() {
  Session& session = window_state_.active_session_mut();
  terminal::Terminal& terminal = *session.terminal;
  const auto bar = terminal.scrollbar();
  const auto selected = terminal.search_selected_match();
  // Two levels of optional: the query itself can fail, or succeed with no match selected. Both
  // must be tested before the double dereference.
  if (!bar || !selected || !*selected) return;
  const auto [start, end] = **selected;
  if (const auto top = reveal_top(start.value, end.value, bar->offset, bar->visible, bar->total)) {
    // The row is unsigned and the scroll target signed, so it is capped to avoid turning into a
    // negative row.
    terminal.scroll_viewport(terminal::ScrollTarget::ToRow,
                             static_cast<std::int64_t>(std::min<std::uint64_t>(
                                 *top, std::numeric_limits<std::int64_t>::max())));
  }
}

// Tests against the layout draw_find_bar last stored, so a bar that was never drawn takes no
// press. Returns true when the press belongs to the bar, which keeps it from the terminal below.
bool App::click_search_bar(double x, double y, bool touch) {
  const Session& session = window_state_.active_session();
  if (!search_shown(session)) return false;
  const std::optional<render::FindBarLayout>* layout = find_bars_.bars.find(session.id);
  if (layout == nullptr || !*layout) return false;
  // Fingers get a larger target scaled to the window; for the mouse 0 adds nothing.
  const std::uint32_t touch_size = touch ? render::touch_target_size(window_->scale_factor()) : 0;
  const auto button = render::find_bar_button_at(**layout, static_cast<float>(x),
                                                 static_cast<float>(y), touch_size);
  if (!button) {
    // A press inside the bar but off its buttons stays with the bar.
    return render::rect_contains((*layout)->content.rect, static_cast<float>(x), static_cast<float>(y));
  }
  if (button->button == render::kFindBarClose) {
    // After this the stored layout may still exist until the next draw; search_shown is what stops
    // further presses.
    close_search_bar();
  } else if (button->enabled) {
    search_step(button->button == render::kFindBarUp);
  }
  // A press on a disabled button does nothing but is still consumed.
  return true;
}

// Returns true only when the lit button changed, so moving the pointer within one button causes no
// redraw. Leaving the bar resets it to no button.
bool App::hover_search_bar(double x, double y) {
  const Session& session = window_state_.active_session();
  std::uint8_t hovered = render::kFindBarNoButton;
  if (search_shown(session)) {
    const std::optional<render::FindBarLayout>* layout = find_bars_.bars.find(session.id);
    if (layout != nullptr && *layout) {
      if (const auto button = render::find_bar_button_at(**layout, static_cast<float>(x),
                                                         static_cast<float>(y), 0)) {
        hovered = button->button;
      }
    }
  }
  if (hovered == find_bars_.hovered) return false;
  find_bars_.hovered = hovered;
  window_state_.active_session_mut().dirty |= dirty::overlays;
  return true;
}

// Brings one session's overlay in line with its state: removed when the bar is closed, uploaded
// again only when the layout differs. The layout kept here is also what clicks and hovers are
// tested against.
void App::draw_find_bar(Session& session) {
  auto [shown, index] = find_bars_.bars.entry(
      session.id, collect_visible_sessions(window_state_.dock_layout, window_state_.dock_root),
      *renderer_);
  if (!search_shown(session)) {
    // Cleared only if something was drawn, so a closed bar costs no renderer call on later frames.
    if (shown) renderer_->set_overlay(index, kFindBarLayer, std::nullopt);
    shown.reset();
    return;
  }
  render::FindBarView view;
  view.query = &session.search_query;
  view.hovered = find_bars_.hovered;
  // An empty query shows no count, and neither does one the engine has no status for.
  if (base::text_field_len(session.search_query) > 0) {
    if (const auto status = session.terminal->search_status()) {
      SearchCounter counter = search_counter(*status);
      view.count = std::move(counter.text);
      view.up_enabled = counter.has_next;
      view.down_enabled = counter.has_previous;
    }
  }
  const render::GridLayout& pane = session.pane_layout;
  render::FindBarLayout layout = render::draw_find_bar(
      view, palette_, {pane.x, pane.y, pane.width, pane.height}, session.cell_metrics,
      session.font_size);
  // A frame that changes nothing in the bar leaves the renderer's copy untouched.
  if (shown && *shown == layout) return;
  renderer_->set_overlay(index, kFindBarLayer, layout.content);
  // Moved last, because set_overlay above still reads layout.content.
  shown = std::move(layout);
}

}  // namespace vexa::app
