// The focus list: the popover that jumps between sessions (one row per session, grouped by
// dock) or, as the palette, runs commands (launcher entries, the commands that apply now,
// settings pages and Exit). FocusList owns it: whether it is open, its state while open, the
// rows the keyboard walks, the selection moves over them, its keys, drawing and pointer. It takes
// the peers it acts on; what reaches the App as a whole (a command, a launch, quitting) goes up
// as an AppCommand.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "app/input/input_tracker.h"
#include "app/input/shortcut_match.h"
#include "app/model/app_commands.h"
#include "app/model/app_context.h"
#include "app/model/dock_path.h"
#include "app/model/dock_tree.h"
#include "app/model/key_event.h"
#include "app/model/launcher.h"
#include "app/model/session_attention.h"
#include "app/model/shortcut_registry.h"
#include "app/pages/session_preview.h"
#include "base/text_field.h"
#include "render/focus_popover.h"
#include "render/overlay_layer.h"
#include "render/tab_bar_layout.h"

namespace vexa::app {

class AppClipboard;
class BrowserPanes;
class ChromeTooltips;
class ClosePrompts;
struct FontSizes;
class KeyRouting;
class Launches;
class PageStacks;
class PinnedView;
class PopupMenu;
class PromptQueue;
class SessionCommands;
class ShortcutBindings;
class TouchKeyBar;

// The overlay layer the list (and a tab's rename field) is drawn in.
inline constexpr render::OverlayLayer kFocusListLayer = render::OverlayLayer::Panels;

enum class FocusListMode : std::uint8_t { Sessions = 0, Commands = 1 };

// A row of the list: a session by identity, a dock header by dock ordinal, the row that leaves
// the pinned-only view, or a command by its index among the command entries.
struct FocusRow {
  enum class Kind : std::uint8_t { Session = 0, Dock = 1, ShowAll = 2, Command = 3 };
  Kind kind = Kind::Session;
  std::uint64_t value = 0;
  friend bool operator==(const FocusRow&, const FocusRow&) = default;
};

enum class CommandSection : std::uint8_t {
  Launchers = 0,
  Sessions = 1,
  View = 2,
  Browser = 3,
  Settings = 4,
  App = 5,
};

struct ExitCommand {
  friend bool operator==(const ExitCommand&, const ExitCommand&) = default;
};
// The details page of the session.
struct SessionInfoCommand {
  SessionId session;
  friend bool operator==(const SessionInfoCommand&, const SessionInfoCommand&) = default;
};
using CommandAction = std::variant<LaunchRequest, CommandId, ExitCommand, SessionInfoCommand>;

struct CommandEntry {
  std::string title;
  std::optional<std::string> detail;  // the key text of the command
  CommandAction action;
  CommandSection section = CommandSection::Launchers;
};

struct FocusRename {
  base::TextField field;
  FocusRow target;  // a session or a dock
};

// The preview beside the list: one session's, kept while that session stays selected and read
// again only after its program printed (at most every 250 ms), so that a keystroke in the filter
// rebuilds nothing; its card is made again only when the preview or its room changed.
struct FocusListPreview {
  SessionId session;
  SessionPreview preview;
  base::Instant taken_at;
  std::optional<base::Instant> refresh_at;
  std::optional<render::PixelRect> room;
  std::optional<render::OverlayContent> card;
  std::uint16_t card_column = 0;   // the first column the card shows
  std::uint32_t card_columns = 0;  // how many it shows
  bool uploaded = false;  // the card is in its slot
};

// The peers the list reads and calls, built before it.
struct FocusListPeers {
  // The modifiers held and whether the keyboard is in use; the list's keys, and whether a
  // palette command (or a chord passed on) applies now.
  const KeyRouting& keys;
  const ShortcutBindings& shortcuts;
  const CommandAvailability& availability;
  // Copied text goes here, pasted text comes from here; none when the platform has none.
  AppClipboard* clipboard;
  // A phone's soft keyboard, up while the user types into the list.
  TouchKeyBar& key_bar;
  // The list replaces an open menu and the hover popover.
  PopupMenu& menu;
  ChromeTooltips& tooltips;
  // The pinned-only view the list shows, pins into and leaves.
  PinnedView& pinned;
  // Renaming a session and its details page; the sessions a question waits on; closing a tab,
  // asking first, and the forwards the palette's launchers count.
  SessionCommands& sessions;
  const PromptQueue& prompts;
  ClosePrompts& close_prompts;
  // The preview beside the list: a session's page or its browser pane's picture.
  BrowserPanes& browser;
  const PageStacks& pages;
  // The palette's launchers: the pages that have an opener.
  const Launches& launches;
  // The interface text, and the tab strips as last drawn: the list hangs from the focused one.
  const FontSizes& fonts;
  // The tab strips as last drawn (DockChrome::layouts).
  const std::vector<std::pair<DockPath, render::TabBarLayout>>& strips;
};

// Asks the clipboard (none when the platform has none) for a list field's text: it arrives as
// AppEvent::PasteText into the focus list, for the active session, which the tab rename's field
// takes while the list is closed.
void request_list_field_paste(AppContext& context, AppClipboard* clipboard);

class FocusList {
 public:
  // The open list's state.
  struct State {
    FocusListMode mode = FocusListMode::Sessions;
    base::TextField filter;
    std::optional<FocusRename> rename;
    FocusRow selection;
    // The first column of the selected session's preview shown; back to 0 on another row.
    std::uint16_t preview_column = 0;
    // The selection is drawn highlighted once the keyboard moved it or the filter changed; until
    // then the first Enter only shows it.
    bool highlight = false;
    // The user types into the filter: from the start on the desktop, after a tap on it on a
    // phone, whose soft keyboard then stays up (it is shown for a rename too).
    bool typing = false;
    float scroll = 0.0f;
    std::optional<float> shown_offset;
    // The selection and its line when it was last scrolled into view: a redraw brings it back
    // only when either changed, so a list the wheel scrolled stays where it was.
    std::optional<std::pair<FocusRow, std::uint64_t>> revealed;
    std::optional<render::FocusPopoverLayout> layout;
    // The row each drawn entry stands for.
    std::vector<FocusRow> entry_rows;
    std::optional<FocusListPreview> preview;
    // When an age shown on a row next reads differently; none while no row shows one.
    std::optional<base::Instant> ages_change_at;

    void select(const FocusRow& row) {
      if (row != selection) preview_column = 0;
      selection = row;
    }
  };

  FocusList(AppContext& context, AppCommands& commands, FocusListPeers peers)
      : context_(context), commands_(commands), peers_(peers) {}

  const std::optional<State>& state() const { return state_; }
  bool is_open() const { return state_.has_value(); }

  // Sessions to jump to, or (Commands) the palette. Opening replaces a list that is open; every
  // way of closing goes through dismiss. The session list's toggle opens nothing with fewer
  // than two sessions outside the pinned-only view; the palette's toggle switches an open
  // session list over.
  bool open(FocusListMode mode);
  bool toggle_sessions();
  bool toggle_palette();
  bool dismiss();
  // When the open list next needs the clock: a fresh read of its preview, or an age that changes.
  std::optional<base::Instant> deadline() const;
  // Reads the previewed screen again when its program printed since; redraws the list when an
  // age on it changed.
  void tick(base::Instant now);
  // The rows the keyboard walks, in display order.
  std::vector<FocusRow> keyboard_rows() const;
  // Selects the row and scrolls it into view.
  bool select_row(FocusRow row);
  bool move_selection(std::int64_t delta);
  // A key while the list is open (it takes every key); typed and pasted text for its field.
  bool key(const KeyEvent& event);
  bool text_input(const std::string& text);
  void paste(const std::string& line);
  // Asks the clipboard for text for the list's field (or a tab's rename field); it arrives as
  // AppEvent::PasteText.
  void request_paste();
  // The list's own commands (choose, pin, rename, close tab, close) on the selection.
  bool list_command(CommandId command, bool shift);
  // The palette's entries in section order, filtered by the query while the list is open.
  std::vector<CommandEntry> command_entries() const;
  bool run_command_entry(std::size_t index);
  // Renaming a session or a dock in the list: the field starts with the current name (its
  // first 128 characters) selected; committing an empty name restores the session's original
  // title, or removes the dock's name.
  bool begin_rename(FocusRow target);
  bool finish_rename(bool commit);
  // The pointer over the open list: presses on rows, fields and headers, outside closes it.
  std::optional<bool> pointer(const PointerSample::Pointer& pointer);
  // The wheel over the open list scrolls its rows; none elsewhere.
  std::optional<bool> wheel(const WindowEvent::Wheel& wheel, double x, double y);
  // The session printed: its preview beside the list is read again, at most every 250 ms.
  void note_preview_output(SessionId session, base::Instant now);
  // A browser pane's picture came.
  void take_browser_preview(std::uint64_t pane);
  // The list's layer: the popover and the preview card, or nothing while closed.
  void draw();

 private:
  std::string command_title(CommandId command) const;
  // The keys of a command as the list's hints and the palette show them.
  std::optional<std::string> shortcut_label(CommandId command) const;
  // What the popover hangs from: the focused dock's tab strip.
  render::PixelRect anchor() const;
  SessionPreview preview_of(const Session& session) const;
  // The focused dock's active session; none in an empty dock.
  const Session* active_session() const;
  // The session rows the list shows: every session, filtered by the query.
  std::vector<FocusEntry> shown_entries() const;
  void after_filter_change();
  // ArrowLeft or ArrowRight over the list: the preview shows other columns of a wide screen.
  void step_preview_column(bool right);
  void refresh_preview(base::Instant now);
  // The selected session's preview in a card beside the list; none without room or a preview.
  const std::optional<render::OverlayContent>& preview_card(const render::PixelRect& beside);
  // Fills `entry_rows` with the row each model entry stands for, and `ages_change_at` with when
  // an age the rows show next changes.
  render::FocusPopoverModel popover_model(std::vector<FocusRow>& entry_rows,
                                          std::optional<base::Instant>& ages_change_at) const;
  std::string key_hints(std::initializer_list<std::pair<CommandId, base::TextId>> hints) const;
  void scroll(base::Duration duration);

  AppContext& context_;
  AppCommands& commands_;
  FocusListPeers peers_;
  std::optional<State> state_;
};

// The rows in display order: the pinned-only row while that view is on, then each session
// (its dock's header row before a dock's first session); in the palette one row per entry.
[[nodiscard]] std::vector<FocusRow> session_rows(const std::vector<FocusEntry>& entries,
                                                 bool pinned_view);
[[nodiscard]] std::vector<FocusRow> command_rows(std::size_t count);

// Where a move of `delta` rows from the selection lands: one step wraps around, a longer one
// stops at the ends; from a selection not among the rows, the last row for a move back, else
// the first. None without rows.
[[nodiscard]] std::optional<FocusRow> moved_selection(const std::vector<FocusRow>& rows,
                                                      const FocusRow& selection,
                                                      std::int64_t delta);

// A name without the blanks around it.
[[nodiscard]] std::string trimmed_name(std::string_view text);

// The entries whose title holds every word of the query, without dock names while filtering.
[[nodiscard]] std::vector<FocusEntry> filter_focus_entries(std::vector<FocusEntry> entries,
                                                           std::string_view query);

}  // namespace vexa::app
