// The prompt dialog: the modal message dialog that asks a question or shows a notice, and the
// queue of those that wait their turn. One is shown at a time; a question asked while another is
// open waits behind it, and one whose session or page has gone by its turn is dropped unshown.
// The queue notes when each dialog shows, for dialogs that drop the keys of their first moment.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/input/input_tracker.h"
#include "app/input/ui_key.h"
#include "app/model/app_commands.h"
#include "app/model/app_context.h"
#include "app/model/prompt_action.h"
#include "base/clock.h"
#include "render/message_dialog.h"
#include "render/session_id.h"

namespace vexa::app {

class KeyRouting;
class PageStacks;
class PopupMenu;

// How a dialog's item is reached.
enum class ItemReach : std::uint8_t {
  Keys,     // its access key, the focus or the pointer
  Focus,    // no access key: the pointer, or moving the focus to it
  Pointer,  // the pointer only: no access key, and moving the focus passes it by
};

struct DialogItem {
  std::string label;
  // Carried out when the item is pressed; none only closes the dialog.
  std::optional<PromptAction> action;
  bool primary = false;
  bool danger = false;
  ItemReach reach = ItemReach::Keys;
};

// One scrolled area of the dialog.
struct DialogScroll {
  float offset = 0.0f;
  float overscroll = 0.0f;
  // The position last sent to the area's slot.
  std::optional<float> shown;
};

struct PromptDialog {
  std::string title;
  std::string body;
  // The tabs first (tab_count of them), then the buttons.
  std::vector<DialogItem> items;
  std::size_t tab_count = 0;
  // Carried out when the dialog is dismissed instead of answered.
  std::optional<PromptAction> dismiss;
  std::shared_ptr<const terminal::RgbaImage> image;

  // What the dialog belongs to: it is dropped unshown when that is gone by its turn.
  std::optional<render::SessionId> owner_session;
  std::optional<std::uint64_t> owner_page;

  // Keys typed this soon after the dialog shows are dropped, so that typing meant for what was
  // under it cannot answer it; none for most dialogs.
  base::Duration key_guard{};
  // When it was shown; the queue sets it.
  std::optional<base::Instant> shown_at;

  std::optional<std::size_t> hovered;
  std::optional<std::size_t> focused;
  std::optional<std::size_t> armed;
  // How it was last used: 0 not yet, 1 mouse, 2 touch, 3 keyboard (focus shown only then).
  std::uint8_t input_mode = 0;
  bool close_hovered = false;
  std::optional<std::pair<render::DialogTextPoint, render::DialogTextPoint>> selection;
  std::optional<std::size_t> reveal;

  std::optional<render::MessageDialogLayout> layout;
  DialogScroll body_scroll;
  DialogScroll strip_scroll;
};

// A question with one confirming button and Cancel; the confirming button is focused.
[[nodiscard]] PromptDialog prompt_dialog(std::string title, std::string message,
                                         std::string button, PromptAction action);
// Makes the question's confirming button a deliberate choice: Cancel is the default and focused,
// and the button is chosen only by pointer or by moving the focus to it.
void make_cautious(PromptDialog& dialog);
// A question that may open while the user types into what is under it, so that typing cannot
// allow: Allow is reached only by the pointer (no key letter, and Tab and the arrows pass it by),
// Deny is the default and focused, closing it denies, and the keys of its first moment are
// dropped.
[[nodiscard]] PromptDialog allow_deny_question(std::string title, std::string body, PromptAction allow,
                                               PromptAction deny);
// A notice with one "Close" button.
[[nodiscard]] PromptDialog notice_dialog(std::string title, std::string message);

// Whether the shown dialog takes keys now: its key guard has passed since it showed.
[[nodiscard]] bool dialog_takes_keys(const PromptDialog& dialog, base::Instant now);

// The access keys of the dialog's items: items that only close, and those reached otherwise, get
// none.
[[nodiscard]] std::vector<struct AccessKey> dialog_choice_access_keys(const PromptDialog& dialog);

// The prompts: the dialog shown, those waiting behind it, and the dialog's keys, pointer,
// scrolling and drawing (overlay layer 8). What an answer does reaches across the App: it goes
// up as a command. A dialog shown goes over the open menu, which it closes; a page's question
// belongs to the page shown when it was asked.
class PromptQueue {
 public:
  PromptQueue(AppContext& context, const KeyRouting& keys, PopupMenu& menu, PageStacks& pages,
              AppCommands& commands)
      : context_(context), keys_(keys), menu_(menu), pages_(pages), commands_(commands) {}

  // A question with one confirming button and Cancel. Confirming carries the action out;
  // cancelling drops it. A question asked while another is open waits its turn.
  bool open(std::string title, std::string message, std::string button, PromptAction action,
            bool cautious = false);
  // Shows the dialog, or queues it behind the one shown.
  bool queue(PromptDialog dialog);
  // Shows a dialog at once, closing the menu and any dialog shown.
  void show_now(PromptDialog dialog);
  // Dismisses the shown dialog (its dismiss action runs); false when none was shown.
  bool dismiss();
  // Takes the dialogs that `which` picks away unanswered, shown or waiting: what they ask about
  // has gone. The next waiting dialog shows in place of a shown one.
  void withdraw(const std::function<bool(const PromptDialog&)>& which);
  bool press(std::size_t index);
  void focus(std::size_t index);
  bool key(UiKey key);
  // Pages the body up (-1) or down (1); false when it did not move.
  bool step_scroll(float direction);
  // Moves the body's or the tab strip's slot to its offset, sliding over the duration.
  void scroll(bool strip, base::Duration duration);
  // Draws the strip's fade hints again.
  void redraw_hints();
  // Rebuilds the layer: the dialog laid out in the area in the interface text.
  void draw(float font_px, const render::CellMetrics& cell, const render::PixelRect& area);
  // The pointer over the shown dialog; none when no dialog is shown.
  std::optional<bool> pointer(const PointerSample::Pointer& pointer);

  // The queue itself: shows the dialog at once, or queues it behind the one shown; no redraw.
  void add(PromptDialog dialog);
  [[nodiscard]] PromptDialog* shown() { return shown_ ? &*shown_ : nullptr; }
  [[nodiscard]] const PromptDialog* shown() const { return shown_ ? &*shown_ : nullptr; }
  [[nodiscard]] std::size_t waiting() const { return waiting_.size(); }
  // Whether a dialog shown or waiting belongs to the session.
  [[nodiscard]] bool asks_session(render::SessionId session) const;

 private:
  // What the dialog belongs to is still there.
  bool alive(const PromptDialog& dialog) const;
  void present(PromptDialog dialog);

  AppContext& context_;
  const KeyRouting& keys_;
  PopupMenu& menu_;
  PageStacks& pages_;
  AppCommands& commands_;
  std::optional<PromptDialog> shown_;
  std::deque<PromptDialog> waiting_;
};

// Whether a scroll from one offset to another crosses the edge of a fade hint (half a pixel in
// from either end), so that the dialog is drawn again.
[[nodiscard]] bool crosses_hint(float from, float to, float max);

}  // namespace vexa::app
