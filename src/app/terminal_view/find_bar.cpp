/*
 * Runs the find bar of the active terminal session: it edits the query, drives the terminal's
 * search, scrolls to the selected match and draws the bar as an overlay. Keys, typed text and
 * pastes change the session's query field, and a changed query goes through search(), which picks
 * a match and reveals it. The query and the open flag live in the session, while the hovered
 * button is shared by all bars. draw() keeps each bar's last layout in bars_, and click() and
 * hover() test against it, so a bar can't be hit until it has been drawn. Most actions only set
 * dirty bits and ask for a redraw; the frame does the drawing.
 */
#include "app/terminal_view/find_bar.h"
#include "app/model/window_state.h"
#include "app/model/window_handle.h"
#include "app/model/app_event.h"

#include <algorithm>
#include <limits>
#include <span>

#include "app/input/key_encoding.h"
#include "app/input/printable_text.h"
#include "app/input/shortcut_match.h"
#include "app/input/text_edit_keys.h"
#include "app/model/dock_layout.h"
#include "app/model/pane_selection.h"
#include "app/model/session_ops.h"
#include "app/terminal_view/search_counter.h"
#include "app/terminal_view/search_matches.h"
#include "render/hit_rects.h"

namespace vexa::app {

// Makes a paste fit the one-line field: each control byte becomes a space before printable_text
// runs, so words on separate lines stay apart. "foo\nbar" becomes "foo bar", and a CR LF pair
// leaves two spaces.
std::string search_query_text(std::string_view pasted) {
  std::string line(pasted);
  for (char& c : line) {
    // Where char is signed, the bytes of non-ASCII UTF-8 text are negative and would pass the test
    // for control bytes without this cast.
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) c = ' ';
  }
  return printable_text(line);
}

namespace {

// A changed match set shows in three places: the highlighted rows, the scrollbar and the bar's own
// counter.
constexpr std::uint32_t kSearchDirty = dirty::content | dirty::scrollbar | dirty::overlays;

bool search_shown(const Session& session) { return is_terminal(session) && session.search_open; }

}  // namespace

FindBar::FindBar(AppContext& context, const ShortcutBindings& shortcuts, FindBarHooks hooks)
    : context_(context), shortcuts_(shortcuts), hooks_(std::move(hooks)) {}

// Works for terminal sessions only. Calling it on an open bar keeps the query, since just the flag
// and the hover are set.
bool FindBar::open() {
  Session& session = context_.active_session();
  if (!is_terminal(session)) return false;
  session.search_open = true;
  hovered_ = render::kFindBarNoButton;
  hooks_.opening();
  session.dirty |= dirty::overlays | dirty::selection;
  context_.redraw(Redraw::now());
  return true;
}

bool FindBar::close() {
  Session& session = context_.active_session();
  if (!search_shown(session)) return false;
  // Read before the field is replaced below, since afterwards the length would be zero and the
  // terminal's search would never be cleared.
  const bool had_query = base::text_field_len(session.search_query) > 0;
  session.search_open = false;
  // The old field wipes its text and history as it goes.
  session.search_query = base::TextField();
  hovered_ = render::kFindBarNoButton;
  if (had_query) session.terminal->search_clear();
  session.dirty |= kSearchDirty;
  context_.redraw(Redraw::now());
  return true;
}

// While the bar is shown it returns true for every key, even one it has no use for, so that
// nothing typed here falls through to the shell. Bound commands are tried first, then paste, then
// plain editing.
bool FindBar::key(const KeyEvent& event, std::uint32_t mods) {
  Session& session = context_.active_session();
  if (!search_shown(session)) return false;
  if (is_modifier_key(event) || event.released) return true;
  if (const auto command =
          panel_shortcut_command(shortcuts_, ShortcutContext::SearchBar, event, mods)) {
    switch (*command) {
      case CommandId::SearchNext: step(false); break;
      case CommandId::SearchPrevious: step(true); break;
      // Any other command bound in the search bar's context closes it.
      default: close(); break;
    }
    return true;
  }
  if (match_list_shortcut(shortcuts_, CommandId::Paste, event, mods)) {
    request_paste();
    return true;
  }
  const base::TextEditOutcome outcome = edit_text_field(session.search_query, event, mods, false);
  using Kind = base::TextEditOutcome::Kind;
  switch (outcome.kind) {
    case Kind::NotHandled: break;
    case Kind::Changed: search(); break;
    case Kind::Handled:
      session.dirty |= dirty::overlays;
      context_.redraw(Redraw::now());
      break;
    case Kind::Copy:
    case Kind::Cut:
      if (AppClipboard* clipboard = hooks_.clipboard()) clipboard->write_text(outcome.text);
      session.dirty |= dirty::overlays;
      context_.redraw(Redraw::now());
      // A cut changes the query, so the matches must be found again; a copy leaves them alone.
      if (outcome.kind == Kind::Cut) search();
      break;
    case Kind::Paste: request_paste(); break;
  }
  return true;
}

void FindBar::request_paste() {
  AppClipboard* clipboard = hooks_.clipboard();
  if (clipboard == nullptr) return;
  // The answer may come later, when another tab is active or the bar is gone. So the callback
  // holds only the sender and the session's id, and the text returns as an event instead of
  // through this object.
  clipboard->read_text([sender = context_.sender(), id = context_.active_session().id](
                            std::optional<std::string> text) {
    if (text && !text->empty()) {
      push_app_event(sender, AppEvent::PasteText{id, std::move(*text), true});
    }
  });
}

void FindBar::paste(SessionId id, const std::string& text) {
  WindowState& state = context_.window_state();
  const auto found = find_session_path(state.dock_root, id);
  if (!found) return;
  // Makes the pasted-to session the active one until this function returns, because search() and
  // reveal_match() work on the active session. The guard must therefore outlive the search() call.
  const SessionScopeGuard scope = state.scope_session(found->first, id, found->second);
  Session& session = state.active_session_mut();
  if (!search_shown(session)) return;
  const std::string line = search_query_text(text);
  // Searches only when the insert changed the field, so a paste with nothing usable keeps the
  // current match selected.
  if (line.empty() || !base::text_field_insert_text(session.search_query, line)) return;
  search();
}

bool FindBar::type(const std::string& text) {
  Session& session = context_.active_session();
  if (!search_shown(session)) return false;
  if (base::text_field_insert_text(session.search_query, printable_text(text))) search();
  return true;
}

// Runs the whole query anew and selects a match, preferring one that is on screen so the view
// doesn't jump. An empty or refused query clears the old search, so no stale highlights remain.
void FindBar::search() {
  Session& session = context_.window_state().active_session_mut();
  if (!is_terminal(session)) return;
  terminal::Terminal& terminal = *session.terminal;
  const std::string query = base::text_field_text(session.search_query);
  context_.redraw(Redraw::now());
  if (query.empty()) {
    terminal.search_clear();
    session.dirty |= kSearchDirty;
    return;
  }
  const auto bar = terminal.scrollbar();
  const SearchViewport viewport{bar ? bar->offset : 0, session.pane_layout.columns,
                                session.pane_layout.rows};
  if (!terminal.search_set(query)) {
    terminal.search_clear();
    session.dirty |= kSearchDirty;
    return;
  }
  const auto visible = terminal.search_viewport_matches();
  const std::span<const terminal::SearchMatch> shown =
      visible ? std::span<const terminal::SearchMatch>(*visible) : std::span<const terminal::SearchMatch>();
  // The terminal may report matches of which no cell lies in the viewport, so a non-empty list is
  // not enough; at least one must have a visible span.
  bool any_shown = std::ranges::any_of(shown, [&](const terminal::SearchMatch& m) {
    return !match_visible_spans(m, viewport).empty();
  });
  std::optional<std::uint64_t> chosen;
  if (any_shown) {
    chosen = choose_search_match(shown, {}, viewport);
  } else if (const auto all = terminal.search_matches()) {
    // Nothing shows, so the choice is made from all matches, with the viewport still given as the
    // reference point.
    chosen = choose_search_match({}, *all, viewport);
  }
  if (chosen) {
    terminal.search_select_index(*chosen);
    reveal_match();
  }
  session.dirty |= kSearchDirty;
}

// Returns false when there is no query to step through. It doesn't ask whether the bar is shown,
// which works because close() empties the query.
bool FindBar::step(bool previous) {
  Session& session = context_.active_session();
  if (!is_terminal(session) || base::text_field_len(session.search_query) == 0) return false;
  (void)session.terminal->search_select(!previous);
  reveal_match();
  session.dirty |= kSearchDirty;
  context_.redraw(Redraw::now());
  return true;
}

// Scrolls the selected match into view, centred, when none of it shows.
void FindBar::reveal_match() {
  Session& session = context_.active_session();
  terminal::Terminal& terminal = *session.terminal;
  const auto bar = terminal.scrollbar();
  const auto selected = terminal.search_selected_match();
  // Two levels are checked: whether the terminal could answer at all, and whether a match is
  // selected.
  if (!bar || !selected || !*selected) return;
  const auto [start, end] = **selected;
  if (const auto top = reveal_top(start.value, end.value, bar->offset, bar->visible, bar->total)) {
    // Rows are unsigned but the scroll target is signed, so a row above the signed maximum is
    // clamped instead of turning negative.
    terminal.scroll_viewport(terminal::ScrollTarget::ToRow,
                             static_cast<std::int64_t>(std::min<std::uint64_t>(
                                 *top, std::numeric_limits<std::int64_t>::max())));
  }
}

// Returns true when the press belongs to the bar, so the caller must not pass it on to the
// terminal beneath.
bool FindBar::click(double x, double y, bool touch) {
  const Session& session = context_.window_state().active_session();
  if (!search_shown(session)) return false;
  // Two cases mean no bar to hit: no entry for the session, or an entry whose layout is empty
  // because nothing is drawn.
  const std::optional<render::FindBarLayout>* layout = bars_.find(session.id);
  if (layout == nullptr || !*layout) return false;
  const std::uint32_t touch_size =
      touch ? render::touch_target_size(context_.window().scale_factor()) : 0;
  const auto button = render::find_bar_button_at(**layout, static_cast<float>(x),
                                                 static_cast<float>(y), touch_size);
  if (!button) {
    // A press inside the bar but off its buttons stays with the bar.
    return render::rect_contains((*layout)->content.rect, static_cast<float>(x), static_cast<float>(y));
  }
  if (button->button == render::kFindBarClose) {
    close();
  } else if (button->enabled) {
    step(button->button == render::kFindBarUp);
  }
  return true;
}

// Returns true only when the hovered button changed, so moving the pointer within one button
// causes no drawing. It marks the overlay but asks for no redraw itself; the return value tells
// the caller.
bool FindBar::hover(double x, double y) {
  const Session& session = context_.window_state().active_session();
  std::uint8_t hovered = render::kFindBarNoButton;
  if (search_shown(session)) {
    const std::optional<render::FindBarLayout>* layout = bars_.find(session.id);
    if (layout != nullptr && *layout) {
      if (const auto button = render::find_bar_button_at(**layout, static_cast<float>(x),
                                                         static_cast<float>(y), 0)) {
        hovered = button->button;
      }
    }
  }
  if (hovered == hovered_) return false;
  hovered_ = hovered;
  context_.active_session().dirty |= dirty::overlays;
  return true;
}

// Brings one session's overlay in line with its state, and is the only place here that stores the
// layout used for hit tests.
void FindBar::draw(Session& session) {
  render::Renderer& renderer = *context_.renderer();
  const WindowState& state = context_.window_state();
  auto [shown, index] = bars_.entry(
      session.id, collect_visible_sessions(state.dock_layout, state.dock_root), renderer);
  if (!search_shown(session)) {
    // Removed only if something was drawn; the reset then keeps later frames from removing it
    // again and stops clicks from finding the old buttons.
    if (shown) renderer.set_overlay(index, kFindBarLayer, std::nullopt);
    shown.reset();
    return;
  }
  render::FindBarView view;
  view.query = &session.search_query;
  view.hovered = hovered_;
  // With an empty query the counter and the button states stay at the view's defaults.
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
      view, context_.palette(), {pane.x, pane.y, pane.width, pane.height}, session.cell_metrics,
      session.font_size);
  // An identical layout is not sent to the renderer again, so a frame that changed something else
  // costs no overlay upload.
  if (shown && *shown == layout) return;
  renderer.set_overlay(index, kFindBarLayer, layout.content);
  shown = std::move(layout);
}

}  // namespace vexa::app
