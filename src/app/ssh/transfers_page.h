// The Transfers page: every job of the transfer queue (or one job's rows), newest first, with
// the answers, Cancel or Retry each offers in its menu and "Clear Finished" once one has ended.
// The page keeps a copy of the queue's views; the App hands it each new copy as a page event.
// Its actions go to the queue, which outlives every page.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/model/page.h"
#include "app/model/transfer_queue.h"

namespace vexa::app {

class AppCore;

// The action family of transfer rows and their page.
inline constexpr std::uint8_t kTransferFamily = 11;
namespace transfer_action {
inline constexpr std::uint8_t kAnswer = 0;  // the conflict answer in arg
inline constexpr std::uint8_t kCancel = 5;
inline constexpr std::uint8_t kRetry = 6;
inline constexpr std::uint8_t kClearFinished = 7;
inline constexpr std::uint8_t kOpenRow = 8;  // activating a row: its menu
}  // namespace transfer_action

// The row's menu: the answers while it waits, Cancel while it runs, Retry once it failed or was
// canceled, nothing once done.
[[nodiscard]] std::vector<MenuEntry> transfer_row_menu(const TransferView& view);

class TransfersPage final : public Page {
 public:
  // `only`: the job whose rows are listed; none lists every job.
  explicit TransfersPage(TransferQueue& queue, std::optional<std::uint64_t> only = std::nullopt);

  [[nodiscard]] std::string title() const override;
  [[nodiscard]] bool file_list_style() const override { return true; }
  [[nodiscard]] std::vector<ListItem> list_items() const override;
  [[nodiscard]] std::string empty_message() const override;
  [[nodiscard]] std::vector<FooterButton> buttons() const override;
  [[nodiscard]] PageAction item_action(std::size_t row) const override;
  [[nodiscard]] std::vector<MenuEntry> item_menu(std::size_t row) const override;
  [[nodiscard]] AppAction handle_action(const PageAction& action, std::optional<std::size_t> row) override;
  [[nodiscard]] AppAction on_task_result(std::optional<PageEvent>& event) override;

  [[nodiscard]] const std::vector<TransferView>& rows() const { return rows_; }

 private:
  void set_rows(const std::vector<TransferView>& views);

  TransferQueue& queue_;
  std::optional<std::uint64_t> only_;
  std::vector<TransferView> rows_;
  // The shown rows, rebuilt only for the views that changed.
  std::vector<ListItem> items_;
};

// Lets the launcher and the folder pages open the page on the queue's current views.
void register_transfers_page(AppCore& app);

}  // namespace vexa::app
