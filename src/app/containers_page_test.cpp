// The Containers page driven by scripted job outcomes: the refresh cycle, rows and texts of each
// tab, buttons, menus and actions while idle and busy, and what each job's end leaves behind;
// then the App's wiring: the page opened in its tab, jobs run through the service, engine
// changes and the containers timer.
#include "app/containers/containers_page.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/app_core.h"
#include "app/containers/build_image_form.h"
#include "app/containers/container_details_page.h"
#include "app/containers/container_link.h"
#include "app/containers/new_container_form.h"
#include "app/fakes/fake_app_parts.h"
#include "app/fakes/fake_platform_services.h"
#include "app/fakes/fake_shells.h"
#include "app/fakes/fake_window_handle.h"
#include "app/model/page_record.h"
#include "app/model/testing/key_events.h"
#include "app/model/window_state.h"
#include "app/pages/close_prompts.h"
#include "app/testing/page_answers.h"
#include "base/fake_time_source.h"
#include "base/testing/temp_dir.h"
#include "base/text.h"
#include "render/page_layout.h"
#include "render/testing/recording_backend.h"

namespace vexa::app {
namespace {

using testing::job_of;
using testing::labels;

namespace act = containers_action;
using base::TextId;

std::string ui_text(TextId id) { return base::text_string(id); }

PageAction action(std::uint8_t code, std::uint8_t arg = 0) { return PageAction{kContainersFamily, code, arg, 0, 0}; }


machine::ContainerRow container(std::string id, std::string name, machine::ContainerRowState state,
                       std::optional<std::string> status = std::nullopt) {
  machine::ContainerRow row;
  row.id = std::move(id);
  row.name = std::move(name);
  row.image = "localhost/busybox:latest";
  row.status = std::move(status);
  row.state = state;
  return row;
}

std::shared_ptr<machine::MachineSnapshot> running_machine() {
  auto snapshot = std::make_shared<machine::MachineSnapshot>();
  snapshot->state = machine::machine_states::Running{};
  return snapshot;
}


class ContainersPageTest : public ::testing::Test {
 protected:
  // The answer to an outcome of the request.
  AppAction deliver(std::uint64_t request, machine::JobOutcome outcome) {
    std::optional<PageEvent> event = PageEvent{ContainerJobResult{request, std::move(outcome)}};
    AppAction answer = page_.on_task_result(event);
    taken_ = !event.has_value();
    return answer;
  }
  // Opens the page and answers its first refresh with the snapshot.
  void show(std::shared_ptr<machine::MachineSnapshot> snapshot) {
    AppAction open = page_.open_action();
    const auto refresh = job_of(open);
    ASSERT_TRUE(refresh);
    EXPECT_TRUE(deliver(refresh->request, machine::outcomes::Snapshot{std::move(snapshot)}).is_none());
  }
  // Runs a page action that starts a job: its request number.
  std::uint64_t start(PageAction a, std::optional<std::size_t> row = std::nullopt) {
    AppAction answer = page_.handle_action(a, row);
    const auto run = job_of(answer);
    EXPECT_TRUE(run) << "the action ran no job";
    return run ? run->request : 0;
  }

  ContainersPage page_{ContainersPageSetup{{8192, 4}, {}, {}, "vexa", base::clock_new(std::make_shared<base::FakeTimeSource>()), {}}};
  bool taken_ = false;
};

// Opening starts exactly one refresh; until it answers the page reads the machine and shows
// nothing. An engine change meanwhile only marks a second refresh, which starts as soon as the
// first answer is applied; a late answer of a replaced refresh changes nothing.
TEST_F(ContainersPageTest, RefreshesAreOneAtATimeAndStaleAnswersAreIgnored) {
  AppAction open = page_.open_action();
  const auto first = job_of(open);
  ASSERT_TRUE(first);
  EXPECT_TRUE(std::holds_alternative<machine::jobs::Refresh>(first->job));
  EXPECT_EQ(page_.subtitle(), ui_text(TextId::MachineReading));
  EXPECT_TRUE(page_.list_items().empty());
  EXPECT_TRUE(page_.empty_message().empty());
  EXPECT_TRUE(page_.is_refreshing());

  EXPECT_TRUE(page_.engine_changed().is_none()) << "a refresh is in flight";
  EXPECT_TRUE(deliver(first->request, machine::outcomes::Stage{machine::JobStage::MachineReady, 0}).is_none());
  EXPECT_TRUE(taken_) << "a refresh's stages are its own";
  auto snapshot = running_machine();
  snapshot->containers.push_back(container("c1", "web", machine::ContainerRowState::Running));
  AppAction again = deliver(first->request, machine::outcomes::Snapshot{snapshot});
  const auto second = job_of(again);
  ASSERT_TRUE(second) << "the marked refresh follows";
  EXPECT_NE(second->request, first->request);
  EXPECT_EQ(page_.list_items().size(), 1u);

  (void)deliver(first->request, machine::outcomes::Snapshot{running_machine()});
  EXPECT_FALSE(taken_) << "the old request is no longer the page's";
  EXPECT_EQ(page_.list_items().size(), 1u);
}

// Rows of each tab as the snapshot lists them.
TEST_F(ContainersPageTest, RowsOfEachTab) {
  auto snapshot = running_machine();
  snapshot->containers = {container("c1", "web", machine::ContainerRowState::Running),
                          container("c2", "job", machine::ContainerRowState::Exited, "Exited (0) 2 minutes ago")};
  snapshot->images = {{"sha256:abc", std::nullopt, 1500, 0}, {"sha256:def", "localhost/busybox:latest", 2'000'000, 0}};
  snapshot->volumes = {{"data", "local"}};
  snapshot->networks = {{"inner", "bridge", {"10.89.0.0/24", "fd00::/64"}, true, true}};
  show(snapshot);

  const std::string dot = " \u00b7 ";
  const std::vector<std::pair<ContainersTab, std::vector<std::pair<std::string, std::string>>>> cases{
      {ContainersTab::Containers,
       {{"web", "localhost/busybox:latest" + dot + "Running"},
        {"job", "localhost/busybox:latest" + dot + "Exited (0) 2 minutes ago"}}},
      {ContainersTab::Images, {{"sha256:abc", "1.5 kB"}, {"localhost/busybox:latest", "2.0 MB"}}},
      {ContainersTab::Volumes, {{"data", "local"}}},
      {ContainersTab::Networks,
       {{"inner", "bridge" + dot + "10.89.0.0/24" + dot + "fd00::/64" + dot + "IPv6" + dot + "no way out"}}},
  };
  for (const auto& [tab, rows] : cases) {
    page_.select_tab(static_cast<std::size_t>(tab));
    std::vector<std::pair<std::string, std::string>> shown;
    for (const ListItem& item : page_.list_items()) shown.emplace_back(item.title, item.detail);
    EXPECT_EQ(shown, rows) << "tab " << static_cast<int>(tab);
  }
  EXPECT_EQ(page_.tab_item_count(), 2u);
  EXPECT_EQ(page_.tab_items().size(), 6u);
  page_.select_tab(9);
  EXPECT_EQ(page_.selected_tab(), 4u);
}

// The status line's counts, the disk line and the machine's size steps.
TEST_F(ContainersPageTest, SummaryLineAndDiskSizes) {
  auto snapshot = running_machine();
  snapshot->containers = {container("c1", "web", machine::ContainerRowState::Running)};
  snapshot->disk = machine::MachineDiskUsage{3'670'016, 1'099'511'627'776, 0};
  show(snapshot);
  EXPECT_EQ(page_.subtitle(), "1 container \u00b7 3.5 MB on this computer \u00b7 1.0 TB free");
  page_.select_tab(static_cast<std::size_t>(ContainersTab::Volumes));
  EXPECT_EQ(page_.subtitle(), "0 volumes \u00b7 3.5 MB on this computer \u00b7 1.0 TB free");

  for (const auto& [bytes, shown] : std::vector<std::pair<std::uint64_t, std::string>>{
           {0, "0.0 MB"}, {3'670'016, "3.5 MB"}, {120ULL << 30, "120 GB"}, {1ULL << 40, "1.0 TB"},
           {(1ULL << 40) + (1ULL << 29), "1.0 TB"}, {std::numeric_limits<std::uint64_t>::max(), "16384 PB"}}) {
    EXPECT_EQ(machine_size_text(bytes), shown) << bytes;
  }
}

// A failed first refresh shows an empty machine that is off: the error in the banner, the badge
// "Off", the off text in every tab, and Start Machine, which starts the machine.
TEST_F(ContainersPageTest, AFailedFirstRefreshShowsAnOffMachine) {
  AppAction open = page_.open_action();
  const auto refresh = job_of(open);
  ASSERT_TRUE(refresh);
  (void)deliver(refresh->request, machine::outcomes::Failed{machine::ContainerError(machine::ContainerErrorKind::ServiceMissing)});
  ASSERT_TRUE(page_.banner());
  EXPECT_EQ(page_.banner()->text, ui_text(TextId::PodmanMissing));
  EXPECT_EQ(page_.banner()->tone, Banner::kWarning);
  EXPECT_EQ(page_.status_badge()->text, "Off");
  EXPECT_EQ(page_.empty_message(), ui_text(TextId::MachineOffNothingShown));
  EXPECT_EQ(labels(page_.buttons()), (std::vector<std::string>{"Refresh", "Start Machine"}));

  AppAction start_machine = page_.handle_action(action(act::kStartMachine), std::nullopt);
  const auto run = job_of(start_machine);
  ASSERT_TRUE(run);
  EXPECT_TRUE(std::get<machine::jobs::Refresh>(run->job).start);
  EXPECT_FALSE(page_.banner()) << "the old error is cleared";
  EXPECT_EQ(page_.status_badge()->text, "Starting\u2026");
  EXPECT_FALSE(page_.buttons_enabled());
}

// Footer buttons and menus by machine state and row, and what a busy page refuses.
TEST_F(ContainersPageTest, ButtonsAndMenusFollowTheMachineAndTheJob) {
  auto snapshot = running_machine();
  snapshot->containers = {container("c1", "web", machine::ContainerRowState::Running),
                          container("c2", "old", machine::ContainerRowState::Exited)};
  show(snapshot);
  EXPECT_EQ(labels(page_.buttons()), (std::vector<std::string>{"Refresh", "New Container", "Calculate Sizes"}));
  std::vector<std::string> running_menu;
  for (const MenuEntry& entry : page_.item_menu(0)) running_menu.push_back(entry.label);
  EXPECT_EQ(running_menu, (std::vector<std::string>{"Open Shell", "Logs", "Details", "Stop", "Restart",
                                                    "Send Signal\u2026", "Delete"}));
  EXPECT_EQ(page_.item_menu(1).size(), 4u);
  EXPECT_TRUE(page_.item_menu(7).empty());

  // Send Signal reopens the row's menu as the signals; a signal sends it.
  AppAction choose = page_.handle_action(action(act::kChooseSignal), 0);
  ASSERT_TRUE(std::holds_alternative<AppAction::OpenRowMenu>(choose.value));
  page_.prepare_item_menu(0);
  const std::vector<MenuEntry> signals = page_.item_menu(0);
  ASSERT_EQ(signals.size(), 4u);
  EXPECT_EQ(signals[3].label, "Kill (SIGKILL)");
  AppAction kill = page_.handle_action(signals[3].action, 0);
  const auto sent = job_of(kill);
  ASSERT_TRUE(sent);
  EXPECT_EQ(std::get<machine::jobs::Kill>(sent->job).signal, 3);
  EXPECT_EQ(std::get<machine::jobs::Kill>(sent->job).id, "c1");

  // While the kill runs the page is busy: no menu, no activation, no commands, no new job.
  EXPECT_TRUE(page_.busy());
  EXPECT_FALSE(page_.buttons_enabled());
  page_.prepare_item_menu(0);
  EXPECT_TRUE(page_.item_menu(0).empty());
  EXPECT_TRUE(page_.item_action(0).is_none());
  EXPECT_TRUE(page_.command_action(2).is_none());
  EXPECT_TRUE(page_.handle_action(action(act::kStart), 1).is_none());
  EXPECT_EQ(page_.subtitle(), ui_text(TextId::Working));

  // A failure ends it with its text and a refresh.
  AppAction after = deliver(sent->request, machine::outcomes::Failed{machine::ContainerError(machine::ContainerErrorKind::ContainerNotRunning)});
  EXPECT_TRUE(job_of(after));
  EXPECT_FALSE(page_.busy());
  EXPECT_EQ(page_.banner()->text, ui_text(TextId::ContainerNotRunning));
  // Send Signal on a container that is not running does nothing.
  EXPECT_TRUE(page_.handle_action(action(act::kChooseSignal), 1).is_none());
}

// A container made to keep running offers its shell: from the banner's button and its row;
// opening it once clears the offer. Its shell tab opens without a shell of its own.
TEST_F(ContainersPageTest, ANewContainerKeptRunningOffersItsShell) {
  show(running_machine());
  auto request = std::make_shared<machine::NewContainerRequest>();
  request->image = "localhost/busybox:latest";
  request->keep_running = true;
  *page_.form_slot() = form_results::NewContainer{request};
  AppAction create = page_.resume_action();
  const auto run = job_of(create);
  ASSERT_TRUE(run);
  EXPECT_EQ(page_.subtitle(), base::text_format(TextId::ImageFetching, {{"image", "localhost/busybox:latest"}}))
      << "the image is not on the machine yet";
  (void)deliver(run->request, machine::outcomes::Stage{machine::JobStage::Fetching, 0.5f});
  (void)deliver(run->request, machine::outcomes::LayerStatus{"abc", "Downloading"});
  EXPECT_EQ(page_.subtitle(), "Fetching localhost/busybox:latest: 50% \u00b7 abc: Downloading");

  const std::string id = "0123456789abcdef0123";
  AppAction created = deliver(run->request, machine::outcomes::Created{id});
  ASSERT_TRUE(job_of(created)) << "a refresh follows";
  auto snapshot = running_machine();
  snapshot->containers = {container(id, "quirky_name", machine::ContainerRowState::Running)};
  (void)deliver(job_of(created)->request, machine::outcomes::Snapshot{snapshot});
  EXPECT_EQ(page_.banner()->text, "quirky_name is ready. Open its shell.");
  EXPECT_EQ(labels(page_.buttons()),
            (std::vector<std::string>{"Refresh", "Open Shell", "New Container", "Calculate Sizes"}));

  AppAction open = page_.handle_action(action(act::kOpenShell), 0);
  auto* asked = std::get_if<AppAction::Request>(&open.value);
  ASSERT_NE(asked, nullptr);
  const auto& tab = std::get<PageRequest::OpenTab>(asked->request.value);
  const auto& shell = std::get<session::ContainerShell>(std::get<session::ShellKind>(*tab.request.target));
  EXPECT_EQ(shell, (session::ContainerShell{"quirky_name", id, ""}));
  EXPECT_FALSE(page_.banner()) << "the offer is taken";
  EXPECT_TRUE(page_.handle_action(action(act::kOpenReadyShell), std::nullopt).is_none());
}

// An image in use is offered to lose its name instead; confirming deletes it by force. A confirm
// without a target does nothing.
TEST_F(ContainersPageTest, DeletingAnImageInUseOffersToTakeItsNameOff) {
  auto snapshot = running_machine();
  snapshot->images = {{"sha256:def", "localhost/busybox:latest", 100, 0}};
  show(snapshot);
  EXPECT_TRUE(page_.handle_action(action(act::kDeleteImage), std::nullopt).is_none()) << "nothing was asked";
  AppAction ask = page_.handle_action(action(act::kAskDeleteImage), 0);
  ASSERT_TRUE(std::holds_alternative<AppAction::Prompt>(ask.value));
  const std::uint64_t request = start(action(act::kDeleteImage));
  AppAction in_use = deliver(request, machine::outcomes::Failed{machine::ContainerError(machine::ContainerErrorKind::ImageInUse)});
  auto* prompt = std::get_if<AppAction::Prompt>(&in_use.value);
  ASSERT_NE(prompt, nullptr);
  EXPECT_EQ(prompt->title, ui_text(TextId::UntagImageTitle));
  const auto& confirm = std::get<PromptAction::RunPageAction>(prompt->action.value);
  AppAction untag = page_.handle_action(confirm.action, std::nullopt);
  const auto forced = job_of(untag);
  ASSERT_TRUE(forced);
  EXPECT_EQ(std::get<machine::jobs::DeleteImage>(forced->job).name, "localhost/busybox:latest");
  EXPECT_TRUE(std::get<machine::jobs::DeleteImage>(forced->job).force);
}

// While a build runs only Stop Build shows, enabled, on every tab; it cancels the build, whose
// end reads as stopped, not as an error.
TEST_F(ContainersPageTest, StopBuildIsTheOnlyButtonWhileBuilding) {
  show(running_machine());
  machine::jobs::BuildImage build;
  build.folder = "/tmp/context";
  build.name = "localhost/mine:1";
  *page_.form_slot() = form_results::BuildImage{build};
  AppAction started = page_.resume_action();
  const auto run = job_of(started);
  ASSERT_TRUE(run);
  EXPECT_EQ(page_.selected_tab(), static_cast<std::size_t>(ContainersTab::Images));
  (void)deliver(run->request, machine::outcomes::OutputLine{"STEP 2/3: RUN sleep 30"});
  EXPECT_EQ(page_.subtitle(), "Building localhost/mine:1: STEP 2/3: RUN sleep 30");
  for (std::size_t tab = 0; tab < page_.tabs().size(); ++tab) {
    page_.select_tab(tab);
    EXPECT_EQ(labels(page_.buttons()), std::vector<std::string>{"Stop Build"});
    EXPECT_TRUE(page_.buttons_enabled());
  }
  AppAction stop = page_.handle_action(action(act::kStopBuild), std::nullopt);
  auto* request = std::get_if<AppAction::Request>(&stop.value);
  ASSERT_NE(request, nullptr);
  EXPECT_EQ(std::get<PageRequest::CancelContainerJob>(request->request.value).request, run->request);
  (void)deliver(run->request, machine::outcomes::Failed{machine::ContainerError(machine::ContainerErrorKind::BuildStopped)});
  EXPECT_EQ(page_.banner()->text, ui_text(TextId::BuildStopped));
  EXPECT_EQ(page_.banner()->tone, Banner::kInfo);
}

// A failed build's form opens again with what was typed; after a build that worked it is empty.
TEST_F(ContainersPageTest, AFailedBuildKeepsTheFormsValues) {
  show(running_machine());
  machine::jobs::BuildImage build;
  build.folder = "/tmp/context";
  build.name = "mine:1";
  build.dockerfile = "Build.file";
  build.build_args = {"GREETING=hi"};
  build.no_cache = true;
  const auto build_once = [&](machine::JobOutcome end) {
    *page_.form_slot() = form_results::BuildImage{build};
    AppAction started = page_.resume_action();
    const auto run = job_of(started);
    ASSERT_TRUE(run);
    (void)deliver(run->request, std::move(end));
  };
  const auto reopened = [&] {
    AppAction open = page_.handle_action(action(act::kBuildImage), std::nullopt);
    auto* push = std::get_if<AppAction::PushPage>(&open.value);
    return push != nullptr ? std::move(push->page) : nullptr;
  };
  build_once(machine::outcomes::Failed{machine::ContainerError(machine::ContainerErrorKind::BuildFailed, "RUN failed")});
  std::unique_ptr<Page> form = reopened();
  ASSERT_NE(form, nullptr);
  *page_.form_slot() = std::nullopt;
  ASSERT_TRUE(std::holds_alternative<AppAction::ClosePage>(
      form->handle_action(PageAction{kContainersFamily, build_image_action::kBuild, 0, kBuildImageForm, 0}, std::nullopt).value));
  const machine::jobs::BuildImage& again = std::get<form_results::BuildImage>(**page_.form_slot()).job;
  EXPECT_EQ(again.folder, build.folder);
  EXPECT_EQ(again.name, build.name);
  EXPECT_EQ(again.dockerfile, build.dockerfile);
  EXPECT_EQ(again.build_args, build.build_args);
  EXPECT_EQ(again.no_cache, build.no_cache);
  EXPECT_EQ(again.pull, build.pull);

  build_once(machine::outcomes::Done{});
  form = reopened();
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(base::text_field_text(*form->form_fields()[0].input), "");
}

// A stop says so until it ends, and its end shows the container stopped at once, before the
// listing that follows brings the engine's own status.
TEST_F(ContainersPageTest, AStopShowsItsProgressUntilTheContainerStopped) {
  auto snapshot = running_machine();
  snapshot->containers = {container("c1", "web", machine::ContainerRowState::Running, "Up 5 minutes")};
  show(snapshot);
  const std::uint64_t stop = start(action(act::kStop), 0);
  (void)deliver(stop, machine::outcomes::Stage{machine::JobStage::Stopping, 0});
  EXPECT_EQ(page_.subtitle(), ui_text(TextId::ContainerStopping));
  auto stopped = std::make_shared<machine::ContainerDetails>();
  stopped->id = "c1";
  stopped->status = "exited";
  stopped->exit_code = 137;
  AppAction after = deliver(stop, machine::outcomes::Details{stopped});
  EXPECT_TRUE(job_of(after)) << "the listing is read again";
  const auto rows = page_.list_items();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].detail, "localhost/busybox:latest \u00b7 Exited");
  std::vector<std::string> menu;
  for (const MenuEntry& entry : page_.item_menu(0)) menu.push_back(entry.label);
  EXPECT_EQ(menu, (std::vector<std::string>{"Logs", "Details", "Start", "Delete"}));
}

// Calculate Sizes fills the written sizes; the next snapshot drops those of containers gone.
TEST_F(ContainersPageTest, WrittenSizesArePrunedByTheNextSnapshot) {
  auto snapshot = running_machine();
  snapshot->containers = {container("c1", "web", machine::ContainerRowState::Running),
                          container("c2", "old", machine::ContainerRowState::Exited)};
  show(snapshot);
  const std::uint64_t sizes = start(action(act::kSizes));
  EXPECT_EQ(page_.subtitle(), ui_text(TextId::CountingWrites));
  EXPECT_TRUE(deliver(sizes, machine::outcomes::Sizes{{{"c1", 2000}, {"c2", 3000}}}).is_none());
  EXPECT_EQ(page_.subtitle(), "2 containers \u00b7 5.0 kB written");
  EXPECT_EQ(page_.list_items()[1].detail, "localhost/busybox:latest \u00b7 Exited \u00b7 3.0 kB written");
  AppAction refresh = page_.handle_action(action(act::kRefresh), std::nullopt);
  auto fewer = running_machine();
  fewer->containers = {container("c1", "web", machine::ContainerRowState::Running)};
  (void)deliver(job_of(refresh)->request, machine::outcomes::Snapshot{fewer});
  EXPECT_EQ(page_.subtitle(), "1 container \u00b7 2.0 kB written");
}

// A machine that is off is read again every 5 seconds by the tick, and not while a job runs;
// a running machine nobody else changes is not polled.
TEST_F(ContainersPageTest, TheTickPollsAMachineThatIsOff) {
  auto off = std::make_shared<machine::MachineSnapshot>();
  off->state = machine::machine_states::Stopped{};
  show(off);
  const base::Instant t0{100, 0};
  ContainersPage::TickAnswer first = page_.tick(t0);
  EXPECT_TRUE(first.keep_ticking);
  const auto poll = job_of(first.action);
  ASSERT_TRUE(poll);
  (void)deliver(poll->request, machine::outcomes::Snapshot{off});
  EXPECT_TRUE(page_.tick(base::Instant{104, 0}).action.is_none());
  ContainersPage::TickAnswer fifth = page_.tick(base::Instant{105, 0});
  const auto again = job_of(fifth.action);
  ASSERT_TRUE(again);
  (void)deliver(again->request, machine::outcomes::Snapshot{running_machine()});
  ContainersPage::TickAnswer running = page_.tick(base::Instant{120, 0});
  EXPECT_TRUE(running.action.is_none());
  EXPECT_FALSE(running.keep_ticking);
}

// A service that records the jobs it is given and answers nothing by itself.
class RecordingContainerService final : public machine::ContainerService {
 public:
  void run_job(std::uint64_t request, machine::ContainerJob job) override { jobs.emplace_back(request, std::move(job)); }
  void cancel_job(std::uint64_t request) override { cancels.push_back(request); }
  void set_watching(bool on) override { watching.push_back(on); }
  void engine_change_taken() override { ++changes_taken; }
  void set_machine_settings(machine::MachineSettings settings) override { machine_settings.push_back(std::move(settings)); }
  machine::HostCapacity host_capacity() override { return {16384, 8}; }
  std::string machine_name() override { return "vexa"; }

  std::vector<std::pair<std::uint64_t, machine::ContainerJob>> jobs;
  std::vector<std::uint64_t> cancels;
  std::vector<bool> watching;
  std::vector<machine::MachineSettings> machine_settings;
  int changes_taken = 0;
  machine::JobPoster post;
  machine::EngineChangePoster changed;
};

class ContainersAppTest : public ::testing::Test {
 protected:
  ContainersAppTest() {
    auto platform = std::make_unique<FakePlatformServices>();
    platform->preferences_file = settings_dir_.path() / "vexa.ini";
    platform->containers = [this](machine::JobPoster post, machine::EngineChangePoster changed) {
      service_->post = std::move(post);
      service_->changed = std::move(changed);
      return service_;
    };
    serve_fake_shells(*platform, shells_);
    AppParts parts = fake_app_parts(time_, window_, std::move(platform));
    const render::UiPalette palette = render::build_ui_palette(render::AppearanceSettings::defaults(true), true);
    parts.renderer = std::make_unique<render::Renderer>(std::make_unique<render::testing::RecordingBackend>(),
                                                        window_->size.width, window_->size.height, 1.0,
                                                        base::clock_new(time_), palette);
    parts.palette = palette;
    parts.fonts = FontSizes{16.0f, 16.0f, {8, 16, 12, 4}, {8, 16, 12, 4}};
    app_.emplace(std::move(parts));
    app_->window_state().client_width = window_->size.width;
    app_->window_state().client_height = window_->size.height;
    app_->open_initial_session(fake_shell_request());
  }
  void events() { app_->handle_events(drain_app_events(app_->sender())); }
  ContainersPage* current() {
    PageRecord* record = app_->current_page();
    return record != nullptr ? dynamic_cast<ContainersPage*>(record->page.get()) : nullptr;
  }
  // Launches Containers and answers the page's first refresh with the snapshot: the page.
  ContainersPage* launch_page(std::shared_ptr<machine::MachineSnapshot> snapshot) {
    LaunchRequest request;
    request.applet = Applet::Containers;
    if (!app_->launch(request) || current() == nullptr) return nullptr;
    service_->post(service_->jobs.back().first, machine::outcomes::Snapshot{std::move(snapshot)});
    events();
    return current();
  }

  test_support::TempDir settings_dir_;
  std::shared_ptr<base::FakeTimeSource> time_ = std::make_shared<base::FakeTimeSource>();
  std::shared_ptr<FakeWindowHandle> window_ = std::make_shared<FakeWindowHandle>();
  std::shared_ptr<RecordingContainerService> service_ = std::make_shared<RecordingContainerService>();
  std::vector<FakeShell> shells_;
  std::optional<AppCore> app_;
};

// Launching Containers opens a tab showing the page, whose refresh runs through the service
// with the engine watched; outcomes posted from another thread reach the page; an engine change
// refreshes it once; the page's container shell opens as a tab with the shell chosen for it.
TEST_F(ContainersAppTest, TheLaunchedPageRunsItsJobsThroughTheService) {
  LaunchRequest request;
  request.applet = Applet::Containers;
  ASSERT_TRUE(app_->launch(request));
  ContainersPage* page = current();
  ASSERT_NE(page, nullptr);
  ASSERT_EQ(service_->jobs.size(), 1u);
  EXPECT_TRUE(std::holds_alternative<machine::jobs::Refresh>(service_->jobs[0].second));
  EXPECT_EQ(service_->watching, std::vector<bool>{true});

  auto snapshot = running_machine();
  snapshot->containers = {container("c1", "web", machine::ContainerRowState::Running)};
  std::thread([post = service_->post, id = service_->jobs[0].first, snapshot] {
    post(id, machine::outcomes::Snapshot{snapshot});
  }).join();
  events();
  EXPECT_EQ(page->list_items().size(), 1u);

  std::thread([changed = service_->changed] { changed(); }).join();
  events();
  EXPECT_EQ(service_->changes_taken, 1);
  ASSERT_EQ(service_->jobs.size(), 2u);
  EXPECT_TRUE(std::holds_alternative<machine::jobs::Refresh>(service_->jobs[1].second));

  const std::size_t tabs = app_->window_state().focused_leaf().sessions.size();
  ASSERT_TRUE(app_->run_page_action(action(act::kOpenShell), 0));
  EXPECT_EQ(app_->window_state().focused_leaf().sessions.size(), tabs + 1) << "the shell opens in a tab";
}

// The Machine tab's Save goes through the App: the settings file gets the machine's section, the
// machine the new settings, and the tab its "Saved."; a details page opened from a row
// remembers the shell chosen in it, and the next details page starts from it.
TEST_F(ContainersAppTest, MachineSettingsAndShellChoicesAreSaved) {
  LaunchRequest request;
  request.applet = Applet::Containers;
  ASSERT_TRUE(app_->launch(request));
  ContainersPage* page = current();
  ASSERT_NE(page, nullptr);
  auto snapshot = running_machine();
  snapshot->containers = {container("c1", "web", machine::ContainerRowState::Exited)};
  service_->post(service_->jobs[0].first, machine::outcomes::Snapshot{snapshot});
  events();

  page->select_tab(static_cast<std::size_t>(ContainersTab::Machine));
  const PageAction two_processors{kContainersFamily, machine_action::kChoose,
                                  static_cast<std::uint8_t>(MachineField::Processors), kMachineTabGroup, 2};
  (void)app_->run_page_action(two_processors, 1);
  ASSERT_TRUE(page->banner());
  EXPECT_EQ(page->banner()->text, ui_text(TextId::PendingChanges));
  (void)app_->run_page_action(PageAction{kContainersFamily, machine_action::kSave, 0, kMachineTabGroup, 0}, std::nullopt);
  ASSERT_EQ(service_->machine_settings.size(), 1u);
  EXPECT_EQ(service_->machine_settings[0].processors.fixed, 2u);
  EXPECT_EQ(app_->settings().containers.processors.fixed, 2u);
  EXPECT_EQ(page->banner()->text, ui_text(TextId::Saved));
  std::ifstream file(settings_dir_.path() / "vexa.ini");
  const std::string written((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  EXPECT_NE(written.find("[containers]"), std::string::npos) << written;

  page->select_tab(static_cast<std::size_t>(ContainersTab::Containers));
  (void)app_->run_page_action(action(act::kDetails), 0);
  auto* details = dynamic_cast<ContainerDetailsPage*>(app_->current_page()->page.get());
  ASSERT_NE(details, nullptr);
  auto inspected = std::make_shared<machine::ContainerDetails>();
  service_->post(service_->jobs.back().first, machine::outcomes::Details{inspected});
  events();
  (void)app_->run_page_action(PageAction{kContainersFamily, details_action::kChooseShell, 0, kDetailsPageGroup, 2}, 1);
  EXPECT_EQ(app_->settings().container_shells.at("c1"), "/bin/zsh");
  EXPECT_TRUE(app_->perform_action(AppAction::ClosePage{}));
  ASSERT_EQ(current(), page);
  (void)app_->run_page_action(action(act::kDetails), 0);
  auto* again = dynamic_cast<ContainerDetailsPage*>(app_->current_page()->page.get());
  ASSERT_NE(again, nullptr);
  service_->post(service_->jobs.back().first, machine::outcomes::Details{inspected});
  events();
  EXPECT_EQ(again->form_fields()[1].value, "zsh") << "the page's copy of the shell choices was renewed";
}

// From the keyboard: "n" opens the New Container form with the focus in its Name field, so typed
// letters ("c" too, Create's key) go into the name; after Create the focus is on the list, not a
// footer button, and moves to the new container's row once a snapshot lists it, where Enter
// opens its shell.
TEST_F(ContainersAppTest, TheFormStartsInItsNameAndCreateFocusesTheNewRow) {
  LaunchRequest request;
  request.applet = Applet::Containers;
  ASSERT_TRUE(app_->launch(request));
  auto snapshot = running_machine();
  snapshot->images = {machine::ImageRow{"i1", "localhost/busybox:latest", 10, 0}};
  service_->post(service_->jobs[0].first, machine::outcomes::Snapshot{snapshot});
  events();
  const auto type = [&](std::string_view text) {
    for (const char c : text) app_->dispatch_key(testing::char_key(std::string(1, c)));
  };
  type("n");
  auto* form = dynamic_cast<NewContainerPage*>(app_->current_page()->page.get());
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(app_->current_page()->focused_field, 1u);
  type("cache");
  ASSERT_EQ(app_->current_page()->page.get(), form) << "no letter reached Create";
  EXPECT_EQ(base::text_field_text(*form->text_field_mut(1)), "cache");
  ASSERT_TRUE(app_->activate_default_button());

  ContainersPage* page = current();
  ASSERT_NE(page, nullptr);
  const PageRecord& record = *app_->current_page();
  EXPECT_FALSE(record.focused_button);
  ASSERT_TRUE(std::holds_alternative<machine::jobs::CreateContainer>(service_->jobs.back().second));
  service_->post(service_->jobs.back().first, machine::outcomes::Created{"c2222222222222"});
  events();
  ASSERT_TRUE(std::holds_alternative<machine::jobs::Refresh>(service_->jobs.back().second));
  snapshot = running_machine();
  snapshot->containers = {container("c1", "web", machine::ContainerRowState::Running),
                          container("c2222222222222", "cache", machine::ContainerRowState::Running)};
  service_->post(service_->jobs.back().first, machine::outcomes::Snapshot{snapshot});
  events();
  EXPECT_EQ(record.focused_row, 1u);
  EXPECT_FALSE(record.focused_button);
  const std::size_t tabs = app_->window_state().focused_leaf().sessions.size();
  const std::size_t containers_tab = app_->window_state().focused_leaf().active;
  app_->dispatch_key(testing::named_key(NamedKey::Enter));
  EXPECT_EQ(app_->window_state().focused_leaf().sessions.size(), tabs + 1) << "the new container's shell";

  // A later snapshot leaves the focus where the user puts it.
  app_->focus_session(app_->window_state().focused_path, containers_tab);
  ASSERT_EQ(current(), page);
  PageRecord& again = *app_->current_page();
  app_->dispatch_key(testing::named_key(NamedKey::ArrowUp));
  EXPECT_EQ(again.focused_row, 0u);
  (void)app_->run_page_action(action(act::kRefresh), std::nullopt);
  service_->post(service_->jobs.back().first, machine::outcomes::Snapshot{snapshot});
  events();
  EXPECT_EQ(again.focused_row, 0u);
}

// Create Machine, from the Machine tab or from the Containers tab's empty list, on a host whose
// cgroups give the machine no limits (no cgroup v2): the result says so with the success.
TEST_F(ContainersAppTest, CreatingAMachineWithoutLimitsSaysSoWithTheResult) {
  const PageAction from_machine_tab{kContainersFamily, machine_action::kCreate, 0, kMachineTabGroup, 0};
  for (const auto& [tab, create] : {std::pair{ContainersTab::Machine, from_machine_tab},
                                    std::pair{ContainersTab::Containers, action(act::kCreateMachine)}}) {
    SCOPED_TRACE(static_cast<int>(tab));
    auto not_created = std::make_shared<machine::MachineSnapshot>();
    not_created->state = machine::machine_states::NotCreated{};
    ContainersPage* page = launch_page(not_created);
    ASSERT_NE(page, nullptr);
    page->select_tab(static_cast<std::size_t>(tab));
    (void)app_->run_page_action(create, std::nullopt);
    ASSERT_TRUE(std::holds_alternative<machine::jobs::CreateMachine>(service_->jobs.back().second));

    auto created = running_machine();
    created->settings_file.containers = machine::MachineSettings{};
    created->limits = containers::LimitsOutcome(std::unexpect, containers::LimitsGap::NoCgroup);
    service_->post(service_->jobs.back().first, machine::outcomes::Snapshot{created});
    events();
    if (std::holds_alternative<machine::jobs::Refresh>(service_->jobs.back().second)) {
      service_->post(service_->jobs.back().first, machine::outcomes::Snapshot{created});
      events();
    }
    ASSERT_TRUE(page->banner());
    EXPECT_EQ(page->banner()->text, ui_text(TextId::MachineCreated) + " " + *machine::limits_text(created->limits));
    EXPECT_EQ(page->banner()->tone, Banner::kInfo);
    ASSERT_TRUE(app_->perform_action(AppAction::ClosePage{}));
  }
}

// The Machine tab's steppers through the window: "−" and "+" stop at the ends (1 to 8
// processors, then All: "+" at All and "−" at "1" stay), and an arrow key after a click on a
// stepper steps it at once, once.
TEST_F(ContainersAppTest, MachineSteppersStopAtTheEndsAndTakeTheArrowAfterAClick) {
  ContainersPage* page = launch_page(running_machine());
  ASSERT_NE(page, nullptr);
  page->select_tab(static_cast<std::size_t>(ContainersTab::Machine));
  const auto processors = [&] { return page->form_fields().at(1).value.value_or(""); };
  ASSERT_EQ(page->form_fields().at(1).label, "Processors");
  const auto press = [&](std::uint8_t side) {
    app_->handle_window_event(WindowEvent::Paint{});
    const PageRecord& record = *app_->current_page();
    ASSERT_TRUE(record.layout);
    const auto part = std::ranges::find_if(record.layout->field_parts, [&](const render::PageHitPart& p) {
      return p.hit.id == 1 && p.part == side;
    });
    ASSERT_NE(part, record.layout->field_parts.end());
    const render::PixelRect& rect = part->hit.rect;
    const double x = rect.x + rect.width / 2.0;
    const double y = rect.y + rect.height / 2.0 - record.scroll;
    for (const bool pressed : {true, false}) {
      PointerSample::Pointer pointer;
      pointer.position = PointPx{x, y};
      pointer.action = pressed ? PointerAction::Pressed : PointerAction::Released;
      pointer.button = PointerButton{0, 0};
      app_->on_pointer_sample({pointer});
    }
  };
  EXPECT_EQ(processors(), "All (8)");
  press(1);
  EXPECT_EQ(processors(), "All (8)") << "+ at the largest stays";
  press(0);
  EXPECT_EQ(processors(), "8");
  for (int i = 0; i < 7; ++i) press(0);
  EXPECT_EQ(processors(), "1");
  press(0);
  EXPECT_EQ(processors(), "1") << "\u2212 at the lowest stays";
  app_->dispatch_key(testing::named_key(NamedKey::ArrowRight));
  EXPECT_EQ(processors(), "2") << "the arrow after the click steps once";
  app_->dispatch_key(testing::named_key(NamedKey::ArrowRight));
  EXPECT_EQ(processors(), "3");
}

// With the machine set to stop when vexa closes, the quit question names the running containers
// it stops: those the open page lists, else those a short listing of the machine finds; a
// machine that does not answer in time gets the question without names; kept running, none.
TEST_F(ContainersAppTest, TheQuitQuestionNamesTheContainersItStops) {
  auto listed = running_machine();
  listed->containers = {container("c1", "web", machine::ContainerRowState::Running),
                        container("c2", "old", machine::ContainerRowState::Exited)};
  ASSERT_NE(launch_page(listed), nullptr);
  const auto asked = [&]() -> std::string { return app_->prompt() ? app_->prompt()->body : "<none>"; };
  EXPECT_FALSE(app_->request_quit());
  EXPECT_EQ(asked(), quit_message(0) + "\nThe container web is running; it will be stopped.");
  ASSERT_TRUE(app_->run_pending_prompt());

  ASSERT_TRUE(app_->perform_action(AppAction::ClosePage{}));
  ASSERT_EQ(current(), nullptr);
  const std::size_t jobs = service_->jobs.size();
  EXPECT_FALSE(app_->request_quit());
  EXPECT_EQ(asked(), "<none>") << "nothing asks before the listing";
  ASSERT_EQ(service_->jobs.size(), jobs + 1);
  ASSERT_TRUE(std::holds_alternative<machine::jobs::Refresh>(service_->jobs.back().second));
  EXPECT_FALSE(std::get<machine::jobs::Refresh>(service_->jobs.back().second).start);
  auto two = running_machine();
  two->containers = {container("c1", "web", machine::ContainerRowState::Running),
                     container("c3", "db", machine::ContainerRowState::Running)};
  service_->post(service_->jobs.back().first, machine::outcomes::Snapshot{two});
  events();
  EXPECT_EQ(asked(), quit_message(0) + "\n2 containers are running; they will be stopped: web, db.");
  ASSERT_TRUE(app_->run_pending_prompt());

  EXPECT_FALSE(app_->request_quit());
  const std::uint64_t unanswered = service_->jobs.back().first;
  time_->advance(ContainerLink::kQuitListingLimit);
  app_->tick(time_->monotonic_now());
  EXPECT_EQ(asked(), quit_message(0)) << "asked without names once the wait ran out";
  ASSERT_TRUE(app_->run_pending_prompt());
  service_->post(unanswered, machine::outcomes::Snapshot{two});
  events();
  EXPECT_EQ(asked(), "<none>") << "the late answer asks nothing";

  // The machine kept running stops nothing: nothing to name, nothing listed.
  Settings kept = app_->settings();
  kept.containers.keep_running = true;
  ASSERT_TRUE(app_->save_machine_settings(kept.containers));
  const std::size_t before = service_->jobs.size();
  EXPECT_FALSE(app_->request_quit());
  EXPECT_EQ(asked(), quit_message(0));
  EXPECT_EQ(service_->jobs.size(), before);
}

// A running container's age is counted from its start on the App's clock, an exited one's from
// its end, so they advance while the page stays open with no new listing, the containers timer
// still waking it; a row without a start or an end keeps the listing's text.
TEST_F(ContainersAppTest, ContainerAgesAdvanceWhileThePageIsOpen) {
  const std::int64_t now = time_->wall_now().millis_since_epoch / 1000;
  auto listed = running_machine();
  listed->containers = {container("c1", "web", machine::ContainerRowState::Running, "Up 5 minutes"),
                        container("c2", "old", machine::ContainerRowState::Running, "Up 2 hours"),
                        container("c3", "job", machine::ContainerRowState::Exited, "Exited (3) 5 minutes ago"),
                        container("c4", "was", machine::ContainerRowState::Exited, "Exited (1) 2 hours ago")};
  listed->containers[0].started = now - 5 * 60;
  listed->containers[2].exited = now - 5 * 60;
  listed->containers[2].exit_code = 3;
  ContainersPage* page = launch_page(listed);
  ASSERT_NE(page, nullptr);
  const std::string dot = " \u00b7 ";
  const auto details = [&] {
    std::vector<std::string> shown;
    for (const ListItem& item : page->list_items()) {
      shown.push_back(item.detail.substr(item.detail.find(dot) + dot.size()));
    }
    return shown;
  };
  EXPECT_EQ(details(), (std::vector<std::string>{"Up 5 minutes", "Up 2 hours", "Exited (3) 5 minutes ago",
                                                 "Exited (1) 2 hours ago"}));
  std::optional<base::Instant> wake;
  for (int second = 0; second < 120; ++second) {
    time_->advance(base::Duration{1, 0});
    wake = app_->tick(time_->monotonic_now());
  }
  EXPECT_EQ(details(), (std::vector<std::string>{"Up 7 minutes", "Up 2 hours", "Exited (3) 7 minutes ago",
                                                 "Exited (1) 2 hours ago"}));
  ASSERT_TRUE(wake);
  EXPECT_LE(*wake, time_->monotonic_now() + base::Duration(60, 0)) << "the page wakes for the next minute";
}

// The containers timer wakes the page when a shown age next reads differently, the earliest
// across rows, and not in between: the page is redrawn at each change and at no other tick.
TEST_F(ContainersAppTest, ThePageRedrawsWhenAnAgeChangesAndNotBetween) {
  const std::int64_t now = time_->wall_now().millis_since_epoch / 1000;
  auto listed = running_machine();
  listed->containers = {container("c1", "web", machine::ContainerRowState::Running),
                        container("c2", "job", machine::ContainerRowState::Exited),
                        container("c3", "new", machine::ContainerRowState::Created, "Created")};
  listed->containers[0].started = now - 150;  // "2 minutes" until 180 s: 30 s on
  listed->containers[1].exited = now - 3 * 3600 + 20 * 60;  // "3 hours" for 50 minutes more
  listed->containers[1].exit_code = 0;
  ContainersPage* page = launch_page(listed);
  ASSERT_NE(page, nullptr);
  // The refresh's own tick, a second on.
  time_->advance(base::Duration{1, 0});
  (void)app_->tick(time_->monotonic_now());
  std::vector<int> redrawn;
  std::vector<std::string> first_rows;
  for (int second = 2; second <= 100 * 60; ++second) {
    time_->advance(base::Duration{1, 0});
    const int before = window_->redraw_requests;
    (void)app_->tick(time_->monotonic_now());
    if (window_->redraw_requests == before) continue;
    redrawn.push_back(second);
    first_rows.push_back(page->list_items()[0].detail);
  }
  // The running row changes at 180 s of age and each minute on up to "About an hour" at 3600 s,
  // which holds until "2 hours" at 5400 s; the exited row changes at 3.5 hours.
  std::vector<int> changes;
  for (int age = 180; age <= 3600; age += 60) changes.push_back(age - 150);
  changes.push_back(5400 - 150);
  changes.push_back(3 * 3600 + 1800 - (3 * 3600 - 20 * 60));
  std::sort(changes.begin(), changes.end());
  EXPECT_EQ(redrawn, changes);
  ASSERT_FALSE(first_rows.empty());
  EXPECT_NE(first_rows[0].find("3 minutes"), std::string::npos) << first_rows[0];
}

// A container's tab names the shell it started, which is /bin/sh in place of the /bin/bash its
// image lacks: the container's details show that shell, both the details open as the tab starts
// and details opened after, until one is chosen there.
TEST_F(ContainersAppTest, DetailsShowTheShellTheContainersTabStarted) {
  auto listed = running_machine();
  listed->containers = {container("c1", "web", machine::ContainerRowState::Running),
                        container("c2", "db", machine::ContainerRowState::Running)};
  ASSERT_NE(launch_page(listed), nullptr);
  auto inspected = std::make_shared<machine::ContainerDetails>();
  inspected->running = true;
  inspected->shell = "/bin/bash";
  const auto open_details = [&](std::size_t row) -> ContainerDetailsPage* {
    (void)app_->run_page_action(action(act::kDetails), row);
    auto* details = dynamic_cast<ContainerDetailsPage*>(app_->current_page()->page.get());
    if (details == nullptr) return nullptr;
    service_->post(service_->jobs.back().first, machine::outcomes::Details{inspected});
    events();
    return details;
  };
  const auto shown_shell = [](const ContainerDetailsPage& details) { return details.form_fields().at(1).value; };
  ContainerDetailsPage* details = open_details(0);
  ASSERT_NE(details, nullptr);
  EXPECT_EQ(shown_shell(*details), "bash") << "the container's own before a tab starts";

  const std::size_t before = shells_.size();
  const DockPath path = app_->window_state().focused_path;
  const std::size_t containers_tab = app_->window_state().focused_leaf().active;
  ASSERT_TRUE(app_->run_page_action(PageAction{kContainersFamily, details_action::kOpenShell, 0, kDetailsPageGroup, 0},
                                    std::nullopt));
  ASSERT_EQ(shells_.size(), before + 1);
  session::SessionNotice started = session::empty_session_notice(session::NoticeKind::Container);
  started.program = "/bin/sh";
  shells_.back().notify(started);
  app_->handle_events({AppEvent::RequestFrame{}});
  time_->advance(base::Duration::from_millis(20));
  app_->handle_events({AppEvent::RequestFrame{}});
  EXPECT_EQ(shown_shell(*details), "sh") << "the open details";

  (void)app_->focus_session(path, containers_tab);
  ASSERT_EQ(app_->current_page()->page.get(), details);
  EXPECT_TRUE(app_->perform_action(AppAction::ClosePage{}));
  ContainerDetailsPage* again = open_details(0);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(shown_shell(*again), "sh") << "details opened after";
  (void)app_->run_page_action(PageAction{kContainersFamily, details_action::kChooseShell, 0, kDetailsPageGroup, 2},
                              std::nullopt);
  EXPECT_EQ(shown_shell(*again), "zsh") << "a chosen shell";
  EXPECT_TRUE(app_->perform_action(AppAction::ClosePage{}));
  ContainerDetailsPage* other = open_details(1);
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(shown_shell(*other), "bash") << "another container's details";
}

// Without a container service every job is answered with the missing service's text.
TEST(ContainersAppNoServiceTest, JobsAreAnsweredWithTheMissingService) {
  auto time = std::make_shared<base::FakeTimeSource>();
  auto window = std::make_shared<FakeWindowHandle>();
  AppCore app(fake_app_parts(time, window, std::make_unique<FakePlatformServices>()));
  app.open_initial_session(fake_shell_request());
  LaunchRequest request;
  request.applet = Applet::Containers;
  ASSERT_TRUE(app.launch(request));
  app.handle_events(drain_app_events(app.sender()));
  const auto* page = dynamic_cast<const ContainersPage*>(app.current_page()->page.get());
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(page->banner());
  EXPECT_EQ(page->banner()->text, ui_text(TextId::PodmanMissing));
}

}  // namespace
}  // namespace vexa::app
