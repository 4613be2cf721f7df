// How a transfer reads: its kind word, its title, its state with a percentage while it runs,
// and the answers a waiting transfer offers.
#pragma once

#include <string>
#include <vector>

#include "app/model/page.h"
#include "app/model/transfer_queue.h"
#include "session/session_notice.h"

namespace vexa::app {

// "Upload", "Download", "Move", "Delete".
[[nodiscard]] std::string transfer_kind_word(const TransferView& view);
// "Upload · report.txt +2 more".
[[nodiscard]] std::string transfer_heading(const TransferView& view);
// "{completed}/{total} items", then " · {count} skipped" when any were skipped.
[[nodiscard]] std::string transfer_items_text(const TransferView& view);
// "Running · 40%", "Action needed", "Done", "Failed", "Canceled".
[[nodiscard]] std::string transfer_state_text(const TransferView& view);
// The answers to a waiting transfer's question: Replace, Skip, Cancel for one item, with Replace
// All and Skip All for several; each carries its answer code as the action's arg.
[[nodiscard]] std::vector<MenuEntry> transfer_answer_entries(const TransferView& view, PageAction base);

// The status card of a session for the upload of a picture handed to it: "Uploading {name}"
// with its progress, "Uploaded {name}" with the path, the failure with its reason, or the cancel.
[[nodiscard]] session::SessionNotice hand_off_card_notice(const TransferView& view,
                                                          std::string_view name);

// A transfer's progress or result: "Getting ready", "3/5 items · 1 skipped", the byte amount,
// "{name} is already there", the failure's text, "Done" or "Canceled".
[[nodiscard]] std::string transfer_status_text(const TransferView& view);

}  // namespace vexa::app
