// The focus list on the screen: its drawing model from the sessions and commands, the popover
// in its overlay layer with its scroll cue, the preview beside it, its scrolling, and the
// pointer and the wheel over it.
#include <algorithm>

#include "app/dock/pinned_view.h"
#include "app/input/shortcut_hints.h"
#include "app/model/docks_area.h"
#include "app/model/font_sizes.h"
#include "app/pages/focus_list.h"
#include "app/pages/prompt_dialog.h"
#include "app/pages/session_preview.h"
#include "app/pages/touch_key_bar.h"
#include "base/markup.h"
#include "base/text_match.h"
#include "render/text_field_row.h"

namespace vexa::app {

namespace {

// Past the touch key bar's slots, which share the layer.
constexpr std::uint64_t kPanelSlot = 1000;
// The rows have a slot apart from the panel, so that scroll() can shift them by an animated offset
// while the panel behind them stays put.
constexpr std::uint64_t kListSlot = 1001;
constexpr std::uint64_t kPreviewSlot = 1002;
constexpr std::uint64_t kScrollCueSlot = 1003;
// Rows a wheel notch scrolls.
constexpr float kWheelRows = 3.0f;
// Titles longer than the widest popover are cut before they are shaped.
constexpr std::size_t kTitleChars = 256;

// Counts UTF-8 characters by skipping continuation bytes (binary 10xxxxxx). The cut therefore
// falls on the first byte of a character and never splits one.
std::string shown_title(std::string_view title) {
  std::string clean = base::defuse_marks(title);
  std::size_t chars = 0;
  for (std::size_t i = 0; i < clean.size(); ++i) {
    if ((static_cast<unsigned char>(clean[i]) & 0xC0) == 0x80) continue;
    // The test is true at the first byte of character 257, whose offset is i, so resizing to i
    // keeps exactly 256 characters.
    if (chars++ == kTitleChars) {
      clean.resize(i);
      break;
    }
  }
  return clean;
}

// An unnamed dock's header: its place among the docks.
std::string dock_number(std::uint64_t ordinal) {
  // Ordinals count from zero and the label from one: ordinal 0 reads "#1".
  std::string out("#");
  out.append(std::to_string(ordinal + 1));
  return out;
}

}  // namespace

// Needs an open list. The new column depends on the width of the preview held and the columns its
// card shows, so nothing moves while the preview still belongs to a previously selected session or
// has no card yet. The card itself is made again by preview_card during the redraw, when it sees
// that the column differs.
void FocusList::step_preview_column(bool right) {
  State& list = *state_;
  if (!list.preview || !list.preview->card || list.selection.kind != FocusRow::Kind::Session ||
      list.preview->session != SessionId{list.selection.value}) {
    return;
  }
  const FocusListPreview& shown = *list.preview;
  const std::uint16_t column =
      stepped_preview_column(list.preview_column, right, shown.preview.width, shown.card_columns);
  if (column == list.preview_column) return;
  list.preview_column = column;
  context_.redraw(Redraw::layer(kFocusListLayer));
}

// Keeps the preview in step with the selection and returns a reference either to the card inside
// the state or to a shared empty value. The reference is good only until the preview is replaced
// or reset, so draw() uses it at once.
const std::optional<render::OverlayContent>& FocusList::preview_card(
    const render::PixelRect& beside) {
  static const std::optional<render::OverlayContent> none;
  State& list = *state_;
  if (list.mode != FocusListMode::Sessions || list.selection.kind != FocusRow::Kind::Session) {
    // Without a preview, draw() skips its uploaded check and sets the preview slot to nothing,
    // which removes the card of the previous selection.
    list.preview.reset();
    return none;
  }
  const SessionId id{list.selection.value};
  const Session* session = find_session_by_id(context_.window_state().dock_root, id);
  if (session == nullptr) {
    list.preview.reset();
    return none;
  }
  const base::Instant now = base::clock_now(context_.clock());
  // A newly selected session is read at once, without the 250 ms wait. Replacing the whole struct
  // also drops the old card, its room and any refresh still due for the other session.
  if (!list.preview || list.preview->session != id) {
    list.preview = FocusListPreview{id, preview_of(*session), now,
                                    std::nullopt, std::nullopt, std::nullopt};
  }
  const auto [font_px, cell] = interface_text(peers_.fonts, true);
  const render::PixelRect area = docks_area(context_);
  const std::uint32_t left = beside.x + beside.width + cell.width;
  const std::uint32_t right = area.x + area.width;
  const std::uint32_t bottom = area.y + area.height;
  std::optional<render::PixelRect> room;
  // These are unsigned values, so the test has to come before the subtraction, which would wrap to
  // a huge width. With left at 900 and a cell 10 wide, right must be at least 911, which leaves a
  // room 1 pixel wide; at 905 there is no room and no card.
  if (right > left + cell.width && bottom > beside.y + cell.height) {
    room = render::PixelRect{left, beside.y, right - left - cell.width, bottom - beside.y - cell.height};
  }
  FocusListPreview& shown = *list.preview;
  // The card is made again when its room or first column changed, or when it is absent although
  // there is room, which is how refresh_preview asks for a new one. Clearing uploaded then makes
  // draw() send it.
  if (room != shown.room || (room && !shown.card) || shown.card_column != list.preview_column) {
    shown.room = room;
    shown.card_column = list.preview_column;
    shown.card_columns = room ? preview_card_columns(cell, *room) : 0;
    shown.card = room ? session_preview_card(shown.preview, context_.palette(), cell, font_px,
                                             *room, list.preview_column)
                      : std::nullopt;
    shown.uploaded = false;
  }
  return shown.card;
}

void FocusList::note_preview_output(SessionId session, base::Instant now) {
  if (!state_ || !state_->preview || state_->preview->session != session) return;
  FocusListPreview& shown = *state_->preview;
  // Only the first output after a read sets the time, so a program that prints without pause
  // cannot keep pushing it back. Read at 1000 ms, output at 1100 sets 1250 and output at 1200
  // changes nothing; a first output at 2000 is due at once.
  if (!shown.refresh_at) shown.refresh_at = std::max(now, shown.taken_at + base::Duration::from_millis(250));
}

void FocusList::tick(base::Instant now) {
  if (!state_) return;
  if (state_->ages_change_at && *state_->ages_change_at <= now) {
    // Cleared so that deadline() does not keep reporting a time already past; the next draw() sets
    // the following one from the rows it shows.
    state_->ages_change_at.reset();
    context_.redraw(Redraw::layer(kFocusListLayer));
  }
  if (state_->preview && state_->preview->refresh_at && *state_->preview->refresh_at <= now) {
    refresh_preview(now);
  }
}

// The callers make sure that a list is open and holds a preview. The pending refresh is cleared
// and the time of reading set before anything can return early, so an unchanged screen also counts
// as read and the 250 ms start again.
void FocusList::refresh_preview(base::Instant now) {
  FocusListPreview& shown = *state_->preview;
  shown.refresh_at.reset();
  shown.taken_at = now;
  const Session* session = find_session_by_id(context_.window_state().dock_root, shown.session);
  if (session == nullptr) return;
  SessionPreview fresh = preview_of(*session);
  // An equal preview keeps its card, so output that leaves the preview the same costs no redraw
  // and no upload.
  if (fresh == shown.preview) return;
  shown.preview = std::move(fresh);
  shown.card.reset();
  context_.redraw(Redraw::layer(kFocusListLayer));
}

void FocusList::take_browser_preview(std::uint64_t pane) {
  // The picture replaces "Loading…" at once; one of another pane waits in the cache.
  if (state_ && state_->preview && state_->preview->session == SessionId{pane}) {
    // This read does not wait for refresh_at and clears it, since the fresh preview also covers
    // any output noted before.
    refresh_preview(base::clock_now(context_.clock()));
  }
}

std::string FocusList::key_hints(
    std::initializer_list<std::pair<CommandId, base::TextId>> hints) const {
  std::string out;
  for (const auto& [command, label] : hints) {
    const std::optional<std::string> hint = key_hint_text(shortcut_label(command), label);
    // A command without hint text is left out before the separator is added, so no gap appears at
    // the start or between the remaining hints.
    if (!hint) continue;
    if (!out.empty()) out += "  ";
    out += *hint;
  }
  return out;
}

std::optional<base::Instant> FocusList::deadline() const {
  if (!state_) return std::nullopt;
  const std::optional<base::Instant> preview =
      state_->preview ? state_->preview->refresh_at : std::nullopt;
  if (!preview) return state_->ages_change_at;
  if (!state_->ages_change_at) return preview;
  return std::min(*preview, *state_->ages_change_at);
}

// Expects entry_rows to be empty and adds one row to it for each entry of the model, in the same
// order; draw() and pointer() rely on equal indexes in both. The model points at the filter and
// rename fields inside the state, so it must not outlive them.
render::FocusPopoverModel FocusList::popover_model(
    std::vector<FocusRow>& entry_rows, std::optional<base::Instant>& ages_change_at) const {
  render::FocusPopoverModel model;
  const State& list = *state_;
  model.filter = &list.filter;
  model.empty_text = base::text(base::TextId::NoMatches);
  const std::string query = base::text_field_text(list.filter);
  // Turns a row into the item the popover knows. A dock header goes by its ordinal; other rows go
  // by their position in entry_rows, so this works only once the loops below have filled it. In
  // the pinned-only view, ShowAll is entry 0 and the first session entry 1.
  const auto item_of = [&](const FocusRow& row) -> std::optional<render::FocusPopoverItem> {
    if (row.kind == FocusRow::Kind::Dock) {
      return render::FocusPopoverItem{render::FocusPopoverItem::kHeader, row.value};
    }
    const auto at = std::find(entry_rows.begin(), entry_rows.end(), row);
    if (at == entry_rows.end()) return std::nullopt;
    return render::FocusPopoverItem{render::FocusPopoverItem::kRow,
                                    static_cast<std::uint64_t>(at - entry_rows.begin())};
  };

  if (list.mode == FocusListMode::Commands) {
    model.placeholder = base::text(base::TextId::HintTypeCommand);
    model.section_rules = true;
    model.centre = true;
    std::optional<CommandSection> section;
    const std::vector<CommandEntry> commands = command_entries();
    for (std::size_t i = 0; i < commands.size(); ++i) {
      const CommandEntry& command = commands[i];
      render::FocusPopoverEntry entry;
      entry.title = command.title;
      entry.matches = base::text_match_positions(entry.title, query);
      entry.detail = command.detail.value_or(std::string());
      // A heading is attached only where the section changes, and the unset start value gives the
      // first command one. This relies on command_entries() returning each section as one run; a
      // section split in two would get its heading twice.
      if (section != command.section) {
        section = command.section;
        // The heading texts must follow each other in TextId in the order of CommandSection:
        // Launchers (0) takes FocusListNewTab itself, Settings (4) the fourth id after it.
        const auto id = static_cast<std::uint16_t>(base::TextId::FocusListNewTab) +
                        static_cast<std::uint16_t>(command.section);
        entry.group = std::pair{static_cast<std::uint64_t>(command.section),
                                base::text_string(static_cast<base::TextId>(id))};
      }
      model.entries.push_back(std::move(entry));
      entry_rows.push_back({FocusRow::Kind::Command, i});
    }
  } else {
    model.placeholder = base::text(base::TextId::HintTypeToFilter);
    model.numbered = true;
    const bool pinned_view = peers_.pinned.on();
    model.dim_unselected = pinned_view;
    const std::vector<FocusEntry> entries = shown_entries();
    if (pinned_view) {
      std::size_t pinned = 0;
      for (const FocusEntry& e : entries) pinned += e.pinned ? 1 : 0;
      render::FocusPopoverEntry all;
      all.title = base::text(base::TextId::Sessions);
      all.detail = base::text_format(
          base::TextId::PinnedOfTotal,
          {{"pinned", std::to_string(pinned)},
           {"total", std::to_string(count_sessions(context_.window_state().dock_root))}});
      model.entries.push_back(std::move(all));
      entry_rows.push_back({FocusRow::Kind::ShowAll, 0});
    }
    const SessionId active = context_.window_state().active_session().id;
    const base::Instant now = base::clock_now(context_.clock());
    for (const FocusEntry& e : entries) {
      render::FocusPopoverEntry entry;
      entry.title = shown_title(e.title);
      // Matched against the title as shown, not e.title, because defusing and cutting can change
      // the text and the positions must point into what is drawn.
      entry.matches = base::text_match_positions(entry.title, query);
      if (e.dock_name) {
        entry.group = std::pair{e.dock_ordinal,
                                e.dock_name->empty() ? dock_number(e.dock_ordinal)
                                                     : shown_title(*e.dock_name)};
      }
      entry.number = e.ordinal;
      entry.pinned = pinned_view && e.pinned;
      entry.current = e.identity == active;
      entry.closable = true;
      SessionRowStatus status = e.status;
      const bool asks = peers_.prompts.asks_session(e.identity);
      // The status is worked out again for a session with a question waiting and for the active
      // one, because the entry's own status is replaced by one that knows of the question. The
      // active session is never passed on as waiting, as the user is already there.
      if (asks || e.identity == active) {
        if (const Session* s = find_session_by_id(context_.window_state().dock_root, e.identity)) {
          status = session_row_status(*s, asks, e.waiting && e.identity != active, e.waiting_since);
        }
      }
      entry.detail = session_status_text(status, now);
      // The earliest change among all rows wins: with rows due in 40 s and 5 s, the list is drawn
      // again after 5 s.
      if (const auto changes = session_status_changes_at(status, now)) {
        ages_change_at = ages_change_at ? std::min(*ages_change_at, *changes) : *changes;
      }
      entry.detail_attention = status.asks || status.failed || status.alert;
      model.entries.push_back(std::move(entry));
      entry_rows.push_back({FocusRow::Kind::Session, e.identity.value});
    }
    if (list.rename) {
      model.footer = key_hints({{CommandId::RenameSave, base::TextId::HintSave},
                                {CommandId::RenameCancel, base::TextId::HintCancel}});
      if (!model.footer.empty()) model.footer.append("  ");
      model.footer.append(base::text(base::TextId::HintEmptyRestores));
    } else {
      model.footer = key_hints({{CommandId::ListChoose, base::TextId::HintGo},
                                {CommandId::ListPin, base::TextId::HintPin},
                                {CommandId::ListRename, base::TextId::HintRename},
                                {CommandId::ListCloseTab, base::TextId::HintCloseTab}});
    }
  }
  // The highlight gives way to the rename field while one is open. Both lookups stand after the
  // loops because item_of searches the finished entry_rows; a row that the filter removed yields
  // no item.
  if (list.highlight && !list.rename) model.selected = item_of(list.selection);
  if (list.rename) {
    model.renamed = item_of(list.rename->target);
    model.rename = &list.rename->field;
  }
  model.filter_focused = true;
  return model;
}

SessionPreview FocusList::preview_of(const Session& session) const {
  return session_preview(session, peers_.browser, peers_.pages, context_.palette());
}

render::PixelRect FocusList::anchor() const {
  const render::PixelRect content = docks_area(context_);
  // Used when the focused dock has no strip among those last drawn: a line of zero height along
  // the top of the docks area.
  render::PixelRect anchor{content.x, content.y, content.width, 0};
  for (const auto& [path, layout] : peers_.strips) {
    if (path == context_.window_state().focused_path) anchor = layout.rect;
  }
  return anchor;
}

// Rebuilds the popover from the current state, then stores the layout and its rows for the pointer
// and wheel handlers. While the list is closed it empties all four slots, so this must also run
// after closing for the list to leave the screen.
void FocusList::draw() {
  render::Renderer* renderer = context_.renderer();
  if (renderer == nullptr) return;
  if (!state_) {
    renderer->set_overlay(kPanelSlot, kFocusListLayer, std::nullopt);
    renderer->set_overlay(kListSlot, kFocusListLayer, std::nullopt);
    renderer->set_overlay(kPreviewSlot, kFocusListLayer, std::nullopt);
    renderer->set_overlay(kScrollCueSlot, kFocusListLayer, std::nullopt);
    return;
  }
  std::vector<FocusRow> entry_rows;
  std::optional<base::Instant> ages_change_at;
  const render::FocusPopoverModel model = popover_model(entry_rows, ages_change_at);
  state_->ages_change_at = ages_change_at;
  const auto [font_px, cell] = interface_text(peers_.fonts, false);
  render::FocusPopoverLayout layout = render::draw_focus_popover(
      model, context_.palette(), anchor(), docks_area(context_), font_px, cell);
  renderer->set_overlay(kPanelSlot, kFocusListLayer, layout.panel);
  renderer->set_overlay(kListSlot, kFocusListLayer, layout.list);
  // Called on every draw, even if nothing gets uploaded, since it is what notices a new selection,
  // room or column and clears the uploaded flag tested next.
  const std::optional<render::OverlayContent>& card = preview_card(layout.rect);
  // An unchanged card is not even compared with the one shown.
  if (!state_->preview || !state_->preview->uploaded) {
    renderer->set_overlay(kPreviewSlot, kFocusListLayer, card);
    if (state_->preview) state_->preview->uploaded = true;
  }
  // No earlier layout means this is the first draw since opening. Forgetting the shown offset
  // makes scroll() place the rows at once instead of sliding them.
  if (!state_->layout) state_->shown_offset.reset();
  state_->layout = std::move(layout);
  state_->entry_rows = std::move(entry_rows);
  // The selection stays in view as rows come and go.
  const FocusRow selection = state_->selection;
  // entry_rows holds no dock headers, so a selected header is not found here and leaves the scroll
  // as it is.
  const auto at = std::find(state_->entry_rows.begin(), state_->entry_rows.end(), selection);
  if (at != state_->entry_rows.end()) {
    const std::size_t entry = static_cast<std::size_t>(at - state_->entry_rows.begin());
    const std::pair revealed{selection, state_->layout->entry_lines[entry]};
    if (state_->revealed != revealed) {
      state_->revealed = revealed;
      state_->scroll = state_->layout->view.scroll_to_reveal(state_->scroll, revealed.second);
    }
  }
  // Runs even if nothing new was revealed, because the list may have become shorter and the old
  // scroll may now lie past its end.
  scroll(base::Duration::from_millis(160));
}

// Brings the rows on the screen to state_->scroll, after clamping it to the current layout.
// Callers change that value first and then call this.
void FocusList::scroll(base::Duration duration) {
  render::Renderer* renderer = context_.renderer();
  if (!state_ || !state_->layout || renderer == nullptr) return;
  state_->scroll = state_->layout->view.clamp_scroll(state_->scroll);
  const float v = state_->scroll;
  // The cue follows the rows the layout holds and the scroll; an unchanged one uploads nothing.
  renderer->set_overlay(kScrollCueSlot, kFocusListLayer,
                        render::focus_popover_scroll_cue(*state_->layout, v, context_.palette()));
  // The cue is set before this return because rows can come and go below the view while the offset
  // stays the same.
  if (state_->shown_offset == v) return;
  const base::Duration d = state_->shown_offset ? duration : base::Duration{};
  state_->shown_offset = v;
  // The scroll grows downwards through the list, so the rows are drawn shifted up by the same
  // amount, hence -v.
  renderer->animate_overlay(
      {kListSlot, kFocusListLayer},
      {render::OverlayAnimation::Kind::Offset, base::Easing::QuadraticOut, {0.0f, -v}, d});
  context_.window().request_redraw();
}

std::optional<bool> FocusList::wheel(const WindowEvent::Wheel& wheel, double x, double y) {
  if (!state_ || !state_->layout ||
      !state_->layout->contains(static_cast<float>(x), static_cast<float>(y))) {
    return std::nullopt;
  }
  const bool pixels = wheel.unit == WheelUnit::Pixels;
  // A positive dy moves towards the top. With rows 20 pixels high, one notch of 1 is 60 pixels,
  // taking a scroll of 100 to 40; pixel deltas count as they are and are applied without
  // animation.
  const float step =
      pixels ? wheel.dy : kWheelRows * wheel.dy * static_cast<float>(state_->layout->row_height);
  const float next = state_->layout->view.clamp_scroll(state_->scroll - step);
  // At either end the clamped value does not change. The result is then false rather than none,
  // which tells this apart from a wheel outside the list.
  if (next == state_->scroll) return false;
  state_->scroll = next;
  scroll(pixels ? base::Duration{} : base::Duration::from_millis(160));
  return true;
}

// Hit-tests against the layout and rows of the last draw. The order of the checks matters: moves,
// then other actions, presses on nothing, the rename field, and only then the presses that first
// commit a rename.
std::optional<bool> FocusList::pointer(const PointerSample::Pointer& pointer) {
  if (!state_ || !pointer.position) return std::nullopt;
  const auto x = static_cast<float>(pointer.position->x);
  const auto y = static_cast<float>(pointer.position->y);
  // An open list that has not been drawn yet has nothing to hit, but still takes the pointer.
  if (!state_->layout) return true;
  const render::FocusPopoverLayout& layout = *state_->layout;
  const std::optional<render::FocusPopoverItem> item = layout.item_at(x, y, state_->scroll);
  const auto row_of = [&](const render::FocusPopoverItem& hit) -> std::optional<FocusRow> {
    switch (hit.kind) {
      case render::FocusPopoverItem::kRow:
      case render::FocusPopoverItem::kPinColumn:
      case render::FocusPopoverItem::kClose:
        // The row, its pin column and its close mark share the entry index as id, which is checked
        // against the stored rows; a header carries the dock's ordinal instead.
        if (hit.id < state_->entry_rows.size()) return state_->entry_rows[hit.id];
        return std::nullopt;
      case render::FocusPopoverItem::kHeader: return FocusRow{FocusRow::Kind::Dock, hit.id};
      default: return std::nullopt;
    }
  };
  if (pointer.action == PointerAction::Moved) {
    // The selection follows the pointer over the rows.
    if (item && !state_->rename) {
      if (const auto row = row_of(*item); row && *row != state_->selection) {
        state_->select(*row);
        state_->highlight = true;
        context_.redraw(Redraw::layer(kFocusListLayer));
      }
    }
    return true;
  }
  if (pointer.action != PointerAction::Pressed || pointer.button.code != 0) {
    return pointer.action == PointerAction::Released ? std::optional<bool>(true) : std::nullopt;
  }
  if (!item) {
    if (!layout.contains(x, y)) {
      dismiss();
      return true;
    }
    return finish_rename(true);
  }
  // Puts the caret at the nearest column less one, held at zero: column 5 gives 4, while columns 0
  // and 1 both give 0.
  const auto place_caret = [&](base::TextField& field, const render::PixelRect& box) {
    const render::FieldColumn column = render::column_at_x(box, layout.cell_width, x);
    base::text_field_click_at(field, column.nearest > 0 ? column.nearest - 1 : 0);
    context_.redraw(Redraw::layer(kFocusListLayer));
    return true;
  };
  // Handled ahead of finish_rename below, as a press inside the field would otherwise commit the
  // name instead of placing the caret.
  if (item->kind == render::FocusPopoverItem::kRename) {
    if (state_->rename && layout.rename_box) {
      render::PixelRect box = *layout.rename_box;
      // The box is stored in unscrolled list coordinates: y 120 with a scroll of 40 becomes 80.
      // The maximum keeps a box scrolled above the top at 0, since converting a negative float to
      // an unsigned integer is undefined.
      box.y =
          static_cast<std::uint32_t>(std::max(0.0f, static_cast<float>(box.y) - state_->scroll));
      return place_caret(state_->rename->field, box);
    }
    return true;
  }
  finish_rename(true);
  // The call above can act on the list, so its presence is tested again before state_ is used
  // below.
  if (!state_) return true;
  if (item->kind == render::FocusPopoverItem::kFilter) {
    state_->typing = true;
    if (!context_.platform().startup_flags().desktop) peers_.key_bar.set_soft_keyboard(true);
    render::PixelRect box = layout.filter_box;
    box.x += layout.cell_width;
    return place_caret(state_->filter, box);
  }
  const std::optional<FocusRow> row = row_of(*item);
  if (!row) return true;
  // The row is selected before any command runs, because list_command works on the selection and
  // would otherwise act on the previous row.
  state_->select(*row);
  state_->highlight = true;
  context_.redraw(Redraw::layer(kFocusListLayer));
  // Only session rows can be pinned. A press in the pin column of the ShowAll row falls through to
  // ListChoose, like a press elsewhere on it.
  if (item->kind == render::FocusPopoverItem::kPinColumn && row->kind == FocusRow::Kind::Session) {
    peers_.pinned.pin_only(SessionId{row->value});
    return true;
  }
  if (item->kind == render::FocusPopoverItem::kClose)
    return list_command(CommandId::ListCloseTab, false);
  if (row->kind == FocusRow::Kind::Dock) return begin_rename(*row);
  return list_command(CommandId::ListChoose, false);
}

}  // namespace vexa::app
