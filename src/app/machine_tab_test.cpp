// The Machine tab driven by snapshots, choices, saves and scripted job outcomes.
#include "app/containers/machine_tab.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/containers/containers_page.h"
#include "app/model/page_event.h"
#include "app/testing/page_answers.h"
#include "base/fake_time_source.h"
#include "base/text.h"

namespace vexa::app {
namespace {

using testing::job_of;
using testing::labels;

namespace act = machine_action;
using base::TextId;

std::string ui_text(TextId id) { return base::text_string(id); }

// Builds the action a press on the tab would send, with family and group fixed to the Machine tab.
// For kChoose the value names a choice but is not its place in the shown list: CreateSavesFirst
// sends 2 for Memory and gets 2048 MB, whereas place 2, counted from zero, in the 16384 MB host's
// list is 4 GB. Actions such as kSave and kStop leave field and value at their defaults.
PageAction tab_action(std::uint8_t code, MachineField field = MachineField::Processors, std::uint64_t value = 0) {
  return PageAction{kContainersFamily, code, static_cast<std::uint8_t>(field), kMachineTabGroup, value};
}

// Sets the state alone. Disk use, limits and the settings file keep their defaults, so a test that
// depends on one of them has to fill it in.
machine::MachineSnapshot snapshot_of(machine::MachineState state) {
  machine::MachineSnapshot snapshot;
  snapshot.state = state;
  return snapshot;
}

// Overloads the labels brought in by the using declaration, which the tests call on buttons; the
// argument type picks between the two.
std::vector<std::string> labels(const std::vector<FieldChoice>& choices) {
  std::vector<std::string> out;
  for (const FieldChoice& choice : choices) out.push_back(choice.label);
  return out;
}


// Finds the field by identity, because its position moves as other fields come and go. The result
// is nullopt when the field is not shown or has no choice list; a field that has a list with
// nothing in it gives an empty vector instead.
std::optional<std::vector<std::string>> choices_of(const MachineTab& tab, MachineField field) {
  const std::vector<MachineField> fields = tab.fields();
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (fields[i] != field) continue;
    std::optional<std::vector<FieldChoice>> choices = tab.field_choices(i);
    if (!choices) return std::nullopt;
    return labels(*choices);
  }
  return std::nullopt;
}


// Unwraps two variants, the AppAction and then the SettingsAction inside it, and gives nullopt
// when either holds something else. The settings are copied out, so the same answer can be read
// twice, as CreateSavesFirst does.
std::optional<machine::MachineSettings> saved_settings(AppAction& answer) {
  auto* change = std::get_if<AppAction::ChangeSettings>(&answer.value);
  if (change == nullptr) return std::nullopt;
  auto* save = std::get_if<SettingsAction::SaveMachine>(&change->action.value);
  if (save == nullptr) return std::nullopt;
  return save->settings;
}

// Picks DNS choice 2, which brings up the servers text, and then types into it. The choice has to
// come first, since fields() is read afterwards to find the new field. The loop writes to each
// field that has a TextField, so another text field on the tab would receive the text too.
void choose_dns_servers(MachineTab& tab, std::string_view text) {
  (void)tab.handle_action(tab_action(act::kChoose, MachineField::Dns, 2));
  const std::vector<MachineField> fields = tab.fields();
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (base::TextField* field = tab.text_field(i)) base::text_field_set_text(*field, text);
  }
}

// The DNS servers text: commas, blanks and empty pieces split it; one to three addresses of
// either family pass, anything else makes the form invalid and blocks Save.
TEST(MachineTabTest, DnsServersText) {
  // Each case pairs the typed text with the servers expected from it, or nullopt where the form
  // must be invalid. An empty piece is dropped, so the third case still gives two addresses, but
  // one bad piece such as "abc" fails the whole text. The empty text fails for having no address,
  // and the one with four for having too many.
  const std::vector<std::pair<std::string, std::optional<std::vector<std::string>>>> cases{
      {"192.0.2.1, 198.51.100.2", std::vector<std::string>{"192.0.2.1", "198.51.100.2"}},
      {"192.0.2.1 198.51.100.2", std::vector<std::string>{"192.0.2.1", "198.51.100.2"}},
      {"192.0.2.1,,198.51.100.2", std::vector<std::string>{"192.0.2.1", "198.51.100.2"}},
      {"2001:db8::1", std::vector<std::string>{"2001:db8::1"}},
      {"", std::nullopt},
      {"192.0.2.1,192.0.2.2,192.0.2.3,192.0.2.4", std::nullopt},
      {"192.0.2.1, abc", std::nullopt},
  };
  for (const auto& [text, servers] : cases) {
    // A new tab for each case keeps text and choices from carrying over. The host pair is memory
    // in MB and then processors, which is why other tests see "Half (4 GB)" and "All (4)" for
    // {8192, 4}.
    MachineTab tab(machine::MachineSettings{}, {8192, 4}, "vexa");
    choose_dns_servers(tab, text);
    const std::optional<machine::MachineSettings> settings = tab.form_settings();
    // Stops the test on a mismatch, which also makes the dereference of servers below valid:
    // settings and servers are then both present or both absent.
    ASSERT_EQ(settings.has_value(), servers.has_value()) << text;
    if (settings) {
      EXPECT_EQ(settings->dns.servers, *servers) << text;
      EXPECT_TRUE(tab.has_changes());
      EXPECT_EQ(labels(tab.buttons()).front(), "Save");
    } else {
      // An invalid form does not count as changed, even though the DNS choice has moved off its
      // default. That is why Save is missing from the buttons below while Restore All remains as
      // the way back.
      EXPECT_FALSE(tab.has_changes()) << text;
      EXPECT_EQ(tab.banner()->text, ui_text(TextId::DnsServersInvalid));
      EXPECT_EQ(tab.banner()->tone, Banner::kWarning);
      // Sends Save although no button offers it, so the check covers the handler itself and not
      // just the button list.
      AppAction save = tab.handle_action(tab_action(act::kSave));
      EXPECT_TRUE(save.is_none()) << "an invalid form is not saved";
      EXPECT_EQ(labels(tab.buttons()), std::vector<std::string>{"Restore All"});
    }
  }
  // Back to the service's own servers: the field goes, its text stays, nothing has changed.
  MachineTab tab(machine::MachineSettings{}, {8192, 4}, "vexa");
  choose_dns_servers(tab, "192.0.2.1");
  (void)tab.handle_action(tab_action(act::kChoose, MachineField::Dns, 0));
  // Text left over from choice 2 must not count as a change while another DNS choice is active.
  EXPECT_FALSE(tab.has_changes());
  (void)tab.handle_action(tab_action(act::kChoose, MachineField::Dns, 2));
  EXPECT_TRUE(tab.has_changes()) << "the servers text was kept";
}

// Choice lists follow the host's processors, memory and drive; the steppers' lists are in the
// order of what they give, auto among the fixed values.
TEST(MachineTabTest, ChoiceListsFollowTheHost) {
  // Half of 3000 MB is 1500 MB, which sorts between 1 GB (1024 MB) and 2 GB (2048 MB). The next
  // size, 4 GB, is more than the host has and is left out.
  const MachineTab one_cpu(machine::MachineSettings{}, {3000, 1}, "vexa");
  EXPECT_EQ(choices_of(one_cpu, MachineField::Processors), (std::vector<std::string>{"1", "All (1)"}));
  EXPECT_EQ(choices_of(one_cpu, MachineField::Memory),
            (std::vector<std::string>{"1 GB", "Half (1500 MB)", "2 GB"}));
  // Half of 16384 MB equals the fixed 8 GB. Both entries stay, with the automatic one after the
  // fixed one, and a size equal to the host's whole memory is still offered.
  const MachineTab big(machine::MachineSettings{}, {16384, 2}, "vexa");
  EXPECT_EQ(choices_of(big, MachineField::Memory),
            (std::vector<std::string>{"1 GB", "2 GB", "4 GB", "8 GB", "Half (8 GB)", "16 GB"}));
  // With 512 MB the 1 GB entry is listed although it exceeds the host's memory, so there is a
  // fixed size to choose even here. Half, at 256 MB, sorts before it.
  const MachineTab small(machine::MachineSettings{}, {512, 2}, "vexa");
  EXPECT_EQ(choices_of(small, MachineField::Memory), (std::vector<std::string>{"Half (256 MB)", "1 GB"}));
  EXPECT_EQ(choices_of(small, MachineField::IdleStop),
            (std::vector<std::string>{"30 s", "1 min 0 s", "5 min 0 s", "15 min 0 s", "1 h 0 min"}));
  EXPECT_EQ(choices_of(small, MachineField::Gpu), (std::vector<std::string>{"On", "Off"}));

  // Each case gives the drive's total bytes, the sizes offered and the size shown by default.
  // Sizes double from 64 GB and end with the drive's own size, so 300 GB gives 64, 128, 256 and
  // 300. The defaults fit the drive's size held between 1 GB and 1 TB: 300 GB stays, 512 MB rises
  // to 1 GB and 4 TB drops to 1 TB.
  for (const auto& [total, sizes, shown] :
       std::vector<std::tuple<std::uint64_t, std::vector<std::string>, std::string>>{
           {300ULL << 30, {"64 GB", "128 GB", "256 GB", "300 GB"}, "300 GB"},
           {512ULL << 20, {"1 GB"}, "1 GB"},
           {4096ULL << 30, {"64 GB", "128 GB", "256 GB", "512 GB", "1 TB", "2 TB", "4 TB"}, "1 TB"},
       }) {
    MachineTab tab(machine::MachineSettings{}, {8192, 4}, "vexa");
    machine::MachineSnapshot snapshot = snapshot_of(machine::machine_states::NotCreated{});
    snapshot.disk = machine::MachineDiskUsage{0, 0, total};
    tab.take_snapshot(snapshot);
    EXPECT_EQ(choices_of(tab, MachineField::DiskSize), sizes) << total;
    EXPECT_EQ(tab.value_text(MachineField::DiskSize), shown) << total;
  }

  // A made machine keeps its disk: no choices, the size it was made with.
  MachineTab made(machine::MachineSettings{}, {8192, 4}, "vexa");
  machine::MachineSnapshot snapshot = snapshot_of(machine::machine_states::Running{});
  // The size recorded when the machine was made is what the field shows, in place of a default
  // worked out from the drive.
  snapshot.settings_file.made_disk_gb = 256;
  made.take_snapshot(snapshot);
  // An empty list rather than nullopt: the field is still shown, with nothing to choose. The
  // choice sent below must therefore be ignored.
  EXPECT_EQ(choices_of(made, MachineField::DiskSize), std::vector<std::string>{});
  EXPECT_EQ(made.value_text(MachineField::DiskSize), "256 GB, kept from when the machine was created");
  (void)made.handle_action(tab_action(act::kChoose, MachineField::DiskSize, 0));
  EXPECT_FALSE(made.has_changes());
  // A stale index changes nothing.
  (void)made.handle_action(tab_action(act::kChoose, MachineField::Processors, 99));
  EXPECT_FALSE(made.has_changes());
}

// Fields appear once the state and disk are known, in the fixed order, with their sections.
TEST(MachineTabTest, FieldsAndSections) {
  MachineTab tab(machine::MachineSettings{}, {8192, 4}, "vexa");
  EXPECT_EQ(tab.fields().front(), MachineField::Processors) << "no session name before a snapshot";
  EXPECT_TRUE(tab.buttons().empty()) << "defaults, no changes, no machine state";
  machine::MachineSnapshot snapshot = snapshot_of(machine::machine_states::Stopped{});
  // The values are bytes used, bytes free and the drive's total. 3,670,016 / 1,048,576 is 3.5,
  // giving "3.5 MB used", and 1 << 40 gives "1.0 TB free".
  snapshot.disk = machine::MachineDiskUsage{3'670'016, 1ULL << 40, 2ULL << 40};
  tab.take_snapshot(snapshot);
  const std::vector<FormField> fields = tab.form_fields();
  std::vector<std::pair<std::string, std::string>> shown;
  // A section name is set on the first field of its section, and the fields after it belong to the
  // same section until the next name. They appear here as empty strings.
  for (const FormField& field : fields) shown.emplace_back(field.label, field.section.value_or(""));
  EXPECT_EQ(shown, (std::vector<std::pair<std::string, std::string>>{{"Session name", "Machine"},
                                                                     {"Space", ""},
                                                                     {"Processors", "Resources"},
                                                                     {"Memory", ""},
                                                                     {"Disk size", ""},
                                                                     {"Stop when idle after", ""},
                                                                     {"Keep running after vexa closes", ""},
                                                                     {"Mode", "Network"},
                                                                     {"DNS", ""},
                                                                     {"GPU for containers", "Hardware"}}));
  EXPECT_EQ(fields[0].value, "vexa");
  EXPECT_EQ(fields[1].value, "3.5 MB used on this computer \u00b7 1.0 TB free on its drive");
  // Default settings are automatic values, so the text names both the rule and what it gives on
  // this host: all 4 processors, and half of 8192 MB.
  EXPECT_EQ(fields[2].value, "All (4)");
  EXPECT_EQ(fields[3].value, "Half (4 GB)");
  EXPECT_EQ(tab.badge()->text, "Off");
  EXPECT_EQ(labels(tab.buttons()), (std::vector<std::string>{"Start Machine", "Delete Machine"}));
}

// What a save says depends on whether the running machine was started with other settings.
TEST(MachineTabTest, SaveMessages) {
  // These settings play two parts: what the tab opens with as saved, and what the running machine
  // reports it was started with. The two agree until a choice is made.
  machine::MachineSettings started;
  machine::MachineSnapshot running = snapshot_of(machine::machine_states::Running{});
  running.settings_file.containers = started;
  // Runs one whole save on a new tab: choose, send Save, report success with the very settings the
  // tab handed out, and return the banner's text, empty without a banner. The ASSERT macros need a
  // function returning void, so the checks here are EXPECT and value_or covers a missing value.
  const auto save_after = [&](MachineField field, std::uint64_t value, const machine::MachineSnapshot& snapshot) {
    MachineTab tab(started, {8192, 4}, "vexa");
    tab.take_snapshot(snapshot);
    (void)tab.handle_action(tab_action(act::kChoose, field, value));
    AppAction save = tab.handle_action(tab_action(act::kSave));
    const std::optional<machine::MachineSettings> settings = saved_settings(save);
    EXPECT_TRUE(settings);
    // A plain save has no follow-up. An action comes back from settings_saved when a create was
    // waiting for it, as in CreateSavesFirst.
    EXPECT_TRUE(tab.settings_saved(true, settings.value_or(machine::MachineSettings{})).is_none());
    return tab.banner().value_or(Banner{}).text;
  };
  // Of these three changes to a running machine, the processors one asks for a restart, while
  // keep-running and DNS choice 1 are simply saved. With the machine stopped, even the processors
  // change needs no restart message.
  EXPECT_EQ(save_after(MachineField::Processors, 2, running), ui_text(TextId::SavedRestartMachine));
  EXPECT_EQ(save_after(MachineField::KeepRunning, 1, running), ui_text(TextId::Saved));
  EXPECT_EQ(save_after(MachineField::Dns, 1, running), ui_text(TextId::Saved));
  EXPECT_EQ(save_after(MachineField::Processors, 2, snapshot_of(machine::machine_states::Stopped{})), ui_text(TextId::Saved));

  // The saved settings differ from the running ones: the banner asks for a restart.
  MachineTab tab(started, {8192, 4}, "vexa");
  machine::MachineSnapshot other = running;
  // One differing field is enough. The tab has no unsaved choice at this point, so the banner
  // comes from comparing its saved settings with the machine's.
  other.settings_file.containers->gpu = true;
  tab.take_snapshot(other);
  EXPECT_EQ(tab.banner()->text, ui_text(TextId::MachineSettingsPending));

  // A failed write keeps the changes.
  (void)tab.handle_action(tab_action(act::kChoose, MachineField::Memory, 1));
  // The failure message takes the place of the pending-settings banner, and the choice stays in
  // the form so that Save can be sent again.
  EXPECT_TRUE(tab.settings_saved(false, started).is_none());
  EXPECT_EQ(tab.banner()->text, ui_text(TextId::SettingsNotSaved));
  EXPECT_TRUE(tab.has_changes());
}

// A running machine without its limits says why; a stopped one, or one that has them, says nothing.
TEST(MachineTabTest, LimitsNotEnforcedAreSaid) {
  machine::MachineSnapshot running = snapshot_of(machine::machine_states::Running{});
  // Gives the machine the same settings as the tab, so no pending-settings banner stands in place
  // of the one about limits.
  running.settings_file.containers = machine::MachineSettings{};
  // LimitsOutcome holds either a string, when the limits are in force, or the gap that explains
  // why they are not; std::unexpect builds the second kind.
  running.limits = containers::LimitsOutcome(std::unexpect, containers::LimitsGap::NoCgroup);
  MachineTab tab({}, {8192, 4}, "vexa");
  tab.take_snapshot(running);
  ASSERT_TRUE(tab.banner());
  EXPECT_EQ(tab.banner()->text, machine::limits_text(running.limits));
  running.limits = containers::LimitsOutcome("/vexa-engine-vexa");
  // The banner follows the latest snapshot, so it goes without any action once the limits are
  // reported in place.
  tab.take_snapshot(running);
  EXPECT_FALSE(tab.banner());
  machine::MachineSnapshot stopped = snapshot_of(machine::machine_states::Stopped{});
  stopped.limits = containers::LimitsOutcome(std::unexpect, containers::LimitsGap::NoCgroup);
  tab.take_snapshot(stopped);
  EXPECT_FALSE(tab.banner());
}

// Create Machine with changes saves first and creates only after the save went through; with
// an invalid form it creates at once with the saved settings.
TEST(MachineTabTest, CreateSavesFirst) {
  MachineTab tab(machine::MachineSettings{}, {8192, 4}, "vexa");
  tab.take_snapshot(snapshot_of(machine::machine_states::NotCreated{}));
  EXPECT_EQ(labels(tab.buttons()), std::vector<std::string>{"Create Machine"});
  (void)tab.handle_action(tab_action(act::kChoose, MachineField::Memory, 2));
  EXPECT_EQ(labels(tab.buttons()), (std::vector<std::string>{"Save", "Create Machine", "Restore All"}));
  EXPECT_EQ(tab.buttons()[0].style, FooterButton::kPlain);
  // With unsaved changes, Create answers with a save instead of a job, and the tab remembers that
  // a create is due until settings_saved reports back.
  AppAction create = tab.handle_action(tab_action(act::kCreate));
  const std::optional<machine::MachineSettings> settings = saved_settings(create);
  ASSERT_TRUE(settings);
  EXPECT_EQ(settings->memory_mb.fixed, 2048u);
  // A failed save also drops the waiting create. The changes remain, so the second Create below
  // starts again with a save.
  EXPECT_TRUE(tab.settings_saved(false, machine::MachineSettings{}).is_none()) << "no create after a failed save";
  EXPECT_FALSE(tab.job_pending());

  AppAction again = tab.handle_action(tab_action(act::kCreate));
  ASSERT_TRUE(saved_settings(again));
  AppAction after_save = tab.settings_saved(true, *saved_settings(again));
  const auto job = job_of(after_save);
  ASSERT_TRUE(job);
  EXPECT_TRUE(std::holds_alternative<machine::jobs::CreateMachine>(job->job));
  // The badge has no seconds yet because the tab has had no tick since the job began.
  EXPECT_EQ(tab.badge()->text, "Creating\u2026");

  MachineTab invalid(machine::MachineSettings{}, {8192, 4}, "vexa");
  invalid.take_snapshot(snapshot_of(machine::machine_states::NotCreated{}));
  // The form now has no valid settings to hand out, so there is nothing to save first and Create
  // answers with the job straight away.
  choose_dns_servers(invalid, "abc");
  AppAction direct = invalid.handle_action(tab_action(act::kCreate));
  const auto direct_job = job_of(direct);
  ASSERT_TRUE(direct_job);
  EXPECT_TRUE(std::holds_alternative<machine::jobs::CreateMachine>(direct_job->job));
}

// Machine jobs: confirmations, one at a time, the badge with the time taken, and only the
// tab's own final outcome taken.
TEST(MachineTabTest, JobsAndTheirOutcomes) {
  MachineTab tab(machine::MachineSettings{}, {8192, 4}, "vexa");
  tab.take_snapshot(snapshot_of(machine::machine_states::Running{}));
  EXPECT_EQ(labels(tab.buttons()), (std::vector<std::string>{"Restart Machine", "Stop Machine", "Delete Machine"}));
  // Stopping takes two actions: kAskStop answers with a prompt, and the prompt carries kStop,
  // which comes back to the page on confirming. The tab does not count as busy in between.
  AppAction ask = tab.handle_action(tab_action(act::kAskStop));
  auto* prompt = std::get_if<AppAction::Prompt>(&ask.value);
  ASSERT_NE(prompt, nullptr);
  EXPECT_EQ(prompt->title, ui_text(TextId::StopMachineTitle));
  EXPECT_EQ(std::get<PromptAction::RunPageAction>(prompt->action.value).action, tab_action(act::kStop));
  EXPECT_TRUE(tab.handle_action(tab_action(act::kStart)).is_none()) << "a running machine is not started";

  // Sent directly, kStop starts the job without asking again. The request number in it is what
  // ties a later outcome to this tab.
  AppAction stop = tab.handle_action(tab_action(act::kStop));
  const auto job = job_of(stop);
  ASSERT_TRUE(job);
  EXPECT_TRUE(std::holds_alternative<machine::jobs::StopMachine>(job->job));
  EXPECT_TRUE(tab.handle_action(tab_action(act::kRestart)).is_none()) << "one machine job at a time";
  (void)tab.handle_action(tab_action(act::kChoose, MachineField::Gpu, 1));
  EXPECT_FALSE(tab.has_changes()) << "no choices while a job runs";
  // An action carries no time, so counting starts at the first tick after the job began: 112 - 100
  // gives the 12 s below.
  tab.tick(base::Instant{100, 0});
  tab.tick(base::Instant{112, 0});
  EXPECT_EQ(tab.badge()->text, "Stopping\u2026 12 s");

  // Returning false leaves the outcome to others and the job pending. Both refusals have to come
  // before the matching Done, which ends the job.
  EXPECT_FALSE(tab.on_job_outcome({job->request + 1, machine::outcomes::Done{}})) << "another request";
  EXPECT_FALSE(tab.on_job_outcome({job->request, machine::outcomes::Stage{machine::JobStage::MachineReady, 0}})) << "not final";
  EXPECT_TRUE(tab.on_job_outcome({job->request, machine::outcomes::Done{}}));
  EXPECT_FALSE(tab.job_pending());
  EXPECT_EQ(tab.banner()->text, ui_text(TextId::MachineOff));

  // Done ends the job but carries no machine state. Start is refused while the last snapshot says
  // Running, so a new snapshot is needed first.
  tab.take_snapshot(snapshot_of(machine::machine_states::Stopped{}));
  AppAction start = tab.handle_action(tab_action(act::kStart));
  const auto started = job_of(start);
  ASSERT_TRUE(started);
  // Starting a stopped machine goes through the same job type as a restart.
  EXPECT_TRUE(std::holds_alternative<machine::jobs::RestartMachine>(started->job));
  // A failure is final too: the tab takes it and shows it as a warning.
  EXPECT_TRUE(tab.on_job_outcome({started->request, machine::outcomes::Failed{machine::ContainerError(machine::ContainerErrorKind::ServiceMissing)}}));
  EXPECT_EQ(tab.banner()->tone, Banner::kWarning);
}

// The Containers page hands the Machine tab its fields, buttons and actions on that tab only.
TEST(MachineTabTest, TheContainersPageShowsTheTab) {
  ContainersPage page(ContainersPageSetup{
      {8192, 4}, {}, machine::MachineSettings{}, "vexa", base::clock_new(std::make_shared<base::FakeTimeSource>()), {}});
  AppAction open = page.open_action();
  const auto refresh = job_of(open);
  ASSERT_TRUE(refresh);
  auto snapshot = std::make_shared<machine::MachineSnapshot>();
  snapshot->state = machine::machine_states::Running{};
  // The result must carry the request number of the page's own refresh. The event is an optional
  // because the page empties it when it takes the result, which is checked after the stop job.
  std::optional<PageEvent> event = PageEvent{ContainerJobResult{refresh->request, machine::outcomes::Snapshot{snapshot}}};
  (void)page.on_task_result(event);
  EXPECT_TRUE(page.form_fields().empty());
  ASSERT_EQ(page.tabs().size(), 5u);
  page.select_tab(static_cast<std::size_t>(ContainersTab::Machine));
  // One fewer than the ten in FieldsAndSections, whose snapshot also had disk use.
  EXPECT_EQ(page.form_fields().size(), 9u);
  EXPECT_EQ(labels(page.buttons()), (std::vector<std::string>{"Restart Machine", "Stop Machine", "Delete Machine"}));
  AppAction stop = page.handle_action(tab_action(act::kStop), std::nullopt);
  const auto job = job_of(stop);
  ASSERT_TRUE(job);
  // While the tab's job runs, the page as a whole reports its buttons disabled.
  EXPECT_FALSE(page.buttons_enabled());
  event = PageEvent{ContainerJobResult{job->request, machine::outcomes::Done{}}};
  AppAction after = page.on_task_result(event);
  EXPECT_FALSE(event.has_value());
  const auto next = job_of(after);
  // Done says nothing about the machine's new state, so the page asks for a fresh snapshot by
  // itself.
  ASSERT_TRUE(next) << "the page refreshes after a machine job";
  EXPECT_TRUE(std::holds_alternative<machine::jobs::Refresh>(next->job));
}

}  // namespace
}  // namespace vexa::app
