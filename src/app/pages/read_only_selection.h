// ReadOnlySelection: the selection in read-only text (the open dialog's body, the current
// page's text and the status card being selected in). A press on the text starts a drag, moves
// extend it (scrolling the text while the pointer is held above or below it), the release keeps
// it when it is not empty; a long press selects the word under the finger, and a finger drags
// either end by its handle. Each selection lives with its dialog, page or card; this owns only
// the drag under way.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "app/model/app_clipboard.h"
#include "app/model/app_context.h"
#include "app/model/page_record.h"
#include "app/pages/menu_model.h"
#include "app/pages/page_stacks.h"
#include "app/pages/popup_menu.h"
#include "app/pages/prompt_dialog.h"
#include "app/pages/status_cards.h"
#include "app/terminal_view/text_selection.h"

namespace vexa::app {

class ReadOnlySelection {
 public:
  static constexpr base::Duration kAutoscrollStep = base::Duration::from_millis(60);

  // The selection works over the current page (`pages`) and the status cards; its menu opens in
  // `menu`; copied text goes to the clipboard, none in tests that have no clipboard.
  ReadOnlySelection(AppContext& context, PromptQueue& prompts, StatusCards& cards,
                    PageStacks& pages, PopupMenu& menu, AppClipboard* clipboard)
      : context_(context),
        prompts_(prompts),
        cards_(cards),
        pages_(pages),
        menu_(menu),
        clipboard_(clipboard) {}

  TextTarget target() const;
  const std::vector<std::string>* lines(TextTarget target) const;
  // The text position under a point, clamped to the text; with inside_only none off the text.
  std::optional<TextPoint> point_at(TextTarget target, float x, float y, bool inside_only) const;
  std::optional<TextRange> selection_of(TextTarget target) const;
  bool store(TextTarget target, std::optional<TextRange> range);

  bool begin(double x, double y);
  bool extend(double x, double y);
  // Ends the drag; a selection left empty (a click) goes. True when that changed the text.
  bool finish();
  bool dragging() const { return drag_.has_value(); }
  bool dragging_handle() const { return drag_ && drag_->handle_grab; }
  bool tick(base::Instant now);
  std::optional<base::Instant> deadline() const;
  // The word under a finger held still; false when there is none.
  bool long_press(double x, double y);
  // A finger on a handle of the selection shown with handles: that end follows the finger (the
  // other stays) until it lifts; false when no handle is in reach.
  bool grab_handle(double x, double y);

  // Focuses the card's pane and makes its text the one selected in (another card's selection
  // goes); true when either changed.
  bool bind_status_card(SessionId id);
  // A press on a status card's text: focuses its pane and starts a selection there.
  bool press_status_card(SessionId id, double x, double y);

  std::optional<std::string> selected_text() const;
  bool point_in_selection(float x, float y) const;
  // The same for the status card being selected in, only within its panel.
  bool point_in_card_selection(float x, float y) const;
  // Where a text position is drawn: x, the top of its row and the row's height.
  std::optional<std::array<float, 3>> position_rect(TextTarget target, TextPoint at) const;
  // From a knob above the selection's first row to a knob below its last, at x (the end's x
  // when none); none without a selection shown.
  std::optional<render::PixelRect> bounds(std::optional<float> x) const;

  // The selection's menu (Copy, Select All, Clear Selection): at the selection when the point
  // lies on it, else at the point; nothing off the text.
  bool open_menu(render::PixelRect anchor);
  bool open_menu_at(double x, double y);
  bool run_menu(SelectionMenuCommand command);
  bool select_all();
  bool copy();
  bool clear();

 private:
  std::optional<TextPoint> status_card_point(float x, float y, bool inside_only) const;
  bool drag_current() const;
  // The text area's top, height and line height.
  std::optional<std::array<float, 3>> area_band(TextTarget target) const;

  AppContext& context_;
  PromptQueue& prompts_;
  StatusCards& cards_;
  PageStacks& pages_;
  PopupMenu& menu_;
  AppClipboard* clipboard_;
  std::optional<TextSelectionDrag> drag_;
};

}  // namespace vexa::app
