// The details of one transfer, line by line as its state and kind call for.
#include "app/ssh/transfer_details.h"

#include <algorithm>

#include "app/model/transfer_texts.h"
#include "app/ssh/transfer_presentation.h"
#include "base/text.h"
#include "ssh_client/remote_files_error.h"
#include "transport/remote_files_text.h"

namespace vexa::app {

namespace {

using base::TextId;
namespace status = transport::transfer_status;

// A remote folder as people read it: a slash-form drive path in its drive form.
std::string shown_folder(const TransferView& view, std::size_t index) {
  // A missing folder gives an empty string, which push_labeled_line drops, so the line disappears
  // instead of standing there without a value.
  return index < view.folders.size() ? ssh_client::slash_path_to_windows(view.folders[index], false) : std::string();
}

void push_path_lines(std::vector<std::string>& lines, const TransferView& view) {
  // Sent paths take precedence over the category: when there are any, they are joined by two
  // spaces on one line and no From, To or In line is written.
  if (!view.sent_paths.empty()) {
    std::string joined;
    for (const std::string& path : view.sent_paths) {
      if (!joined.empty()) joined += "  ";
      joined += path;
    }
    push_labeled_line(lines, TextId::DetailPath, std::move(joined));
    return;
  }
  // Category 0 names only a target folder, 1 goes from a remote folder to the labelled
  // destination, and 2 goes between two remote folders, the first being the source. Any other
  // value gets a single In line.
  switch (view.category) {
    case 0: push_labeled_line(lines, TextId::DetailTo, shown_folder(view, 0)); break;
    case 1:
      push_labeled_line(lines, TextId::DetailFrom, shown_folder(view, 0));
      push_labeled_line(lines, TextId::DetailTo, view.destination_label.value_or(std::string()));
      break;
    case 2:
      push_labeled_line(lines, TextId::DetailFrom, shown_folder(view, 0));
      push_labeled_line(lines, TextId::DetailTo, shown_folder(view, 1));
      break;
    default: push_labeled_line(lines, TextId::DetailIn, shown_folder(view, 0)); break;
  }
}

// "{size} · {age}", or what of it is known.
std::string file_facts_text(const transport::FileFacts& facts, base::WallTime now) {
  std::optional<std::string> size;
  if (facts.size) size = transport::format_byte_size(*facts.size);
  std::optional<std::string> age;
  if (facts.modified) {
    const auto millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(facts.modified->time_since_epoch());
    age = relative_age_text(millis.count(), now);
  }
  if (size && age)
    return base::text_format(TextId::ConflictFileFacts, {{"size", *size}, {"age", *age}});
  // Reached with at most one fact known: that one is returned alone, or an empty string when there
  // is none, which drops the whole line.
  return size.value_or(age.value_or(std::string()));
}

// `finished_at` must be set, as it is dereferenced without a check; transfer_details tests it
// before calling.
std::string took_text(const TransferView& view, bool done) {
  const base::Duration elapsed = *view.finished_at - view.queued_at;  // zero when earlier
  std::string took = transfer_progress_text(elapsed);
  // The rate is added only for a finished transfer, and only when one can be given; a failed one
  // shows just its time.
  if (done) {
    if (auto rate = transfer_rate_text(view.bytes_done, elapsed)) {
      took += " · ";
      took += *rate;
    }
  }
  return took;
}

// The path a finished transfer offers to copy, when there is one.
std::optional<std::string> path_to_copy(const TransferView& view) {
  // Several sent paths offer nothing here unless the next rule applies, since there is no single
  // path to copy.
  if (view.sent_paths.size() == 1) return view.sent_paths.front();
  // Limited to one item because `current_name` holds a single name, which could not stand for a
  // transfer of several.
  if (view.category == 0 && view.total_items == 1 && !view.folders.empty()) {
    return ssh_client::slash_path_to_windows(ssh_client::join_remote_path(view.folders.front(), view.current_name),
                                             false);
  }
  return std::nullopt;
}

TransferDetailsButton command(TextId label, const TransferView& view, std::uint8_t code) {
  return {base::text_string(label), TransferDetailsButton::Command{view.id, code}};
}

// Running offers Cancel, Asking offers its answers and Done offers nothing. Every other state
// falls through to Retry, so a newly added state gets Retry unless it is handled before that.
std::vector<TransferDetailsButton> state_buttons(const TransferView& view) {
  if (std::holds_alternative<status::Running>(view.status)) {
    return {command(TextId::Cancel, view, transfer_command::kCancelRunning)};
  }
  if (std::holds_alternative<status::Asking>(view.status)) {
    std::vector<TransferDetailsButton> answers;
    // The blank PageAction is enough because only the label and `arg` of each entry are used;
    // `arg` becomes the command code.
    for (MenuEntry& entry : transfer_answer_entries(view, PageAction{})) {
      answers.push_back({std::move(entry.label), TransferDetailsButton::Command{view.id, entry.action.arg}});
    }
    return answers;
  }
  if (std::holds_alternative<status::Done>(view.status)) return {};
  return {command(TextId::Retry, view, transfer_command::kRetry)};
}

}  // namespace

// Callers rely on empty values being skipped and so pass optional texts without checking them. A
// tab separates label from value, and one line is one entry.
void push_labeled_line(std::vector<std::string>& lines, base::TextId label, std::string value) {
  if (value.empty()) return;
  std::string line(base::text(label));
  line += '\t';
  line += value;
  lines.push_back(std::move(line));
}

// The order of the pushes is the order on screen. `done` is worked out once and decides the size
// text, the rate and the copy button.
TransferDetails transfer_details(const TransferView& view, base::WallTime now) {
  const bool done = std::holds_alternative<status::Done>(view.status);
  std::vector<std::string> lines;
  push_labeled_line(lines, TextId::DetailStatus, transfer_state_text(view));
  push_labeled_line(lines, TextId::DetailServer, view.server_label);
  push_path_lines(lines, view);
  // The two files are compared only while the question is open; conflict data still in the view
  // after that is not shown.
  if (view.conflict && std::holds_alternative<status::Asking>(view.status)) {
    push_labeled_line(lines, TextId::ConflictExisting,
                      file_facts_text(view.conflict->existing, now));
    push_labeled_line(lines, TextId::ConflictIncoming,
                      file_facts_text(view.conflict->incoming, now));
  }
  if (view.total_bytes) {
    // A finished transfer shows the total alone, while an unfinished one shows the bytes done
    // along with the total.
    push_labeled_line(lines, TextId::DetailSize,
                      done ? transport::format_byte_size(*view.total_bytes)
                           : transfer_amount_text(view.bytes_done, view.total_bytes));
  }
  // A single item normally needs no count, but one that was skipped does: with 1 item and 1
  // skipped the line appears.
  if (view.total_items > 1 || view.skipped_items != 0) {
    push_labeled_line(lines, TextId::DetailItems, transfer_items_text(view));
  }
  if (view.queued_local_time.valid) {
    push_labeled_line(lines, TextId::DetailStarted, base::format_timestamp(view.queued_local_time));
  }
  if (view.finished_at) push_labeled_line(lines, TextId::DetailTook, took_text(view, done));
  if (const auto* failed = std::get_if<status::Failed>(&view.status)) {
    push_labeled_line(lines, TextId::DetailError, failed->text);
  }

  TransferDetails details;
  details.title = transfer_heading(view);
  for (std::string& line : lines) {
    // The break is added only between lines, so the body neither starts nor ends with one.
    if (!details.body.empty()) details.body += '\n';
    details.body += line;
  }
  // Offered only when done, as before that the path may not hold the whole file. A finished
  // transfer has no state buttons, so this is then its only one.
  if (done) {
    if (auto path = path_to_copy(view)) {
      details.buttons.push_back(
          {base::text_string(TextId::CopyPath), TransferDetailsButton::CopyPath{std::move(*path)}});
    }
  }
  for (TransferDetailsButton& button : state_buttons(view)) details.buttons.push_back(std::move(button));
  return details;
}

}  // namespace vexa::app
