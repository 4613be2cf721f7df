// The Transfers page from made-up queue snapshots: each row's texts and menu by state, the
// footer and activation; and its actions on a queue whose workers the test plays.
#include "app/ssh/transfers_page.h"

#include <gtest/gtest.h>

#include "app/model/app_action.h"
#include "app/model/page_event.h"
#include "base/fake_time_source.h"

namespace vexa::app {
namespace {

namespace status = transport::transfer_status;

struct QueueFixture {
  std::shared_ptr<base::FakeTimeSource> time = std::make_shared<base::FakeTimeSource>();
  std::vector<transport::TransferJobHandle> handles;  // the workers' ends
  TransferQueue queue{std::make_shared<transport::PosixLocalFiles>(), [] {}, base::clock_new(time),
                      [this](auto, transport::TransferJobHandle handle, auto, auto) -> std::expected<void, base::IoError> {
                        handles.push_back(std::move(handle));
                        return {};
                      }};

  // A page that was handed these views as the App hands them.
  TransfersPage page_of(std::vector<TransferView> views, std::optional<std::uint64_t> only = std::nullopt) {
    TransfersPage page(queue, only);
    std::optional<PageEvent> update(TransferUpdate{std::move(views), {}});
    (void)page.on_task_result(update);
    return page;
  }
  void refresh(TransfersPage& page) {
    std::optional<PageEvent> update(TransferUpdate{queue.snapshot(), {}});
    (void)page.on_task_result(update);
  }
};

TransferView view(std::uint64_t id, transport::TransferStatus state) {
  TransferView v;
  v.id = id;
  v.status = std::move(state);
  v.current_name = "report.pdf";
  v.item_count = 1;
  v.total_items = 1;
  v.queued_at = base::Instant{id, 0};  // a newer job has a higher id
  return v;
}

std::vector<std::string> labels(const std::vector<MenuEntry>& entries) {
  std::vector<std::string> out;
  for (const auto& e : entries) out.push_back(e.label);
  return out;
}

TEST(TransfersPageTest, RowsReadAndOfferByState) {
  TransferView items = view(1, status::Running{});
  items.category = 0;
  items.item_count = 3;
  items.total_items = 5;
  items.done_items = 3;
  items.skipped_items = 1;
  TransferView bytes = view(2, status::Running{});
  bytes.category = 1;
  bytes.total_bytes = 2000;
  bytes.bytes_done = 1000;
  TransferView preparing = view(3, status::Running{});
  preparing.total_items = 0;
  TransferView asking_one = view(4, status::Asking{"photo.png"});
  TransferView asking_many = view(5, status::Asking{"photo.png"});
  asking_many.total_items = 4;
  TransferView several_bytes = view(6, status::Running{});
  several_bytes.total_items = 2;
  several_bytes.total_bytes = 100;
  several_bytes.bytes_done = 50;
  const struct {
    TransferView view;
    std::string heading;
    std::string status;
    std::vector<std::string> menu;
  } cases[] = {
      {items, "Upload · report.pdf +2 more", "3/5 items · 1 skipped", {"Cancel"}},
      {bytes, "Download · report.pdf", "1.0 kB / 2.0 kB · 50%", {"Cancel"}},
      {preparing, "Upload · report.pdf", "Getting ready", {"Cancel"}},
      {several_bytes, "Upload · report.pdf", "0/2 items · 50 B / 100 B · 50%", {"Cancel"}},
      {asking_one, "Upload · report.pdf", "photo.png is already there", {"Replace", "Skip", "Cancel"}},
      {asking_many, "Upload · report.pdf", "photo.png is already there",
       {"Replace", "Replace All", "Skip", "Skip All", "Cancel"}},
      {view(7, status::Done{}), "Upload · report.pdf", "Done", {}},
      {view(8, status::Failed{"Permission denied"}), "Upload · report.pdf", "Permission denied", {"Retry"}},
      {view(9, status::Canceled{}), "Upload · report.pdf", "Canceled", {"Retry"}},
  };
  QueueFixture f;
  for (const auto& c : cases) {
    const TransfersPage page = f.page_of({c.view});
    const auto rows = page.list_items();
    ASSERT_EQ(rows.size(), 1U);
    EXPECT_EQ(rows[0].title, c.heading) << c.status;
    EXPECT_EQ(rows[0].detail, c.status);
    EXPECT_EQ(labels(page.item_menu(0)), c.menu) << c.status;
    // Only a finished row brings the footer's button.
    EXPECT_EQ(page.buttons().size(), transport::is_final(c.view.status) ? 1U : 0U) << c.status;
  }
}

TEST(TransfersPageTest, ActionsReachTheQueue) {
  QueueFixture f;
  auto server = std::make_shared<transport::TransferServer>();
  const std::uint64_t running = f.queue.enqueue(server, transport::transfer_jobs::Delete{});
  const std::uint64_t failing = f.queue.enqueue(server, transport::transfer_jobs::Delete{});
  ASSERT_EQ(f.handles.size(), 2U);
  f.handles[1].finish_transfer(transport::transfer_outcomes::Failed{"Permission denied"}, base::Instant{});
  TransfersPage page(f.queue);
  ASSERT_EQ(page.rows().size(), 2U);
  ASSERT_EQ(page.rows()[0].id, failing);
  ASSERT_EQ(page.buttons().size(), 1U);
  EXPECT_EQ(page.buttons()[0].label, "Clear Finished");

  // Retry runs the failed job again under a new id; Cancel stops the running one.
  EXPECT_TRUE(page.handle_action(page.item_menu(0)[0].action, 0).is_none());
  ASSERT_EQ(f.handles.size(), 3U);
  ASSERT_EQ(page.item_menu(1).size(), 1U);
  EXPECT_TRUE(page.handle_action(page.item_menu(1)[0].action, 1).is_none());
  EXPECT_TRUE(f.handles[0].cancel().is_cancelled());
  EXPECT_FALSE(f.handles[2].cancel().is_cancelled());
  f.handles[0].finish_transfer(transport::transfer_outcomes::Canceled{}, base::Instant{});
  f.refresh(page);
  ASSERT_EQ(page.rows().size(), 2U);
  EXPECT_NE(page.rows()[0].id, failing);
  EXPECT_EQ(page.rows()[1].id, running);
  EXPECT_EQ(page.list_items()[1].detail, "Canceled");

  // Clear Finished leaves what still runs; an action of another family does nothing.
  EXPECT_TRUE(page.handle_action(PageAction{12, transfer_action::kClearFinished}, std::nullopt).is_none());
  f.refresh(page);
  EXPECT_EQ(page.rows().size(), 2U);
  (void)page.handle_action(page.buttons()[0].action, std::nullopt);
  f.refresh(page);
  ASSERT_EQ(page.rows().size(), 1U);
  EXPECT_EQ(page.list_items()[0].detail, "Getting ready");

  // Activating a row that is not waiting on a question shows its details, finished or not;
  // rows past the end do nothing.
  const auto details_of = [](const AppAction& a) -> std::optional<std::uint64_t> {
    const auto* request = std::get_if<AppAction::Request>(&a.value);
    const auto* show = request ? std::get_if<PageRequest::ShowTransferDetails>(&request->request.value) : nullptr;
    return show ? std::optional(show->job) : std::nullopt;
  };
  EXPECT_EQ(details_of(page.handle_action(page.item_action(0), std::nullopt)), page.rows()[0].id);
  EXPECT_TRUE(page.item_action(1).is_none());
  EXPECT_TRUE(page.item_menu(1).empty());
  TransfersPage done = f.page_of({view(4, status::Done{})});
  EXPECT_EQ(details_of(done.handle_action(done.item_action(0), std::nullopt)), 4U);
}

TEST(TransfersPageTest, FollowsTheQueueAndItsFilter) {
  QueueFixture f;
  TransfersPage all(f.queue);
  EXPECT_TRUE(all.list_items().empty());
  EXPECT_EQ(all.empty_message(), "Nothing running.");
  EXPECT_TRUE(all.buttons().empty());

  std::vector<TransferView> views{view(3, status::Running{}), view(2, status::Running{}), view(1, status::Done{})};
  std::optional<PageEvent> update(TransferUpdate{views, {}});
  EXPECT_TRUE(all.on_task_result(update).is_none());
  EXPECT_TRUE(update.has_value()) << "the news stays for the other pages";
  ASSERT_EQ(all.list_items().size(), 3U);

  // One view changes, one goes: the rows follow.
  views[1].status = status::Failed{"gone"};
  views.pop_back();
  update = TransferUpdate{views, {}};
  (void)all.on_task_result(update);
  const auto rows = all.list_items();
  ASSERT_EQ(rows.size(), 2U);
  EXPECT_EQ(rows[0].detail, "0/1 items");
  EXPECT_EQ(rows[1].detail, "gone");

  const TransfersPage one = f.page_of(views, 2);
  ASSERT_EQ(one.rows().size(), 1U);
  EXPECT_EQ(one.rows()[0].id, 2U);
}

}  // namespace
}  // namespace vexa::app
