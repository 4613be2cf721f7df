/*
 * Shows one container as labelled rows and turns the page's buttons into container jobs. What the
 * rows show comes from state_: a change to it is followed by rebuild(), which makes rows_ anew for
 * form_fields(). Readings go through read_ and a start or stop through action_, so
 * on_task_result() tells their results apart by request. A start is followed by a reading of the
 * details and, if they say the container runs, one of its usage. A stop whose result brings
 * details ends there.
 */
#include "app/containers/container_details_page.h"

#include <charconv>
#include <chrono>
#include <cstdio>
#include <utility>

#include "app/containers/container_tabs.h"
#include "app/containers/containers_page.h"
#include "app/model/app_action.h"
#include "app/model/page_event.h"
#include "app/model/transfer_texts.h"
#include "base/clock.h"
#include "base/text.h"
#include "containers/container_status_text.h"
#include "machine/container_error.h"
#include "transport/remote_files_text.h"

namespace vexa::app {

namespace {

using base::TextId;
namespace act = details_action;

// Lines of the row label text.
enum Label : std::size_t {
  // The values are line numbers in ContainerDetailsRowLabels, so a new label takes the number of
  // its line in that text. The order on the page is set in build_container_detail_rows() and
  // differs: kShell is 16 here but is the second row shown.
  kImage = 0,
  kStatus = 1,
  kExitCode = 2,
  kCreated = 3,
  kCommand = 4,
  kUser = 5,
  kWorkingFolder = 6,
  kMemoryLimit = 7,
  kProcessorLimit = 8,
  kAddresses = 9,
  kMounts = 10,
  kProcessors = 11,
  kMemory = 12,
  kNetworkInOut = 13,
  kDiskReadWritten = 14,
  kProcesses = 15,
  kShell = 16,
  kRestart = 17,
  kCapAdd = 18,
  kCapDrop = 19,
};

// handle_action() drops an action whose tag or flag differs from the pair set here. The value
// carries the shell's index for kChooseShell and stays 0 for the buttons.
PageAction details_page_action(std::uint8_t code, std::uint64_t value = 0) {
  return PageAction{kContainersFamily, code, 0, kDetailsPageGroup, value};
}

std::string label(std::size_t line) { return std::string(base::text_line(TextId::ContainerDetailsRowLabels, line)); }
std::string section(std::size_t line) { return std::string(base::text_line(TextId::ContainerDetailsTabLabels, line)); }
std::string none_text() { return base::text_string(TextId::None); }

std::string or_none(std::string text) { return text.empty() ? none_text() : text; }

std::string joined(const std::vector<std::string>& parts, std::string_view separator) {
  std::string out;
  for (const std::string& part : parts) {
    // The separator waits until there is text before it: "sh" and "-c" with a space give "sh -c".
    // No parts give an empty text, which or_none() turns into None.
    if (!out.empty()) out += separator;
    out += part;
  }
  return out;
}

std::string size_pair(std::uint64_t a, std::uint64_t b) {
  return transport::format_byte_size(a) + " / " + transport::format_byte_size(b);
}

// Appends the pairs, the first under the heading; one "{fallback}: None" row when there are none.
void add_section(std::vector<DetailRow>& rows, std::vector<std::pair<std::string, std::string>> pairs,
                 std::size_t heading, std::size_t fallback) {
  // The fallback pair goes in before the loop, so it gets the heading as a real first entry would.
  if (pairs.empty()) pairs.emplace_back(label(fallback), none_text());
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    rows.push_back({std::move(pairs[i].first), i == 0 ? std::optional(section(heading)) : std::nullopt,
                    std::move(pairs[i].second)});
  }
}

// An engine's time (RFC 3339) as the program shows times, "2026-12-20 07:12:19 +01:00", in the
// offset the engine wrote; a text that is no such time is shown as it came.
std::string engine_time_text(const std::string& text) {
  const std::optional<std::int64_t> nanos = containers::unix_nanoseconds(text);
  if (!nanos) return text;
  int offset_minutes = 0;
  if (!text.ends_with('Z') && !text.ends_with('z')) {
    const std::string_view tail = std::string_view(text).substr(text.size() - 6);  // "+HH:MM", checked above
    const auto digit = [&](std::size_t at) { return tail[at] - '0'; };
    // The digits stand on both sides of the colon at tail[3]: "+05:30" gives 0 * 600 + 5 * 60 + 3
    // * 10 + 0 = 330 minutes, "-05:30" gives -330.
    offset_minutes = (tail[0] == '-' ? -1 : 1) * (digit(1) * 600 + digit(2) * 60 + digit(4) * 10 + digit(5));
  }
  using namespace std::chrono;
  // Adding the offset to the UTC instant brings back the clock time the engine wrote: 07:12:19 at
  // +01:00 is 06:12:19 UTC plus 60 minutes. Date and time of day are split after this, so an
  // offset that crosses midnight moves the date too.
  const sys_seconds at = floor<seconds>(sys_time<nanoseconds>(nanoseconds(*nanos))) + minutes(offset_minutes);
  const sys_days day = floor<days>(at);
  const year_month_day date(day);
  const hh_mm_ss<seconds> time(at - day);
  base::LocalDateTime local;
  local.valid = true;
  local.year = static_cast<std::uint16_t>(static_cast<int>(date.year()));
  local.month = static_cast<std::uint8_t>(static_cast<unsigned>(date.month()));
  local.day = static_cast<std::uint8_t>(static_cast<unsigned>(date.day()));
  local.hour = static_cast<std::uint8_t>(time.hours().count());
  local.minute = static_cast<std::uint8_t>(time.minutes().count());
  local.second = static_cast<std::uint8_t>(time.seconds().count());
  local.utc_offset_minutes = static_cast<std::int16_t>(offset_minutes);
  return base::format_timestamp(local);
}

}  // namespace

std::string processor_limit_text(double value) {
  char buffer[64];
  // Without a format or precision, to_chars writes the shortest digits that read back as the same
  // double, whatever the locale. It adds no terminating zero, hence the string built up to end.
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  return ec == std::errc{} ? std::string(buffer, end) : std::string();
}

// Whole paths are compared, so "/usr/bin/bash" is not found and gives "sh". The view points into
// the constant table and does not depend on the argument's lifetime.
std::string_view container_shell_name(std::string_view path) {
  for (const auto& [name, shell] : kContainerShells) {
    if (shell == path) return name;
  }
  return kContainerShells[0].first;
}

std::string memory_limit_text(std::uint64_t n) {
  // Bits 30 to 39, the gibibytes short of a whole tebibyte; kMibBits is bits 20 to 29, the
  // mebibytes short of a gibibyte.
  constexpr std::uint64_t kGibBits = 0x3FFULL << 30;
  constexpr std::uint64_t kMibBits = 0x3FFULL << 20;
  // 2 TiB gives "2 TB". 1.5 TiB has a gibibyte bit set and gives "1536 GB", 1.5 GiB has a mebibyte
  // bit set and gives "1536 MB".
  if ((n >> 40) != 0 && (n & kGibBits) == 0) return std::to_string(n >> 40) + " TB";
  if ((n & kMibBits) != 0) return std::to_string(n >> 20) + " MB";
  return std::to_string(n >> 30) + " GB";
}

std::vector<DetailRow> build_container_detail_rows(const ContainerDetailsState& state) {
  std::vector<DetailRow> rows;
  if (!state.details) {
    rows.push_back({label(kImage), section(0), std::string(machine::image_preset_name(state.image))});
    return rows;
  }
  const machine::ContainerDetails& d = *state.details;
  const auto add = [&](std::size_t line, std::string value) { rows.push_back({label(line), std::nullopt, std::move(value)}); };
  rows.push_back({label(kImage), section(0), std::string(machine::image_preset_name(d.image))});
  // The user's choice comes first, then the shell a tab started, then the one in the details, and
  // /bin/sh last.
  const std::string shell = state.chosen_shell ? *state.chosen_shell
                            : state.tab_shell  ? *state.tab_shell
                                               : d.shell.value_or("/bin/sh");
  // This has to stay the second row: kShellRow is 1, and form_fields() and field_choices() find
  // the shell chooser by that index.
  add(kShell, std::string(container_shell_name(shell)));
  add(kStatus, d.status);
  // The engine writes the zero time for a container that never ran.
  const bool finished = !d.finished_at.empty() && !d.finished_at.starts_with("0001-01-01");
  if (!d.running && finished) add(kExitCode, std::to_string(d.exit_code));
  add(kCreated, engine_time_text(d.created));
  add(kCommand, or_none(joined(d.command, " ")));
  add(kUser, or_none(d.user));
  add(kWorkingFolder, or_none(d.working_dir));
  // The sign is checked before the cast, since a negative limit would turn into a huge unsigned
  // number.
  add(kMemoryLimit, d.memory_limit && *d.memory_limit >= 0 ? memory_limit_text(static_cast<std::uint64_t>(*d.memory_limit))
                                                           : none_text());
  add(kProcessorLimit, d.cpu_limit ? processor_limit_text(*d.cpu_limit) : none_text());
  add(kRestart, std::string(base::text_line(TextId::RestartPolicyLabels, d.restarts ? 1 : 0)));
  add(kCapAdd, or_none(joined(d.cap_add, ", ")));
  add(kCapDrop, or_none(joined(d.cap_drop, ", ")));

  std::vector<std::pair<std::string, std::string>> network;
  for (const auto& [net, address] : d.addresses) network.emplace_back(net, address);
  for (const containers::PortBinding& port : d.ports) {
    network.emplace_back(std::to_string(port.container_port) + "/" + port.protocol,
                         port.host_ip + ":" + std::to_string(port.host_port));
  }
  add_section(rows, std::move(network), 1, kAddresses);

  std::vector<std::pair<std::string, std::string>> storage;
  for (const machine::DetailMount& mount : d.mounts) {
    storage.emplace_back(mount.destination,
                         mount.source + " \u00b7 " +
                             std::string(base::text_line(TextId::MountAccessLabels, mount.read_write ? 1 : 0)));
  }
  add_section(rows, std::move(storage), 2, kMounts);

  if (d.running) {
    // Usage arrives after the details. A default one fills the five rows until then, so the
    // figures later replace values without adding rows.
    const containers::ContainerUsage usage = state.usage.value_or(containers::ContainerUsage{});
    char cpu[48];
    std::snprintf(cpu, sizeof cpu, "%.1f%%", usage.cpu_percent);
    rows.push_back({label(kProcessors), section(3), cpu});
    add(kMemory, size_pair(usage.memory_used, usage.memory_limit));
    add(kNetworkInOut, size_pair(usage.network_in, usage.network_out));
    add(kDiskReadWritten, size_pair(usage.disk_read, usage.disk_written));
    add(kProcesses, std::to_string(usage.processes));
  }
  return rows;
}

ContainerDetailsPage::ContainerDetailsPage(const machine::ContainerRow& row, std::optional<std::string> chosen_shell,
                                           std::optional<std::string> tab_shell)
    : id_(row.id), name_(row.name), row_state_(row.state) {
  state_.image = row.image;
  state_.chosen_shell = std::move(chosen_shell);
  state_.tab_shell = std::move(tab_shell);
  rebuild();
}

bool ContainerDetailsPage::tab_shell_started(std::string_view id, std::string shell) {
  if (id != id_) return false;
  // A shell the user chose stays on show, as chosen_shell ranks above tab_shell; the result is
  // true all the same.
  state_.tab_shell = std::move(shell);
  rebuild();
  return true;
}

bool ContainerDetailsPage::running() const {
  // The list row's state was copied when the page was made, so details take its place once they
  // are there.
  return state_.details ? state_.details->running : row_state_ == machine::ContainerRowState::Running;
}

void ContainerDetailsPage::rebuild() { rows_ = build_container_detail_rows(state_); }

std::optional<std::string> ContainerDetailsPage::subtitle() const {
  if (!action_pending()) return std::nullopt;
  std::string text(base::text(running() ? TextId::ContainerStopping : TextId::ContainerStarting));
  // Both times are unset until the first tick() after the action was posted, so the text starts
  // out without an elapsed time.
  if (op_first_seen_ && op_last_seen_) {
    text += " ";
    text += transfer_progress_text(*op_last_seen_ - *op_first_seen_);
  }
  return text;
}

bool ContainerDetailsPage::is_refreshing() const { return action_pending() || !state_.details; }

std::vector<FormField> ContainerDetailsPage::form_fields() const {
  std::vector<FormField> fields;
  fields.reserve(rows_.size());
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    FormField field;
    // The row turns into a dropdown once a details reading has succeeded. field_choices() makes
    // the same test, so the two must change together.
    field.kind = i == kShellRow && shell_choosable_ ? FormField::Kind::Dropdown : FormField::Kind::PlainValue;
    field.label = rows_[i].label;
    field.section = rows_[i].section;
    field.value = rows_[i].value;
    fields.push_back(std::move(field));
  }
  return fields;
}

std::optional<std::vector<FieldChoice>> ContainerDetailsPage::field_choices(std::size_t field) const {
  std::vector<FieldChoice> choices;
  if (field != kShellRow || !shell_choosable_) return choices;
  for (std::size_t i = 0; i < kContainerShells.size(); ++i) {
    choices.push_back({std::string(kContainerShells[i].first), details_page_action(act::kChooseShell, i), 0});
  }
  return choices;
}

std::vector<FooterButton> ContainerDetailsPage::buttons() const {
  const auto button = [](std::uint8_t code, TextId text, std::uint8_t style) {
    return FooterButton{details_page_action(code), base::text_string(text), style};
  };
  if (running()) {
    return {button(act::kOpenShell, TextId::OpenShell, FooterButton::kPrimary),
            button(act::kLogs, TextId::Logs, FooterButton::kPlain),
            button(act::kStop, TextId::Stop, FooterButton::kPlain)};
  }
  return {button(act::kStart, TextId::Start, FooterButton::kPrimary),
          button(act::kLogs, TextId::Logs, FooterButton::kPlain)};
}

AppAction ContainerDetailsPage::read(std::uint8_t kind, machine::ContainerJob job) {
  // read_ holds one request and its kind, for details and usage alike. The number from renew()
  // goes out with the job, and on_task_result() matches the answer by it.
  return container_job_action(read_.renew(kind).first, std::move(job));
}

AppAction ContainerDetailsPage::read_details() { return read(kReadDetails, machine::jobs::Inspect{id_}); }

AppAction ContainerDetailsPage::open_action() {
  // A details reading under way is not asked for twice; a pending usage reading does not hold this
  // one back.
  if (!read_.request.empty() && read_.kind == kReadDetails) return {};
  return read_details();
}

AppAction ContainerDetailsPage::handle_action(const PageAction& action, std::optional<std::size_t>) {
  // While a start or stop is pending nothing is accepted here, not even Logs or a shell choice.
  if (action.tag != kContainersFamily || action.flag != kDetailsPageGroup || action_pending()) return {};
  banner_.reset();
  const auto post = [&](machine::ContainerJob job) {
    // Cleared so that the new action's elapsed time counts from its own first tick.
    op_first_seen_.reset();
    op_last_seen_.reset();
    return container_job_action(action_.renew(kStartStop).first, std::move(job));
  };
  switch (action.code) {
    case act::kOpenShell: return open_container_shell_tab(name_, id_);
    case act::kChooseShell: {
      if (action.value >= kContainerShells.size()) return {};
      std::string path(kContainerShells[action.value].second);
      state_.chosen_shell = path;
      rebuild();
      return AppAction::ChangeSettings{SettingsAction{SettingsAction::RememberContainerShell{id_, std::move(path)}}};
    }
    case act::kLogs: return open_container_logs_tab(name_, id_);
    case act::kStart: return post(machine::jobs::Start{id_});
    case act::kStop: return post(machine::jobs::Stop{id_});
    default: return {};
  }
}

AppAction ContainerDetailsPage::on_task_result(std::optional<PageEvent>& event) {
  auto* result = std::get_if<ContainerJobResult>(&*event);
  if (result == nullptr || !machine::is_final_outcome(result->outcome)) return {};
  if (const std::optional<std::uint8_t> kind = read_.take(result->request)) {
    // result points into event, so the outcome is moved out before reset() destroys it. The
    // emptied event shows the caller that the result was used here.
    machine::JobOutcome outcome = std::move(result->outcome);
    event.reset();
    if (auto* details = std::get_if<machine::outcomes::Details>(&outcome); details && *kind == kReadDetails) {
      state_.details = std::move(details->details);
      shell_choosable_ = true;
      rebuild();
      // take() has ended the details request by now, so read_ is free for the usage reading.
      if (state_.details && state_.details->running) return read(kReadUsage, machine::jobs::Stats{id_});
    } else if (auto* usage = std::get_if<machine::outcomes::Usage>(&outcome); usage && *kind == kReadUsage) {
      state_.usage = usage->usage;
      rebuild();
    } else if (const auto* failed = std::get_if<machine::outcomes::Failed>(&outcome); failed && *kind == kReadDetails) {
      // A failed usage reading shows no message and leaves the rows as they are.
      banner_ = Banner{machine::container_error_text(failed->error), Banner::kWarning};
    }
    return {};
  }
  if (!action_.take(result->request)) return {};
  const machine::JobOutcome outcome = std::move(result->outcome);
  event.reset();
  if (const auto* failed = std::get_if<machine::outcomes::Failed>(&outcome)) {
    banner_ = Banner{machine::container_error_text(failed->error), Banner::kWarning};
  }
  // These figures belong to the time before the start or stop.
  state_.usage.reset();
  // A stop ends with the stopped container: nothing to read again.
  if (const auto* stopped = std::get_if<machine::outcomes::Details>(&outcome); stopped && stopped->details) {
    state_.details = stopped->details;
    rebuild();
    return {};
  }
  // Reached when the outcome brought no details, a failure included. The rows are remade first, so
  // the old usage is gone while the new reading runs.
  rebuild();
  if (!read_.request.empty() && read_.kind == kReadDetails) return {};
  return read_details();
}

void ContainerDetailsPage::tick(base::Instant now) {
  if (!action_pending()) return;
  // The first tick after the action was posted fixes the start; later ones move the end alone.
  if (!op_first_seen_) op_first_seen_ = now;
  op_last_seen_ = now;
}

}  // namespace vexa::app
