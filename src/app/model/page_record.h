// PageRecord: one open page with the interaction state the App keeps for it (focus, scroll, the
// last drawn layout and the overlay slots that show it). Owned by the page stack it is on.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "app/model/page.h"
#include "app/model/text_document.h"
#include "base/clock.h"
#include "render/page_layout.h"

namespace vexa::app {

// How the focus is shown.
enum class FocusMode : std::uint8_t {
  None,       // not at all
  Pointer,    // after a pointer press
  Navigated,  // after keyboard navigation or a focus request
  Keyboard,   // focus rings, the focused field shown too
};

// What an open menu of the page belongs to.
enum class MenuOrigin : std::uint8_t { None = 255, Subtitle = 1, FieldChoices = 2, Banner = 7 };
// The element a menu or the focus is anchored to.
enum class AnchorKind : std::uint8_t {
  None = 255,
  FooterButton = 0,
  Subtitle = 1,
  Field = 2,
  RowMenu = 5,
  Banner = 7,
};

// A selection in the page's selectable text or document (columns exclusive at the far end).
struct PageTextSelection {
  render::PageTextPoint start;
  render::PageTextPoint end;
  friend bool operator==(const PageTextSelection&, const PageTextSelection&) = default;
};

struct PageRecord {
  // A new record around the page, with row 0 selected when the page has rows and field 0
  // focused when it has fields; keyboard mode when the keyboard is in use.
  PageRecord(std::unique_ptr<Page> page, bool keyboard);
  PageRecord(PageRecord&&) noexcept = default;
  PageRecord& operator=(PageRecord&&) noexcept = default;

  // Unique for the run of the program: what prompts and pastes tie themselves to.
  std::uint64_t serial = 0;
  std::unique_ptr<Page> page;

  std::optional<std::size_t> focused_row;
  // The focused row and the name of what it showed when the rows were last counted: a reload
  // that moves that item keeps the focus on it.
  std::optional<std::pair<std::size_t, std::string>> counted_focus;
  std::optional<std::size_t> focused_field;
  std::optional<std::size_t> focused_button;
  // The row the last touch tap selected: a second tap on it opens its menu.
  std::optional<std::size_t> pending_tap;
  // The field whose text is being edited (its caret shown).
  std::optional<std::size_t> edit_state;
  FocusMode row_focus_mode = FocusMode::None;
  // The field the last pointer press was on: its focus is where the user looks, so the first
  // arrow key steps it rather than only showing the focus.
  std::optional<std::size_t> pressed_field;
  // Scroll the focused row into view at the next draw.
  bool reveal_pending = false;
  // What was typed to find a row, and when its last character came.
  std::string typed;
  base::Instant typed_at;
  // The keyboard focus target inside the page: 2 a row's inline menu, 3 a footer button being
  // pressed, 4 the tab strip, 5 the header button, 6 to 8 a form field's parts.
  std::uint8_t focus_kind = 0;
  std::uint8_t focus_choice = 0;
  std::size_t focus_index = 0;
  std::size_t menu_entry = 0;
  bool tab_focus = false;
  std::size_t selected_section = 0;
  std::optional<std::size_t> tab_reveal;

  std::optional<PageTextSelection> text_selection;
  bool selection_active = false;
  // The selectable text and the columns it was laid out for.
  std::optional<std::pair<std::string, std::uint16_t>> text_key;
  std::optional<TextDocumentLayout> text_cache;
  // The window of rows (a list's items, a document's lines) handed to the drawing: where it
  // starts, how many it holds, and how many rows there were at the last draw.
  std::uint64_t text_window_start = 0;
  std::uint64_t text_window_size = 256;
  std::uint64_t window_total = 0;

  MenuOrigin menu_origin = MenuOrigin::None;
  std::size_t picker_field = 0;
  AnchorKind anchor = AnchorKind::None;
  std::uint64_t anchor_id = 0;

  // The last drawn layout and the slots that show it.
  std::optional<render::PageLayout> layout;
  std::array<render::OverlaySlotId, 7> overlay_slots{};
  float scroll = 0.0f;
  float overscroll = 0.0f;
  std::optional<float> applied_scroll;
  float tab_scroll = 0.0f;
  float tab_velocity = 0.0f;
  std::optional<float> applied_tab_scroll;

  // 0 none, 1 pulled, 2 pulled far enough to refresh.
  std::uint8_t pull_state = 0;
  // 2 no entry transition pending; 1 the page slides in from the left when uncovered.
  std::uint8_t entry_direction = 2;
  std::uint8_t underline_style = 255;
  // The next page input is consumed without effect (after a gesture).
  bool swallow_input = false;
  // The page's open action ran (for pages first shown in a session's pane).
  bool first_drawn = false;
};

// Keeps the focused row inside the rows: on the item it showed when the rows were last counted,
// wherever a reload moved it; when that item went, the same place, at most the last; none when
// there are no rows. Rows that come to a page where nothing has the focus focus the first.
void page_row_count(PageRecord& record);
// Moves the focus to the row the page asks for, when it asks for one that is shown.
void take_page_row_focus(PageRecord& record);

}  // namespace vexa::app
