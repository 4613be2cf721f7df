// ContainersPage: the per-user container machine's containers, images, volumes and networks,
// shown from the last machine snapshot and changed only through container jobs, whose outcomes
// come back under the request numbers the page holds. One job runs at a time beside a refresh.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "app/containers/container_form_result.h"
#include "app/containers/machine_tab.h"
#include "app/model/app_action.h"
#include "app/model/page.h"
#include "app/model/page_requests.h"
#include "base/clock.h"
#include "machine/container_job.h"
#include "machine/job_outcome.h"
#include "machine/machine_snapshot.h"
#include "machine/container_service.h"

namespace vexa::app {

// The page's action family; PageAction::code is the action, arg its argument.
inline constexpr std::uint8_t kContainersFamily = 15;

namespace containers_action {
inline constexpr std::uint8_t kOpenShell = 0;
inline constexpr std::uint8_t kLogs = 1;
inline constexpr std::uint8_t kDetails = 2;
inline constexpr std::uint8_t kStart = 3;
inline constexpr std::uint8_t kStop = 4;
inline constexpr std::uint8_t kRestart = 5;
inline constexpr std::uint8_t kAskDelete = 6;
inline constexpr std::uint8_t kDelete = 7;
inline constexpr std::uint8_t kNewContainer = 8;
inline constexpr std::uint8_t kAskDeleteImage = 9;
inline constexpr std::uint8_t kDeleteImage = 10;
inline constexpr std::uint8_t kNewVolume = 11;
inline constexpr std::uint8_t kAskDeleteVolume = 12;
inline constexpr std::uint8_t kDeleteVolume = 13;
inline constexpr std::uint8_t kNewNetwork = 14;
inline constexpr std::uint8_t kAskDeleteNetwork = 15;
inline constexpr std::uint8_t kDeleteNetwork = 16;
inline constexpr std::uint8_t kStartMachine = 17;
inline constexpr std::uint8_t kCreateMachine = 18;
inline constexpr std::uint8_t kChooseSignal = 19;
inline constexpr std::uint8_t kSendSignal = 20;
inline constexpr std::uint8_t kUntagImage = 21;
inline constexpr std::uint8_t kOpenReadyShell = 22;
inline constexpr std::uint8_t kSizes = 23;
inline constexpr std::uint8_t kRefresh = 24;
inline constexpr std::uint8_t kBuildImage = 25;
inline constexpr std::uint8_t kStopBuild = 26;
inline constexpr std::uint8_t kOpenRowMenu = 27;  // activating an image, volume or network row
}  // namespace containers_action

enum class ContainersTab : std::uint8_t { Containers = 0, Images = 1, Volumes = 2, Networks = 3, Machine = 4 };

// What the page remembers of the job in flight.
namespace job_descriptors {
struct Plain {};
struct DeleteImage { std::string reference; };
struct Sizes {};
struct Build { machine::jobs::BuildImage job; };
struct CreateContainer {
  std::string image;  // the display name of the image reference
  std::string name;   // empty when the user gave none
  bool open_shell = false;
  bool needs_fetch = false;
};
}  // namespace job_descriptors
using JobDescriptor = std::variant<job_descriptors::Plain, job_descriptors::DeleteImage, job_descriptors::Sizes,
                                   job_descriptors::Build, job_descriptors::CreateContainer>;


struct ContainersPageSetup {
  machine::HostCapacity host;
  std::map<std::string, std::string> container_shells;
  machine::MachineSettings machine;
  std::string machine_name;
  base::Clock clock;  // the running rows' ages are counted on its wall time
  // The shell an open tab of the container (by id) started; none without one.
  std::function<std::optional<std::string>(const std::string&)> tab_shell;
};

class ContainersPage final : public Page {
 public:
  static constexpr std::uint64_t kPollSeconds = 5;

  explicit ContainersPage(ContainersPageSetup setup);

  std::string title() const override;
  std::optional<std::string> subtitle() const override;
  std::optional<Banner> status_badge() const override;
  std::optional<Banner> banner() const override;
  bool is_refreshing() const override;
  std::vector<std::string> tabs() const override;
  std::size_t selected_tab() const override { return static_cast<std::size_t>(tab_); }
  void select_tab(std::size_t index) override;
  std::vector<ListItem> list_items() const override;
  std::size_t tab_item_count() const override;
  std::vector<ListItem> tab_items() const override;
  std::string empty_message() const override;
  std::vector<FormField> form_fields() const override;
  std::optional<std::vector<FieldChoice>> field_choices(std::size_t field) const override;
  base::TextField* text_field_mut(std::size_t field) override;
  PageAction refresh_action() const override;
  std::vector<FooterButton> buttons() const override;
  bool buttons_enabled() const override;
  bool has_footer() const override { return true; }
  PageAction item_action(std::size_t row) const override;
  void prepare_item_menu(std::size_t row) override;
  std::optional<std::size_t> take_row_focus() override;
  std::vector<MenuEntry> item_menu(std::size_t row) const override;
  PageAction command_action(std::uint8_t command) const override;
  AppAction handle_action(const PageAction& action, std::optional<std::size_t> selection) override;
  AppAction open_action() override;
  AppAction resume_action() override;
  AppAction on_task_result(std::optional<PageEvent>& event) override;

  // The machine's engine reported a change: refresh, or mark one to follow the refresh in flight.
  [[nodiscard]] AppAction engine_changed();
  struct TickAnswer {
    AppAction action;
    bool keep_ticking = false;
    std::optional<base::Instant> age_change;  // when a shown age next reads differently
  };
  // The containers timer's tick: polls a machine that is off or changed elsewhere, and names
  // the moment a shown container's age next changes, so that it advances.
  [[nodiscard]] TickAnswer tick(base::Instant now);

  // The page is busy while the machine starts or is made, or a job other than a refresh runs.
  [[nodiscard]] bool busy() const;
  // The machine as the page last read it; none before its first read.
  [[nodiscard]] const machine::MachineSnapshot* snapshot() const { return snapshot_.get(); }
  [[nodiscard]] const ContainerFormSlot& form_slot() const { return form_slot_; }
  // A details page remembered a shell: later details pages start from the new choices.
  void set_container_shells(std::map<std::string, std::string> shells) { container_shells_ = std::move(shells); }
  // Drops the shell choices of containers that are gone.
  void forget_container_shells(const std::vector<std::string>& gone);
  // The App tried to save the machine's settings; `settings` are what it holds now.
  [[nodiscard]] AppAction machine_settings_saved(bool ok, const machine::MachineSettings& settings) {
    return machine_.settings_saved(ok, settings);
  }

 private:
  struct ReadyNotice {
    std::string name;
    std::string id;
  };

  [[nodiscard]] bool machine_running() const;
  [[nodiscard]] bool refresh_in_flight() const { return !refresh_.empty(); }
  [[nodiscard]] bool building() const;
  [[nodiscard]] const machine::ContainerRow* container_at(std::optional<std::size_t> row) const;
  [[nodiscard]] std::vector<ListItem> rows_of(ContainersTab tab) const;
  [[nodiscard]] std::optional<std::string> job_status_line() const;
  [[nodiscard]] std::string summary_line() const;

  AppAction start_refresh(bool start_machine);
  AppAction refresh_or_mark();
  // Descriptor is one of the JobDescriptor alternatives, built in place.
  template <class Descriptor>
  AppAction run_job(machine::ContainerJob job, Descriptor descriptor);
  AppAction ask(base::TextId title, base::TextId body, const std::string& name, std::string target,
                std::uint8_t confirm);
  AppAction take_form_result();
  AppAction apply_refresh(machine::JobOutcome outcome);
  AppAction apply_job_outcome(machine::JobOutcome outcome);
  AppAction row_action(std::uint8_t code, const machine::ContainerRow& row);

  // The second (since 1970) at which the earliest age the Containers tab counts itself next reads
  // differently, `now` being the second shown now; none when it lists no such age. Another tab
  // shown counts too, so that the ages are right when the Containers tab comes back.
  [[nodiscard]] std::optional<std::int64_t> next_age_change(std::int64_t now) const;

  base::Clock clock_;
  std::uint32_t host_processors_;
  MachineTab machine_;
  std::map<std::string, std::string> container_shells_;
  std::function<std::optional<std::string>(const std::string&)> tab_shell_;
  std::shared_ptr<const machine::MachineSnapshot> snapshot_;
  ContainersTab tab_ = ContainersTab::Containers;
  std::map<std::string, std::int64_t> written_sizes_;
  RequestHolder refresh_;
  PendingRequest<JobDescriptor> job_;
  bool refresh_again_ = false;
  bool starting_machine_ = false;
  bool creating_machine_ = false;
  std::optional<machine::JobStage> stage_;
  float fraction_ = 0;
  std::optional<machine::outcomes::LayerStatus> layer_status_;
  std::optional<std::string> output_line_;
  std::optional<std::string> message_;
  bool message_is_error_ = false;
  std::optional<ReadyNotice> ready_notice_;
  // A container just made, whose row takes the focus once a snapshot lists it.
  std::optional<std::string> focus_container_;
  std::optional<std::string> confirm_target_;
  std::optional<std::string> signal_target_;
  std::optional<std::size_t> signal_menu_row_;
  bool signal_menu_open_ = false;
  ContainerFormSlot form_slot_ = std::make_shared<std::optional<ContainerFormResult>>();
  // A failed build's values, which the next Build Image form starts from.
  std::optional<machine::jobs::BuildImage> failed_build_;
  std::optional<base::Instant> last_poll_;
};

// A container job's request for the App, or the cancel of a running build.
[[nodiscard]] AppAction container_job_action(std::uint64_t request, machine::ContainerJob job);
[[nodiscard]] AppAction cancel_container_job_action(std::uint64_t request);

// Sizes as the machine's disk line writes them: MB, GB, TB or PB in steps of 1024, one decimal
// below 10.
[[nodiscard]] std::string machine_size_text(std::uint64_t bytes);

}  // namespace vexa::app
