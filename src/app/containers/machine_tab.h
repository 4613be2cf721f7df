// MachineTab: the Containers page's Machine tab. It edits the machine's settings (saved through
// the App, which writes the settings file and hands them to the machine) and starts, stops,
// restarts, creates and deletes the machine through container jobs. The machine's state comes
// only from the page's snapshots; the tab never reads the machine itself.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/model/page.h"
#include "app/model/page_requests.h"
#include "app/model/settings.h"
#include "base/clock.h"
#include "base/text_field.h"
#include "base/text_ids.h"
#include "machine/container_job.h"
#include "machine/machine_snapshot.h"
#include "machine/container_service.h"

namespace vexa::app {

// The Machine tab's actions carry this in PageAction::flag.
inline constexpr std::uint8_t kMachineTabGroup = 2;

namespace machine_action {
inline constexpr std::uint8_t kChoose = 0;  // arg: the field kind, value: the choice
inline constexpr std::uint8_t kSave = 1;
inline constexpr std::uint8_t kRestoreAll = 2;
inline constexpr std::uint8_t kAskStop = 3;
inline constexpr std::uint8_t kStop = 4;
inline constexpr std::uint8_t kAskRestart = 5;
inline constexpr std::uint8_t kRestart = 6;
inline constexpr std::uint8_t kAskDelete = 7;
inline constexpr std::uint8_t kDelete = 8;
inline constexpr std::uint8_t kStart = 9;
inline constexpr std::uint8_t kCreate = 10;
}  // namespace machine_action

// The fields; the value is the line of their label text.
enum class MachineField : std::uint8_t {
  Processors = 0,
  Memory = 1,
  DiskSize = 2,
  IdleStop = 3,
  Mode = 4,
  Dns = 5,
  DnsServers = 6,
  Gpu = 7,
  KeepRunning = 8,
  Space = 9,
  SessionName = 10,
};

enum class MachineView : std::uint8_t { Unknown, NotCreated, Off, Running, StoppedUnexpectedly };

class MachineTab {
 public:
  MachineTab(machine::MachineSettings settings, machine::HostCapacity host, std::string machine_name);

  // What the page's snapshot says of the machine.
  void take_snapshot(const machine::MachineSnapshot& snapshot);

  [[nodiscard]] std::vector<MachineField> fields() const;
  [[nodiscard]] std::vector<FormField> form_fields() const;
  [[nodiscard]] std::optional<std::vector<FieldChoice>> field_choices(std::size_t field) const;
  [[nodiscard]] base::TextField* text_field(std::size_t field);
  [[nodiscard]] std::optional<machine::MachineSettings> form_settings() const;
  [[nodiscard]] bool has_changes() const;
  void apply_settings(const machine::MachineSettings& settings);
  [[nodiscard]] std::string value_text(MachineField field) const;
  [[nodiscard]] std::optional<Banner> banner() const;
  // A result's text, followed by why the running machine's limits are not enforced when they
  // are not: a result never hides that.
  [[nodiscard]] std::string with_limits_note(std::string text) const;
  [[nodiscard]] std::optional<Banner> badge() const;
  [[nodiscard]] std::vector<FooterButton> buttons() const;
  [[nodiscard]] AppAction handle_action(const PageAction& action);
  // Takes the final outcome of the tab's own machine job; stages and older requests are left.
  [[nodiscard]] bool on_job_outcome(const ContainerJobResult& result);
  // The App tried to save; `settings` are what it holds now.
  [[nodiscard]] AppAction settings_saved(bool ok, const machine::MachineSettings& settings);
  // The page's tick while a machine job runs, for the badge's elapsed time.
  void tick(base::Instant now);
  [[nodiscard]] bool job_pending() const { return !job_.request.empty(); }
  [[nodiscard]] MachineView machine_view() const { return view_; }

 private:
  [[nodiscard]] bool machine_exists() const;
  [[nodiscard]] bool disk_choosable() const;
  [[nodiscard]] std::vector<std::optional<std::uint32_t>> processor_values() const;
  [[nodiscard]] std::vector<std::optional<std::uint32_t>> memory_values() const;
  [[nodiscard]] std::vector<std::uint32_t> disk_values() const;
  [[nodiscard]] std::vector<FieldChoice> choices_of(MachineField field) const;
  [[nodiscard]] bool runs_with_other_settings(const machine::MachineSettings& settings) const;
  void apply_choice(MachineField field, std::uint64_t value);
  AppAction post_job(std::uint8_t code, machine::ContainerJob job);
  AppAction confirm(base::TextId title, base::TextId body, base::TextId button, std::uint8_t code) const;

  base::TextField dns_text_;
  std::optional<machine::MachineDiskUsage> disk_;
  RequestSlot job_;
  std::optional<Banner> status_;
  std::optional<std::string> limits_;  // why the running machine's limits are not enforced
  machine::MachineSettings saved_;
  machine::MachineSettings edited_;
  std::optional<machine::MachineSettings> running_;
  MachineView view_ = MachineView::Unknown;
  std::optional<std::uint32_t> made_disk_gb_;
  std::optional<base::Instant> op_first_seen_;
  std::optional<base::Instant> op_last_seen_;
  std::string machine_name_;
  std::uint64_t host_memory_mb_ = 0;
  std::uint32_t host_processors_ = 1;
  bool create_after_save_ = false;
  std::uint8_t dns_choice_ = 0;
};

// Memory as the Machine tab writes it: TB for whole terabytes, GB for whole gigabytes, else MB.
[[nodiscard]] std::string machine_memory_text(std::uint64_t mb);
// A disk size in GB: TB for whole terabytes from 1024 GB up.
[[nodiscard]] std::string machine_disk_text(std::uint32_t gb);

}  // namespace vexa::app
