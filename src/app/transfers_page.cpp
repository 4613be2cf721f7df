#include "app/ssh/transfers_page.h"

#include <algorithm>

#include "app/app_core.h"
#include "app/model/app_action.h"
#include "app/ssh/transfer_presentation.h"
#include "base/text.h"

namespace vexa::app {

using base::TextId;
namespace status = transport::transfer_status;

namespace {

PageAction transfer_page_action(std::uint8_t code, std::uint64_t job = 0) {
  PageAction action{kTransferFamily, code};
  action.value = job;
  return action;
}

ListItem row_item(const TransferView& view) {
  return ListItem{transfer_heading(view), transfer_status_text(view), std::nullopt, 0, 0, {},
                  std::to_string(view.id)};
}

}  // namespace

std::vector<MenuEntry> transfer_row_menu(const TransferView& view) {
  if (std::holds_alternative<status::Asking>(view.status)) {
    return transfer_answer_entries(view, transfer_page_action(transfer_action::kAnswer));
  }
  if (std::holds_alternative<status::Running>(view.status)) {
    return {{base::text_string(TextId::Cancel),
             transfer_page_action(transfer_action::kCancel, view.id), 0}};
  }
  if (std::holds_alternative<status::Done>(view.status)) return {};
  return {{base::text_string(TextId::Retry), transfer_page_action(transfer_action::kRetry, view.id),
           0}};
}

TransfersPage::TransfersPage(TransferQueue& queue, std::optional<std::uint64_t> only) : queue_(queue), only_(only) {
  set_rows(queue_.snapshot());
}

void TransfersPage::set_rows(const std::vector<TransferView>& views) {
  std::vector<TransferView> rows;
  std::vector<ListItem> items;
  rows.reserve(views.size());
  items.reserve(views.size());
  // Views come newest first and keep their order, so an unchanged row is found by walking on.
  std::size_t old = 0;
  for (const TransferView& view : views) {
    if (only_ && view.id != *only_) continue;
    while (old < rows_.size() && rows_[old].id != view.id && rows_[old].queued_at >= view.queued_at) ++old;
    const bool same = old < rows_.size() && rows_[old] == view;
    items.push_back(same ? std::move(items_[old]) : row_item(view));
    rows.push_back(view);
  }
  rows_ = std::move(rows);
  items_ = std::move(items);
}

std::string TransfersPage::title() const { return base::text_string(TextId::Transfers); }

std::vector<ListItem> TransfersPage::list_items() const { return items_; }

std::string TransfersPage::empty_message() const {
  return base::text_string(TextId::NothingRunning);
}

std::vector<FooterButton> TransfersPage::buttons() const {
  const bool any_finished =
      std::any_of(rows_.begin(), rows_.end(), [](const TransferView& v) { return transport::is_final(v.status); });
  if (!any_finished) return {};
  return {{transfer_page_action(transfer_action::kClearFinished),
           base::text_string(TextId::ClearFinished), FooterButton::kPlain}};
}

PageAction TransfersPage::item_action(std::size_t row) const {
  if (row >= rows_.size()) return {};
  PageAction open{kTransferFamily, transfer_action::kOpenRow};
  open.value = row;
  return open;
}

std::vector<MenuEntry> TransfersPage::item_menu(std::size_t row) const {
  return row < rows_.size() ? transfer_row_menu(rows_[row]) : std::vector<MenuEntry>{};
}

AppAction TransfersPage::handle_action(const PageAction& action, std::optional<std::size_t>) {
  if (action.tag != kTransferFamily) return {};
  // The queue wakes the App when it changed; the new views come back as a page event.
  switch (action.code) {
    case transfer_action::kAnswer:
      queue_.answer(action.value, static_cast<transport::ConflictAnswer>(action.arg));
      return {};
    case transfer_action::kCancel: queue_.cancel(action.value); return {};
    case transfer_action::kRetry: (void)queue_.retry(action.value); return {};
    case transfer_action::kClearFinished: queue_.clear_finished(); return {};
    case transfer_action::kOpenRow:
      if (action.value >= rows_.size()) return {};
      // A row waiting on a question opens its answers; every other row shows its details.
      if (std::holds_alternative<status::Asking>(rows_[action.value].status)) {
        return AppAction::OpenRowMenu{static_cast<std::size_t>(action.value)};
      }
      return AppAction::Request{PageRequest::ShowTransferDetails{rows_[action.value].id}};
    default: return {};
  }
}

AppAction TransfersPage::on_task_result(std::optional<PageEvent>& event) {
  // Read, not taken: every page that shows transfers is handed the same news.
  if (const auto* update = event ? std::get_if<TransferUpdate>(&*event) : nullptr) set_rows(update->views);
  return {};
}

void register_transfers_page(AppCore& app) {
  app.set_page_opener(Applet::Transfers, [&app](const LaunchRequest&) -> std::unique_ptr<Page> {
    return std::make_unique<TransfersPage>(app.transfers());
  });
}

}  // namespace vexa::app
