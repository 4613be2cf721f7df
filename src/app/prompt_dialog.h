// The prompt dialog: the modal message dialog that asks a question or shows a notice, and the
// queue of those that wait their turn. One is shown at a time; a question asked while another is
// open waits behind it, and one whose session or page has gone by its turn is dropped unshown.
// The queue notes when each dialog shows, for dialogs that drop the keys of their first moment.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/prompt_action.h"
#include "base/clock.h"
#include "render/message_dialog.h"
#include "render/session_id.h"

namespace vexa::app {

struct DialogItem {
  std::string label;
  // Carried out when the item is pressed; none only closes the dialog.
  std::optional<PromptAction> action;
  bool primary = false;
  bool danger = false;
  // No access key: reached only by the pointer or by moving the focus to it.
  bool keyless = false;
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
// A notice with one "Close" button.
[[nodiscard]] PromptDialog notice_dialog(std::string title, std::string message);

// Whether the shown dialog takes keys now: its key guard has passed since it showed.
[[nodiscard]] bool dialog_takes_keys(const PromptDialog& dialog, base::Instant now);

// The access keys of the dialog's items: items that only close, and keyless ones, get none.
[[nodiscard]] std::vector<struct AccessKey> dialog_choice_access_keys(const PromptDialog& dialog);

class PromptQueue {
 public:
  // The clock that dates each dialog as it shows.
  explicit PromptQueue(base::Clock clock) : clock_(std::move(clock)) {}

  // Shows the dialog at once, or queues it behind the one shown.
  void add(PromptDialog dialog);
  // Shows the dialog at once, replacing the one shown (which is dropped).
  void replace(PromptDialog dialog);
  // Takes the shown dialog out; the next that `alive` accepts is shown then, the others
  // before it dropped.
  template <class Alive>
  std::optional<PromptDialog> take(Alive alive) {
    std::optional<PromptDialog> taken = std::exchange(shown_, std::nullopt);
    while (!waiting_.empty()) {
      PromptDialog next = std::move(waiting_.front());
      waiting_.pop_front();
      if (alive(next)) {
        show(std::move(next));
        break;
      }
    }
    return taken;
  }
  [[nodiscard]] PromptDialog* shown() { return shown_ ? &*shown_ : nullptr; }
  [[nodiscard]] const PromptDialog* shown() const { return shown_ ? &*shown_ : nullptr; }
  [[nodiscard]] std::size_t waiting() const { return waiting_.size(); }
  // Whether a dialog shown or waiting belongs to the session.
  [[nodiscard]] bool asks_session(render::SessionId session) const;

 private:
  void show(PromptDialog dialog);

  base::Clock clock_;
  std::optional<PromptDialog> shown_;
  std::deque<PromptDialog> waiting_;
};

// Whether a scroll from one offset to another crosses the edge of a fade hint (half a pixel in
// from either end), so that the dialog is drawn again.
[[nodiscard]] bool crosses_hint(float from, float to, float max);

}  // namespace vexa::app
