// The focus list: the popover that jumps between sessions (one row per session, grouped by
// dock) or, as the palette, runs commands (launcher entries, the commands that apply now,
// settings pages and Exit). Its state while open, the rows the keyboard walks, and the
// selection moves over them; the App opens, fills, draws and acts on it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "app/launcher.h"
#include "app/session_attention.h"
#include "app/session_preview.h"
#include "app/shortcut_registry.h"
#include "base/text_field.h"
#include "render/focus_popover.h"

namespace vexa::app {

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
using CommandAction = std::variant<LaunchRequest, CommandId, ExitCommand>;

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

struct FocusList {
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

// The entries whose title holds every word of the query, without dock names while filtering.
[[nodiscard]] std::vector<FocusEntry> filter_focus_entries(std::vector<FocusEntry> entries,
                                                           std::string_view query);

}  // namespace vexa::app
