// What the details dialog of one transfer shows: its title, label-and-value lines and the
// buttons its state offers.
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "app/model/transfer_queue.h"
#include "base/clock.h"
#include "base/text_ids.h"

namespace vexa::app {

// Answer codes of the dialog's buttons: the conflict answers 0 to 4, then these.
namespace transfer_command {
inline constexpr std::uint8_t kCancelRunning = 5;
inline constexpr std::uint8_t kRetry = 6;
inline constexpr std::uint8_t kClearFinished = 7;
}  // namespace transfer_command

struct TransferDetailsButton {
  struct CopyPath {
    std::string path;
  };
  struct Command {
    std::uint64_t entry_id = 0;
    std::uint8_t code = 0;
  };
  std::string label;
  std::variant<CopyPath, Command> action;
};

struct TransferDetails {
  std::string title;
  std::string body;  // lines of label, TAB, value, joined by "\n"
  std::vector<TransferDetailsButton> buttons;
};

// Adds "{label}\t{value}" unless the value is empty.
void push_labeled_line(std::vector<std::string>& lines, base::TextId label, std::string value);

// `now` dates the files of a waiting question.
[[nodiscard]] TransferDetails transfer_details(const TransferView& view, base::WallTime now);

}  // namespace vexa::app
