/*
 * Keeps an editable form of machine settings beside the last known state of the machine, and turns
 * what the user picks into saves, prompts and jobs. The form lives in edited_ plus the DNS choice
 * and text; form_settings() joins them and has_changes() compares the result with saved_.
 * take_snapshot() refreshes the machine's side, and view_ then decides which rows, buttons and
 * actions apply. handle_action() returns the work for the caller to carry out, and the answers
 * come back through settings_saved() and on_job_outcome(), which set the banner. While a job is
 * pending handle_action() ignores every action, and tick() supplies the time shown in the badge.
 */
#include "app/containers/machine_tab.h"

#include <algorithm>
#include <array>
#include <numeric>
#include <utility>

#include "app/containers/containers_page.h"
#include "app/model/page_event.h"
#include "app/model/transfer_texts.h"
#include "base/overloaded.h"
#include "base/text.h"
#include "machine/container_error.h"

namespace vexa::app {

namespace {

using base::TextId;
namespace act = machine_action;

// A choice made from one of these lists travels as an index, not as the number itself: idle choice
// 2 means 300 seconds. choices_of() and apply_choice() therefore have to read the same list in the
// same order.
constexpr std::array<std::uint32_t, 5> kIdleSeconds{30, 60, 300, 900, 3600};
constexpr std::array<std::uint32_t, 6> kDiskSizes{64, 128, 256, 512, 1024, 2048};
constexpr std::array<std::uint32_t, 8> kMemoryGb{1, 2, 4, 8, 16, 32, 64, 128};
constexpr std::uint8_t kToneInfo = Banner::kInfo;
constexpr std::uint8_t kToneError = Banner::kWarning;

// The group goes into the action's flag, and handle_action() drops actions that lack it. `field`
// ends up in arg and `value` in value, which is how kChoose finds its row and its choice.
PageAction tab_action(std::uint8_t code, std::uint8_t field = 0, std::uint64_t value = 0) {
  return PageAction{kContainersFamily, code, field, kMachineTabGroup, value};
}

std::string line(TextId id, std::size_t index) { return std::string(base::text_line(id, index)); }
std::string ui_text(TextId id) { return base::text_string(id); }

machine::MachineSettings form_defaults() { return machine::MachineSettings{}; }

// Compares just the settings whose change makes the tab ask for a restart of a running machine.
// Disk size, DNS and keep_running are left out, so a difference in those alone does not bring up
// that note.
bool machine_file_fields_differ(const machine::MachineSettings& a, const machine::MachineSettings& b) {
  return a.processors != b.processors || a.memory_mb != b.memory_mb || a.idle_seconds != b.idle_seconds ||
         a.network != b.network || a.gpu != b.gpu;
}

// The order a stepper walks the values in, by what each gives: auto (the first value, giving
// `automatic`) comes after the fixed values it is not below, so that neither end jumps across.
std::vector<std::size_t> stepping_order(const std::vector<std::optional<std::uint32_t>>& values,
                                        std::uint64_t automatic) {
  std::vector<std::size_t> order(values.size());
  std::iota(order.begin(), order.end(), 0);
  // Without this return the rotation below would step past the end of an empty list.
  if (order.empty()) return order;
  // Counting is enough to find the place because the fixed values come in ascending order. The
  // empty first entry is skipped, and a fixed value equal to `automatic` counts as below it, so
  // auto lands right after its equal.
  const auto below = std::ranges::count_if(values, [&](const auto& value) { return value && *value <= automatic; });
  // With 24 GB in the host, memory offers auto, 1, 2, 4, 8 and 16 GB, and auto gives 12 GB. Four
  // values are below, so the order becomes 1, 2, 3, 4, 0, 5: auto sits between 8 and 16 GB.
  std::rotate(order.begin(), order.begin() + 1, order.begin() + 1 + below);
  return order;
}

}  // namespace

// Picks the largest unit that loses no whole gigabytes. The mask covers bits 10 to 19, the
// gigabytes left over beside full terabytes: 2'097'152 gives "2 TB", 1'572'864 gives "1536 GB",
// and 1536 stays "1536 MB".
std::string machine_memory_text(std::uint64_t mb) {
  if (mb >= 1'048'576 && (mb & 0xFFC00) == 0) return std::to_string(mb / 1'048'576) + " TB";
  if (mb % 1024 != 0) return std::to_string(mb) + " MB";
  return std::to_string(mb / 1024) + " GB";
}

// Terabytes appear just for exact multiples: 2048 gives "2 TB", while 1536 stays "1536 GB".
std::string machine_disk_text(std::uint32_t gb) {
  if (gb < 1024 || gb % 1024 != 0) return std::to_string(gb) + " GB";
  return std::to_string(gb / 1024) + " TB";
}

MachineTab::MachineTab(machine::MachineSettings settings, machine::HostCapacity host, std::string machine_name)
    : saved_(settings),
      edited_(settings),
      machine_name_(std::move(machine_name)),
      host_memory_mb_(host.memory_mb),
      host_processors_(host.processors) {
  // The initialisers copy the settings but leave the DNS choice and text behind. This call fills
  // both; without it has_changes() could report edits nobody made.
  apply_settings(settings);
}

// Touches the machine's side alone: saved_ and the form keep their values, so a snapshot arriving
// in the middle of an edit loses nothing the user entered.
void MachineTab::take_snapshot(const machine::MachineSnapshot& snapshot) {
  view_ = std::visit(base::Overloaded{
                         [](const machine::machine_states::NotCreated&) { return MachineView::NotCreated; },
                         [](const machine::machine_states::Running&) { return MachineView::Running; },
                         [](const machine::machine_states::Stopped& stopped) {
                           return stopped.unexpected_end ? MachineView::StoppedUnexpectedly : MachineView::Off;
                         },
                     },
                     snapshot.state);
  running_ = snapshot.settings_file.containers;
  made_disk_gb_ = snapshot.settings_file.made_disk_gb;
  disk_ = snapshot.disk;
  // Depends on view_ having been set above. Outside the running state the note is cleared, so
  // limits of an earlier run do not linger in the banner.
  limits_ = view_ == MachineView::Running ? machine::limits_text(snapshot.limits) : std::nullopt;
}

// An Unknown view counts as no machine here, so deletion is neither offered nor accepted until a
// snapshot has shown that there is one.
bool MachineTab::machine_exists() const {
  return view_ == MachineView::Off || view_ == MachineView::Running || view_ == MachineView::StoppedUnexpectedly;
}

// The size can be picked as long as no snapshot has shown an existing machine. After that the row
// turns into plain text, and apply_choice() refuses a new size as well.
bool MachineTab::disk_choosable() const { return view_ == MachineView::NotCreated || view_ == MachineView::Unknown; }

// The position in this list is the field index used by form_fields(), field_choices() and
// text_field(). It shifts with the view, the disk information and the DNS choice, so an index must
// be resolved against a fresh list and not kept across such a change.
std::vector<MachineField> MachineTab::fields() const {
  std::vector<MachineField> out;
  if (view_ != MachineView::Unknown) out.push_back(MachineField::SessionName);
  if (disk_) out.push_back(MachineField::Space);
  for (const MachineField field : {MachineField::Processors, MachineField::Memory, MachineField::DiskSize,
                                   MachineField::IdleStop, MachineField::KeepRunning, MachineField::Mode,
                                   MachineField::Dns}) {
    out.push_back(field);
  }
  // The servers row exists just while the third DNS choice is set; with it gone, text_field() has
  // no row for which to hand out the text.
  if (dns_choice_ == 2) out.push_back(MachineField::DnsServers);
  out.push_back(MachineField::Gpu);
  return out;
}

std::vector<FormField> MachineTab::form_fields() const {
  const std::vector<MachineField> kinds = fields();
  std::vector<FormField> out;
  out.reserve(kinds.size());
  for (std::size_t i = 0; i < kinds.size(); ++i) {
    const MachineField kind = kinds[i];
    FormField field;
    field.label = line(TextId::MachineRowLabels, static_cast<std::size_t>(kind));
    switch (kind) {
      case MachineField::SessionName:
      case MachineField::Space:
        field.kind = FormField::Kind::PlainValue;
        // Either of these two rows can come first, since each is left out when its information is
        // missing. The heading goes to whichever one opens the form.
        if (i == 0) field.section = line(TextId::MachineSectionLabels, 0);
        break;
      case MachineField::Processors:
        field.kind = FormField::Kind::Stepper;
        field.section = line(TextId::MachineSectionLabels, 1);
        break;
      case MachineField::DiskSize:
        field.kind = disk_choosable() ? FormField::Kind::Stepper : FormField::Kind::PlainValue;
        break;
      case MachineField::Memory:
      case MachineField::IdleStop: field.kind = FormField::Kind::Stepper; break;
      case MachineField::Mode:
        field.kind = FormField::Kind::Dropdown;
        field.section = line(TextId::MachineSectionLabels, 2);
        break;
      case MachineField::Gpu:
        field.kind = FormField::Kind::Dropdown;
        field.section = line(TextId::MachineSectionLabels, 3);
        break;
      case MachineField::Dns:
      case MachineField::KeepRunning: field.kind = FormField::Kind::Dropdown; break;
      case MachineField::DnsServers:
        field.kind = FormField::Kind::TextInput;
        // Points into this object, so the returned fields must not be used after the tab has been
        // moved or destroyed.
        field.input = &dns_text_;
        field.hint = ui_text(TextId::DnsServersHint);
        break;
    }
    if (kind != MachineField::DnsServers) field.value = value_text(kind);
    out.push_back(std::move(field));
  }
  return out;
}

// Index 0 is the automatic choice, and index n is n processors. A host count of 0 is treated as 1,
// so there is at least one fixed value to step to.
std::vector<std::optional<std::uint32_t>> MachineTab::processor_values() const {
  std::vector<std::optional<std::uint32_t>> values{std::nullopt};
  for (std::uint32_t n = 1; n <= std::max<std::uint32_t>(host_processors_, 1); ++n) values.push_back(n);
  return values;
}

// Values are in MB, with the automatic choice at index 0. Sizes above the host's memory are
// dropped, but 1 GB stays even when the host reports less or nothing: the floor of 1024 lets it
// pass.
std::vector<std::optional<std::uint32_t>> MachineTab::memory_values() const {
  std::vector<std::optional<std::uint32_t>> values{std::nullopt};
  const std::uint64_t top = std::max<std::uint64_t>(host_memory_mb_, 1024);
  for (const std::uint32_t gb : kMemoryGb) {
    if (std::uint64_t{gb} * 1024 <= top) values.push_back(gb * 1024);
  }
  return values;
}

// Offers the fixed sizes below the drive's total and then the total itself. A total of 476 GB
// gives 64, 128, 256, 476.
std::vector<std::uint32_t> MachineTab::disk_values() const {
  if (!disk_) return {kDiskSizes.begin(), kDiskSizes.end()};
  const std::uint64_t total_gb = std::max<std::uint64_t>(disk_->total >> 30, 1);
  std::vector<std::uint32_t> values;
  for (const std::uint32_t gb : kDiskSizes) {
    // Strictly less, because the total is appended afterwards: a drive of exactly 512 GB would
    // otherwise list 512 twice.
    if (gb < total_gb) values.push_back(gb);
  }
  // Added unconditionally, so the list has an entry even for a tiny drive. value_text() relies on
  // that when it takes back().
  values.push_back(static_cast<std::uint32_t>(std::min<std::uint64_t>(total_gb, UINT32_MAX)));
  return values;
}

std::string MachineTab::value_text(MachineField field) const {
  switch (field) {
    case MachineField::Processors:
      if (!edited_.processors.fixed) {
        return base::text_format(TextId::ProcessorsAll, {{"count", std::to_string(host_processors_)}});
      }
      return std::to_string(*edited_.processors.fixed);
    case MachineField::Memory:
      if (!edited_.memory_mb.fixed) {
        return base::text_format(TextId::MemoryHalf, {{"size", machine_memory_text(host_memory_mb_ / 2)}});
      }
      return machine_memory_text(*edited_.memory_mb.fixed);
    case MachineField::DiskSize:
      // Caps the shown text at the largest size on offer. edited_.disk_gb itself is left as it is,
      // so showing the row does not count as a change.
      if (disk_choosable()) return machine_disk_text(std::min(edited_.disk_gb, disk_values().back()));
      if (made_disk_gb_) {
        return base::text_format(TextId::DiskSizeKept, {{"size", machine_disk_text(*made_disk_gb_)}});
      }
      return ui_text(TextId::KeptSinceCreated);
    case MachineField::IdleStop:
      return transfer_progress_text(base::Duration{edited_.idle_seconds, 0});
    case MachineField::Mode: return line(TextId::NetworkModeLabels, static_cast<std::size_t>(edited_.network));
    case MachineField::Dns: return line(TextId::DnsSourceLabels, dns_choice_);
    case MachineField::DnsServers: return {};
    case MachineField::Gpu: return line(TextId::OffOnLabels, edited_.gpu ? 1 : 0);
    case MachineField::KeepRunning: return line(TextId::OffOnLabels, edited_.keep_running ? 1 : 0);
    case MachineField::Space:
      if (!disk_) return {};
      return base::text_format(TextId::MachineDiskUseOnDrive,
                               {{"used", machine_size_text(disk_->used)}, {"free", machine_size_text(disk_->free)}});
    case MachineField::SessionName: return machine_name_;
  }
  return {};
}

// Each choice carries its index in the unsorted value list, whatever place it is shown in. A row
// that is plain text gets an empty list.
std::vector<FieldChoice> MachineTab::choices_of(MachineField field) const {
  const auto kind = static_cast<std::uint8_t>(field);
  std::vector<FieldChoice> out;
  const auto add = [&](std::string label, std::uint64_t value) {
    out.push_back({std::move(label), tab_action(act::kChoose, kind, value), 0});
  };
  switch (field) {
    case MachineField::Processors: {
      const auto values = processor_values();
      // The loop runs in display order while `i` stays the index in `values`. On a host with 8
      // processors auto is shown last, after 8, yet still carries 0, which apply_choice() maps
      // back to "not fixed".
      for (const std::size_t i : stepping_order(values, std::max<std::uint32_t>(host_processors_, 1))) {
        add(values[i] ? std::to_string(*values[i])
                      : base::text_format(TextId::ProcessorsAll, {{"count", std::to_string(host_processors_)}}),
            i);
      }
      break;
    }
    case MachineField::Memory: {
      const auto values = memory_values();
      for (const std::size_t i : stepping_order(values, host_memory_mb_ / 2)) {
        add(values[i] ? machine_memory_text(*values[i])
                      : base::text_format(TextId::MemoryHalf, {{"size", machine_memory_text(host_memory_mb_ / 2)}}),
            i);
      }
      break;
    }
    case MachineField::DiskSize: {
      if (!disk_choosable()) break;
      const auto values = disk_values();
      for (std::size_t i = 0; i < values.size(); ++i) add(machine_disk_text(values[i]), i);
      break;
    }
    case MachineField::IdleStop:
      for (std::size_t i = 0; i < kIdleSeconds.size(); ++i) {
        add(transfer_progress_text(base::Duration{kIdleSeconds[i], 0}), i);
      }
      break;
    case MachineField::Mode:
      for (std::size_t i = 0; i < 2; ++i) add(line(TextId::NetworkModeLabels, i), i);
      break;
    case MachineField::Dns:
      for (std::size_t i = 0; i < 3; ++i) add(line(TextId::DnsSourceLabels, i), i);
      break;
    case MachineField::Gpu:
    case MachineField::KeepRunning:
      // "On" is listed first, but the carried value stays 1 for on and 0 for off, as
      // apply_choice() expects.
      add(line(TextId::OffOnLabels, 1), 1);
      add(line(TextId::OffOnLabels, 0), 0);
      break;
    case MachineField::DnsServers:
    case MachineField::Space:
    case MachineField::SessionName: break;
  }
  return out;
}

// No value means the index is past the end or belongs to the typed servers row. A row without
// choices gives an empty list instead.
std::optional<std::vector<FieldChoice>> MachineTab::field_choices(std::size_t field) const {
  const std::vector<MachineField> kinds = fields();
  if (field >= kinds.size() || kinds[field] == MachineField::DnsServers) return std::nullopt;
  return choices_of(kinds[field]);
}

base::TextField* MachineTab::text_field(std::size_t field) {
  const std::vector<MachineField> kinds = fields();
  if (field >= kinds.size() || kinds[field] != MachineField::DnsServers) return nullptr;
  // Typing the servers replaces what the last save or job said.
  status_.reset();
  return &dns_text_;
}

// Builds the settings the form stands for: edited_ with its DNS part replaced by the current
// choice. There is no result when the typed servers do not parse. Callers must check for that, or
// call has_changes() first, which is true just when a result exists.
std::optional<machine::MachineSettings> MachineTab::form_settings() const {
  machine::MachineSettings settings = edited_;
  switch (dns_choice_) {
    // The servers are left empty for the first two choices, while dns_text_ keeps what was typed,
    // so switching back to the servers choice brings the text back.
    case 0: settings.dns = machine::DnsSetting{machine::DnsSetting::Kind::Machine, {}}; break;
    case 1: settings.dns = machine::DnsSetting{machine::DnsSetting::Kind::Computer, {}}; break;
    default: {
      std::optional<std::vector<std::string>> servers = parse_dns_servers(base::text_field_text(dns_text_));
      if (!servers) return std::nullopt;
      settings.dns = machine::DnsSetting{machine::DnsSetting::Kind::Servers, std::move(*servers)};
    }
  }
  return settings;
}

// Text that does not parse counts as no change, so Save is not offered until the servers are
// valid.
bool MachineTab::has_changes() const {
  const std::optional<machine::MachineSettings> settings = form_settings();
  return settings && *settings != saved_;
}

// Loads settings into the form without touching saved_. That is why restoring the defaults leaves
// them as a pending change that still has to be saved.
void MachineTab::apply_settings(const machine::MachineSettings& settings) {
  // The cast ties the numbering of DnsSetting::Kind to the row's choices: Machine must be 0,
  // Computer 1 and Servers 2, as form_settings() and the tests for 2 assume.
  dns_choice_ = static_cast<std::uint8_t>(settings.dns.kind);
  std::string servers;
  for (const std::string& server : settings.dns.servers) {
    // Joins two servers as "a, b". form_settings() parses this text again, so the separator has to
    // be one that parse_dns_servers() accepts.
    if (!servers.empty()) servers += ", ";
    servers += server;
  }
  base::text_field_set_text(dns_text_, servers);
  edited_ = settings;
}

// False when the machine is not running or the snapshot held no settings to compare with.
bool MachineTab::runs_with_other_settings(const machine::MachineSettings& settings) const {
  return view_ == MachineView::Running && running_ && machine_file_fields_differ(settings, *running_);
}

// One banner is shown, so the order is the priority: servers that do not parse, then the last
// result, unsaved changes, a restart that is due, and the limits. An informational result takes
// the limits note along, as it would otherwise hide it; an error stands alone.
std::optional<Banner> MachineTab::banner() const {
  if (dns_choice_ == 2 && !parse_dns_servers(base::text_field_text(dns_text_))) {
    return Banner{ui_text(TextId::DnsServersInvalid), kToneError};
  }
  if (status_) return status_->tone == kToneInfo ? Banner{with_limits_note(status_->text), kToneInfo} : status_;
  if (has_changes()) return Banner{ui_text(TextId::PendingChanges), kToneInfo};
  if (runs_with_other_settings(saved_)) return Banner{ui_text(TextId::MachineSettingsPending), kToneInfo};
  if (limits_) return Banner{*limits_, kToneInfo};
  return std::nullopt;
}

std::string MachineTab::with_limits_note(std::string text) const {
  if (limits_) text += " " + *limits_;
  return text;
}

// A pending job outranks the state in view_, which may still be the one from before the job.
std::optional<Banner> MachineTab::badge() const {
  if (job_pending()) {
    // The starting label serves creation, the one job code the two tests below do not replace.
    std::size_t label = 6;
    if (job_.kind == act::kStop || job_.kind == act::kDelete) label = 4;
    if (job_.kind == act::kRestart || job_.kind == act::kStart) label = 3;
    std::string text = line(TextId::MachineStateLabels, label);
    if (op_first_seen_ && op_last_seen_) {
      text += " ";
      text += transfer_progress_text(*op_last_seen_ - *op_first_seen_);
    }
    return Banner{std::move(text), Banner::kNeutral};
  }
  switch (view_) {
    case MachineView::Unknown: return std::nullopt;
    case MachineView::Off: return Banner{line(TextId::MachineStateLabels, 1), Banner::kNeutral};
    case MachineView::NotCreated: return Banner{line(TextId::MachineStateLabels, 5), Banner::kNeutral};
    case MachineView::Running: return Banner{line(TextId::MachineStateLabels, 0), Banner::kInfo};
    case MachineView::StoppedUnexpectedly: return Banner{line(TextId::MachineStateLabels, 2), kToneError};
  }
  return std::nullopt;
}

// Save is offered for valid changes alone. It gives up the primary style when no machine exists,
// because Create takes it and saves the changes itself.
std::vector<FooterButton> MachineTab::buttons() const {
  std::vector<FooterButton> out;
  if (has_changes()) {
    out.push_back({tab_action(act::kSave), ui_text(TextId::Save),
                   view_ == MachineView::NotCreated ? FooterButton::kPlain : FooterButton::kPrimary});
  }
  switch (view_) {
    case MachineView::NotCreated:
      out.push_back({tab_action(act::kCreate), ui_text(TextId::CreateMachine), FooterButton::kPrimary});
      break;
    case MachineView::Running:
      out.push_back({tab_action(act::kAskRestart), ui_text(TextId::RestartMachine), FooterButton::kPlain});
      out.push_back({tab_action(act::kAskStop), ui_text(TextId::StopMachine), FooterButton::kPlain});
      break;
    case MachineView::Off:
    case MachineView::StoppedUnexpectedly:
      out.push_back({tab_action(act::kStart), ui_text(TextId::StartMachine), FooterButton::kPlain});
      break;
    case MachineView::Unknown: break;
  }
  const std::optional<machine::MachineSettings> settings = form_settings();
  // Compares with the defaults, not with saved_, so the button also appears for settings saved
  // long ago. Servers that do not parse count as different, which gives a way out of the invalid
  // form.
  if (!settings || *settings != form_defaults()) {
    out.push_back({tab_action(act::kRestoreAll), ui_text(TextId::RestoreAll), FooterButton::kPlain});
  }
  if (machine_exists()) {
    out.push_back({tab_action(act::kAskDelete), ui_text(TextId::DeleteMachine), FooterButton::kPlain});
  }
  return out;
}

// `value` is an index for the list rows and 0 or 1 for the switches. The lists are built anew and
// the index checked, since the disk list can have changed with a snapshot after the choice was
// shown; an index out of range leaves the setting alone.
void MachineTab::apply_choice(MachineField field, std::uint64_t value) {
  status_.reset();
  switch (field) {
    case MachineField::Processors: {
      const auto values = processor_values();
      // Index 0 holds an empty value, so choosing auto clears the fixed number.
      if (value < values.size()) edited_.processors.fixed = values[value];
      break;
    }
    case MachineField::Memory: {
      const auto values = memory_values();
      if (value < values.size()) edited_.memory_mb.fixed = values[value];
      break;
    }
    case MachineField::DiskSize: {
      if (!disk_choosable()) break;
      const auto values = disk_values();
      if (value < values.size()) edited_.disk_gb = values[value];
      break;
    }
    case MachineField::IdleStop:
      if (value < kIdleSeconds.size()) edited_.idle_seconds = kIdleSeconds[value];
      break;
    case MachineField::Mode:
      if (value < 2) edited_.network = static_cast<machine::NetworkMode>(value);
      break;
    case MachineField::Dns:
      if (value < 3) dns_choice_ = static_cast<std::uint8_t>(value);
      break;
    case MachineField::Gpu: edited_.gpu = value == 1; break;
    case MachineField::KeepRunning: edited_.keep_running = value == 1; break;
    case MachineField::DnsServers:
    case MachineField::Space:
    case MachineField::SessionName: break;
  }
}

// The caller must have made sure that no job is pending, as handle_action() does. The code is
// stored with the new request number so that on_job_outcome() can tell which message fits, and the
// old times are cleared so that the badge counts from this job.
AppAction MachineTab::post_job(std::uint8_t code, machine::ContainerJob job) {
  status_.reset();
  op_first_seen_.reset();
  op_last_seen_.reset();
  const std::uint64_t request = job_.renew(code).first;
  return container_job_action(request, std::move(job));
}

// Starts nothing by itself: the prompt's button sends `code` back as an ordinary tab action.
// handle_action() then checks the state again, since the machine may have stopped or gone while
// the prompt was open.
AppAction MachineTab::confirm(TextId title, TextId body, TextId button, std::uint8_t code) const {
  return AppAction::Prompt{ui_text(title), ui_text(body), ui_text(button),
                           PromptAction::RunPageAction{std::nullopt, tab_action(code)}};
}

AppAction MachineTab::handle_action(const PageAction& action) {
  if (action.tag != kContainersFamily || action.flag != kMachineTabGroup || job_pending()) return {};
  const bool running = view_ == MachineView::Running;
  switch (action.code) {
    case act::kChoose:
      // Keeps the cast to MachineField within bounds. A field numbered after SessionName would be
      // ignored here.
      if (action.arg <= static_cast<std::uint8_t>(MachineField::SessionName)) {
        apply_choice(static_cast<MachineField>(action.arg), action.value);
      }
      return {};
    case act::kSave: {
      if (!has_changes()) return {};
      // Reading the result directly is fine because has_changes() has just shown that the form
      // gives settings. saved_ is not updated here but in settings_saved(), once the answer is in.
      return AppAction::ChangeSettings{SettingsAction{SettingsAction::SaveMachine{*form_settings()}}};
    }
    case act::kRestoreAll:
      status_.reset();
      apply_settings(form_defaults());
      return {};
    case act::kAskStop:
      if (!running) return {};
      return confirm(TextId::StopMachineTitle, TextId::MachineStopsContainers, TextId::StopMachine, act::kStop);
    case act::kStop:
      if (!running) return {};
      return post_job(act::kStop, machine::jobs::StopMachine{});
    case act::kAskRestart:
      if (!running) return {};
      return confirm(TextId::RestartMachineTitle, TextId::MachineStopsContainers, TextId::RestartMachine,
                     act::kRestart);
    case act::kRestart:
      if (!running) return {};
      return post_job(act::kRestart, machine::jobs::RestartMachine{});
    case act::kAskDelete:
      if (!machine_exists()) return {};
      return confirm(TextId::DeleteMachineTitle, TextId::DeleteMachineBody, TextId::Delete, act::kDelete);
    case act::kDelete:
      if (!machine_exists()) return {};
      return post_job(act::kDelete, machine::jobs::DeleteMachine{});
    case act::kStart:
      if (view_ == MachineView::NotCreated || view_ == MachineView::Running) return {};
      // Starting uses the same job as restarting. The stored code differs, so the badge is the
      // same but the final message says started.
      return post_job(act::kStart, machine::jobs::RestartMachine{});
    case act::kCreate:
      if (view_ != MachineView::NotCreated) return {};
      // Changes are saved before the machine is made, in two passes: the flag is set and the save
      // returned, then settings_saved() sends kCreate again. By then the form normally equals
      // saved_, and the second pass posts the job.
      if (has_changes()) {
        create_after_save_ = true;
        return AppAction::ChangeSettings{SettingsAction{SettingsAction::SaveMachine{*form_settings()}}};
      }
      return post_job(act::kCreate, machine::jobs::CreateMachine{});
    default: return {};
  }
}

AppAction MachineTab::settings_saved(bool ok, const machine::MachineSettings& settings) {
  // Taken over on failure too, so the caller has to pass the settings that are in force after the
  // attempt. The form is not reloaded: edits made during the save stay and show up as changes.
  saved_ = settings;
  // Cleared before anything else: after a failed save a later ordinary save must not create a
  // machine, and the kCreate call below may need to set the flag again.
  const bool create = std::exchange(create_after_save_, false);
  if (!ok) {
    status_ = Banner{ui_text(TextId::SettingsNotSaved), kToneError};
    return {};
  }
  if (create) {
    status_.reset();
    return handle_action(tab_action(act::kCreate));
  }
  // Judged by the settings just saved against those the machine runs with: a new memory size on a
  // running machine asks for a restart, a new DNS choice does not.
  status_ = Banner{ui_text(runs_with_other_settings(settings) ? TextId::SavedRestartMachine : TextId::Saved),
                   kToneInfo};
  return {};
}

// Returns true when the result belonged to this tab's job. Progress reports and answers to other
// requests give false and leave the job pending.
bool MachineTab::on_job_outcome(const ContainerJobResult& result) {
  if (!job_pending() || !job_.request.awaits(result.request) || !machine::is_final_outcome(result.outcome)) return false;
  // Must come after the check for a final outcome, since it takes the stored code out of job_.
  const std::optional<std::uint8_t> code = job_.take(result.request);
  if (const auto* failed = std::get_if<machine::outcomes::Failed>(&result.outcome)) {
    status_ = Banner{machine::container_error_text(failed->error), kToneError};
    return true;
  }
  TextId text = TextId::MachineRestarted;
  switch (code.value_or(act::kRestart)) {
    case act::kStop: text = TextId::MachineOff; break;
    case act::kDelete: text = TextId::MachineDeleted; break;
    case act::kStart: text = TextId::MachineStarted; break;
    case act::kCreate: text = TextId::MachineCreated; break;
    default: break;
  }
  status_ = Banner{ui_text(text), kToneInfo};
  return true;
}

// The first tick after a job is posted sets both times, so the badge starts at zero. Ticks at 10 s
// and 13 s make it show 3 seconds, counted from the first tick and not from the posting.
void MachineTab::tick(base::Instant now) {
  if (!job_pending()) return;
  if (!op_first_seen_) op_first_seen_ = now;
  op_last_seen_ = now;
}

}  // namespace vexa::app
