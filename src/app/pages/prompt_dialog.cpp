/*
 * Builds the prompt dialogs as plain values and answers small questions about them; nothing here
 * shows or draws one. The builders fill in the items, the focus and the dismiss action, and
 * PromptQueue later stamps the show time that dialog_takes_keys reads. Item order matters: the
 * confirming button comes first and the closing one last.
 */
#include "app/pages/prompt_dialog.h"

#include "app/input/access_keys.h"
#include "base/text.h"

namespace vexa::app {

PromptDialog prompt_dialog(std::string title, std::string message, std::string button,
                           PromptAction action) {
  PromptDialog dialog;
  dialog.title = std::move(title);
  dialog.body = std::move(message);
  dialog.items.push_back({std::move(button), std::move(action), true, false});
  dialog.items.push_back({base::text_string(base::TextId::Cancel), std::nullopt, false, false});
  dialog.focused = 0;
  return dialog;
}

// Relies on the order prompt_dialog leaves, and needs two items: with a single one, front and back
// would be the same button.
void make_cautious(PromptDialog& dialog) {
  DialogItem& confirm = dialog.items.front();
  confirm.primary = false;
  confirm.danger = true;
  confirm.reach = ItemReach::Focus;
  dialog.items.back().primary = true;
  dialog.focused = dialog.items.size() - 1;
}

PromptDialog allow_deny_question(std::string title, std::string body, PromptAction allow, PromptAction deny) {
  // About the time it takes to see that a question has opened and to stop typing.
  constexpr base::Duration kFirstMoment = base::Duration::from_millis(500);
  PromptDialog dialog;
  dialog.title = std::move(title);
  dialog.body = std::move(body);
  dialog.items.push_back(
      {base::text_string(base::TextId::Allow), std::move(allow), false, false, ItemReach::Pointer});
  // Copied, not moved, because the same action also becomes the dismiss action below.
  dialog.items.push_back({base::text_string(base::TextId::Deny), deny, true, false});
  dialog.focused = 1;
  dialog.dismiss = std::move(deny);
  dialog.key_guard = kFirstMoment;
  return dialog;
}

PromptDialog notice_dialog(std::string title, std::string message) {
  PromptDialog dialog;
  dialog.title = std::move(title);
  dialog.body = std::move(message);
  dialog.items.push_back({base::text_string(base::TextId::Close), std::nullopt, true, false});
  dialog.focused = 0;
  return dialog;
}

bool dialog_takes_keys(const PromptDialog& dialog, base::Instant now) {
  // A dialog with no show time takes keys. With a 500 ms guard, a key at 499 ms is dropped and one
  // at 500 ms is taken.
  return !dialog.shown_at || now - *dialog.shown_at >= dialog.key_guard;
}

std::vector<AccessKey> dialog_choice_access_keys(const PromptDialog& dialog) {
  std::vector<std::optional<std::string_view>> labels;
  labels.reserve(dialog.items.size());
  for (const DialogItem& item : dialog.items) {
    const bool keyed = item.action && item.reach == ItemReach::Keys;
    // The empty entry keeps the labels in step with the items, so an index means the same in both.
    labels.push_back(keyed ? std::optional<std::string_view>(item.label) : std::nullopt);
  }
  return assign_access_keys(labels);
}

bool crosses_hint(float from, float to, float max) {
  // With max 100, going from 0 to 30 crosses the top edge, 30 to 60 crosses neither, and 60 to 100
  // crosses the bottom one at 99.5.
  return (from > 0.5f) != (to > 0.5f) || (from < max - 0.5f) != (to < max - 0.5f);
}

}  // namespace vexa::app
