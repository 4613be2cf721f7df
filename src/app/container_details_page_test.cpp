// A container's details page driven by scripted job outcomes: its rows, shell choice, buttons
// and the reads that follow starts and stops.
#include "app/containers/container_details_page.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/containers/containers_page.h"
#include "app/model/app_action.h"
#include "app/model/page_event.h"
#include "app/testing/page_answers.h"
#include "base/text.h"

namespace vexa::app {
namespace {

using testing::job_of;
using testing::labels;

namespace act = details_action;

// Builds the action a details page button or menu entry would send; value carries the index of a
// choice and stays 0 for plain buttons.
PageAction details_action_of(std::uint8_t code, std::uint64_t value = 0) {
  return PageAction{kContainersFamily, code, 0, kDetailsPageGroup, value};
}


// A list row as the details page receives it when opened, before the engine has been asked for
// anything. The id c1 is what a remembered shell is later stored under.
machine::ContainerRow row_of(machine::ContainerRowState state) {
  machine::ContainerRow row;
  row.id = "c1";
  row.name = "web";
  row.image = "localhost/busybox:latest";
  row.state = state;
  return row;
}


// Returns the value of the first row with this label. A missing row gives "(absent)", which keeps
// it apart from a row that is present and reads "None".
std::string value_of(const std::vector<DetailRow>& rows, std::string_view label) {
  for (const DetailRow& row : rows) {
    if (row.label == label) return row.value;
  }
  return "(absent)";
}

// Units step by 1024 and no fraction is shown. 1,610,612,736 bytes is one and a half GB and reads
// 1536 MB. Above 1 TB an extra 512 MB is dropped, while an extra whole GB turns the text into 1025
// GB. A limit under one MB reads 0 GB.
TEST(ContainerDetailsRowsTest, MemoryLimits) {
  for (const auto& [bytes, shown] : std::vector<std::pair<std::uint64_t, std::string>>{
           {536'870'912, "512 MB"},
           {2'147'483'648, "2 GB"},
           {1ULL << 40, "1 TB"},
           {(1ULL << 40) + (1ULL << 20), "1 TB"},
           {(1ULL << 40) + (1ULL << 29), "1 TB"},
           {(1ULL << 40) + (1ULL << 30), "1025 GB"},
           {1'610'612'736, "1536 MB"},
           {1000, "0 GB"},
       }) {
    // The byte count is printed on failure because the table's cases share this one line.
    EXPECT_EQ(memory_limit_text(bytes), shown) << bytes;
  }
}

// Created reads as the program's other times do, in the offset the engine gave; a text that is
// no time is shown as it came.
TEST(ContainerDetailsRowsTest, CreatedReadsAsATimestamp) {
  // The fraction of a second is cut, not rounded: 12:19.999 stays at second 19. A trailing Z is
  // written out as +00:00, and other offsets are kept without converting the time.
  const std::pair<std::string, std::string> cases[] = {
      {"2026-12-20T06:12:19.403015121Z", "2026-12-20 06:12:19 +00:00"},
      {"2026-12-20T06:12:19.999+05:30", "2026-12-20 06:12:19 +05:30"},
      {"2026-12-31T23:59:59-01:00", "2026-12-31 23:59:59 -01:00"},
      {"not a time", "not a time"},
  };
  for (const auto& [created, shown] : cases) {
    ContainerDetailsState state;
    auto details = std::make_shared<machine::ContainerDetails>();
    details->created = created;
    state.details = details;
    EXPECT_EQ(value_of(build_container_detail_rows(state), "Created"), shown) << created;
  }
}

// The rows of a stopped and a running container, with and without what is optional.
TEST(ContainerDetailsRowsTest, RowsFollowTheDetails) {
  // One state is changed step by step through this test, so the order of the blocks matters: later
  // expectations rely on values set earlier.
  ContainerDetailsState state;
  state.image = "localhost/busybox:latest";
  // Usage figures are shown in steps of 1000, unlike the memory limit: 1,500,000 bytes reads 1.5
  // MB and 2,000,000,000 reads 2.0 GB. The processor share 3.14159 is rounded to 3.1%.
  state.usage = containers::ContainerUsage{3.14159, 1'500'000, 2'000'000'000, 999, 0, 0, 0, 3};
  EXPECT_EQ(build_container_detail_rows(state),
            (std::vector<DetailRow>{{"Image", "General", "localhost/busybox:latest"}}))
      << "only the image until details arrive, whatever the usage";

  auto details = std::make_shared<machine::ContainerDetails>();
  details->image = "localhost/busybox:latest";
  details->status = "exited";
  // The exit code is set while finished_at is still empty. The row must depend on the finish time,
  // since -1 is a code to be shown and not a mark for "none".
  details->exit_code = -1;
  details->memory_limit = 536'870'912;
  details->cpu_limit = 1.5;
  details->cap_add = {"NET_ADMIN", "SYS_TIME"};
  details->shell = "/usr/bin/fish";
  details->ports = {containers::PortBinding{80, "tcp", "127.0.0.1", 8080},
                    containers::PortBinding{53, "udp", "0.0.0.0", 5353}};
  details->mounts = {machine::DetailMount{"/home/me/src", "/src", false, true}};
  // The state shares this object, so later writes through details are seen by it; the rows are
  // plain values and must be built again after each change.
  state.details = details;
  std::vector<DetailRow> rows = build_container_detail_rows(state);
  EXPECT_EQ(value_of(rows, "Shell"), "sh") << "a shell outside the table";
  EXPECT_EQ(value_of(rows, "Exit code"), "(absent)") << "a container that never finished";
  EXPECT_EQ(value_of(rows, "Command"), "None");
  EXPECT_EQ(value_of(rows, "Memory limit"), "512 MB");
  EXPECT_EQ(value_of(rows, "Processor limit"), "1.5");
  EXPECT_EQ(value_of(rows, "Capabilities given"), "NET_ADMIN, SYS_TIME");
  EXPECT_EQ(value_of(rows, "Capabilities taken"), "None");
  EXPECT_EQ(value_of(rows, "Processes"), "(absent)") << "no Use section while stopped";
  // The row itself is looked up because value_of gives no access to the section.
  const auto port = std::find_if(rows.begin(), rows.end(), [](const DetailRow& row) { return row.label == "80/tcp"; });
  ASSERT_NE(port, rows.end());
  EXPECT_EQ(port->section, "Network") << "the first port carries the heading without addresses";
  EXPECT_EQ(port->value, "127.0.0.1:8080");
  // The 53/udp row follows directly and has no section of its own, as a heading belongs to the
  // first row of its group.
  EXPECT_EQ(std::next(port)->section, std::nullopt);
  EXPECT_EQ(value_of(rows, "/src"), "/home/me/src \u00b7 Writable");

  // With a finish time present, the same exit code that was hidden above now appears.
  details->finished_at = "2026-12-19T10:00:00Z";
  details->shell = "/bin/bash";
  rows = build_container_detail_rows(state);
  EXPECT_EQ(value_of(rows, "Exit code"), "-1");
  EXPECT_EQ(value_of(rows, "Shell"), "bash");
  state.chosen_shell = "/bin/zsh";
  EXPECT_EQ(value_of(build_container_detail_rows(state), "Shell"), "zsh") << "the remembered shell wins";

  // Running hides the exit code although finished_at and exit_code are still set, and brings in
  // the usage rows.
  details->running = true;
  // Empty lists leave one row each, "Addresses" and "Mounts", reading "None", so the sections do
  // not vanish.
  details->ports.clear();
  details->mounts.clear();
  rows = build_container_detail_rows(state);
  EXPECT_EQ(value_of(rows, "Exit code"), "(absent)");
  EXPECT_EQ(value_of(rows, "Addresses"), "None");
  EXPECT_EQ(value_of(rows, "Mounts"), "None");
  EXPECT_EQ(value_of(rows, "Processors"), "3.1%");
  EXPECT_EQ(value_of(rows, "Memory"), "1.5 MB / 2.0 GB");
  EXPECT_EQ(value_of(rows, "Network in / out"), "999 B / 0 B");
  // A running container whose usage has not been read shows zeros instead of losing its rows.
  state.usage.reset();
  rows = build_container_detail_rows(state);
  EXPECT_EQ(value_of(rows, "Processors"), "0.0%");
  EXPECT_EQ(value_of(rows, "Processes"), "0");
}

// Opening reads the details, then the usage of a running container; Stop runs in its own slot,
// its end reads the details again; stale and unfinished outcomes are left alone.
TEST(ContainerDetailsPageTest, ReadsActionsAndShellChoice) {
  // Until details arrive the buttons follow the list row: an exited container offers Start and no
  // Stop.
  ContainerDetailsPage page(row_of(machine::ContainerRowState::Exited), std::nullopt);
  EXPECT_EQ(labels(page.buttons()), (std::vector<std::string>{"Start", "Logs"}));
  AppAction open = page.open_action();
  const auto inspect = job_of(open);
  ASSERT_TRUE(inspect);
  EXPECT_TRUE(std::holds_alternative<machine::jobs::Inspect>(inspect->job));
  EXPECT_TRUE(page.is_refreshing());
  EXPECT_TRUE(page.field_choices(1)->empty()) << "no shell choice before details";

  // Hands an outcome to the page as the App would. The page takes an event by emptying the
  // optional, so the first member tells whether it was taken; an event left in place is not this
  // page's, or does not end its job.
  const auto deliver = [&](std::uint64_t request, machine::JobOutcome outcome) {
    std::optional<PageEvent> event = PageEvent{ContainerJobResult{request, std::move(outcome)}};
    AppAction answer = page.on_task_result(event);
    return std::pair{!event.has_value(), std::move(answer)};
  };
  auto details = std::make_shared<machine::ContainerDetails>();
  // The details say running though the list row said exited. The page must believe the details and
  // change its buttons to match.
  details->running = true;
  auto [taken, usage_read] = deliver(inspect->request, machine::outcomes::Details{details});
  EXPECT_TRUE(taken);
  const auto stats = job_of(usage_read);
  ASSERT_TRUE(stats) << "a running container's usage is read once";
  EXPECT_TRUE(std::holds_alternative<machine::jobs::Stats>(stats->job));
  EXPECT_EQ(labels(page.buttons()), (std::vector<std::string>{"Open Shell", "Logs", "Stop"}));
  EXPECT_FALSE(page.is_refreshing());

  // Value 1 picks /bin/bash. The page shows the choice at once and returns a settings change keyed
  // by the container's id, so the choice can be remembered.
  AppAction choose = page.handle_action(details_action_of(act::kChooseShell, 1), 1);
  auto* change = std::get_if<AppAction::ChangeSettings>(&choose.value);
  ASSERT_NE(change, nullptr);
  const auto& remembered = std::get<SettingsAction::RememberContainerShell>(change->action.value);
  EXPECT_EQ(remembered.id, "c1");
  EXPECT_EQ(remembered.shell, "/bin/bash");
  EXPECT_EQ(page.form_fields()[1].value, "bash");
  // Value 3 matches no shell, so nothing may be remembered for it.
  EXPECT_TRUE(page.handle_action(details_action_of(act::kChooseShell, 3), 1).is_none());

  AppAction stop = page.handle_action(details_action_of(act::kStop), std::nullopt);
  const auto stopping = job_of(stop);
  ASSERT_TRUE(stopping);
  EXPECT_FALSE(page.buttons_enabled());
  // Elapsed time comes from the ticks alone: the first one after the action sets the start at 10
  // s, and the second at 13 s gives 3.0 s, so the test need not wait.
  page.tick(base::Instant{10, 0});
  page.tick(base::Instant{13, 0});
  EXPECT_EQ(page.subtitle(), "Stopping the container\u2026 3.0 s");
  // While Stop is pending a second action is refused, even if it arrives past the disabled
  // buttons.
  EXPECT_TRUE(page.handle_action(details_action_of(act::kStart), std::nullopt).is_none());
  // A stage report is progress, not an end, and a foreign request number belongs to another page;
  // neither may finish the stop.
  EXPECT_FALSE(deliver(stopping->request, machine::outcomes::Stage{machine::JobStage::Starting, 0}).first);
  EXPECT_FALSE(deliver(stopping->request + 99, machine::outcomes::Done{}).first);

  // A failed stop still leads to a new read, since the container's real state is unknown after it;
  // the failure stays visible as a warning banner.
  auto [stop_taken, reread] =
      deliver(stopping->request, machine::outcomes::Failed{machine::ContainerError(machine::ContainerErrorKind::ServiceMissing)});
  EXPECT_TRUE(stop_taken);
  const auto again = job_of(reread);
  ASSERT_TRUE(again) << "the details are read again after the stop, replacing the usage read";
  EXPECT_TRUE(std::holds_alternative<machine::jobs::Inspect>(again->job));
  ASSERT_TRUE(page.banner());
  EXPECT_EQ(page.banner()->tone, Banner::kWarning);
  // The new read took over from the usage read, so an answer to the old number must not be
  // accepted.
  EXPECT_FALSE(deliver(stats->request, machine::outcomes::Usage{}).first) << "the replaced usage read";

  // A stop that worked ends with the stopped container, shown at once without a read.
  (void)deliver(again->request, machine::outcomes::Details{details});
  AppAction stop_again = page.handle_action(details_action_of(act::kStop), std::nullopt);
  const auto second_stop = job_of(stop_again);
  ASSERT_TRUE(second_stop);
  // Copied because details was already delivered to the page by shared pointer; changing it in
  // place could alter what the page holds before the outcome arrives.
  auto stopped = std::make_shared<machine::ContainerDetails>(*details);
  stopped->running = false;
  auto [stopped_taken, after] = deliver(second_stop->request, machine::outcomes::Details{stopped});
  EXPECT_TRUE(stopped_taken);
  EXPECT_FALSE(job_of(after));
  EXPECT_EQ(labels(page.buttons()), (std::vector<std::string>{"Start", "Logs"}));
  // The elapsed time text must go once the action has ended.
  EXPECT_FALSE(page.subtitle());
}

}  // namespace
}  // namespace vexa::app
