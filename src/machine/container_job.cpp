#include "machine/container_job.h"

#include <array>

#include "containers/container_spec.h"
#include "machine/detail_maps.h"

namespace vexa::machine {

namespace {

constexpr std::array<ImagePreset, 5> kImagePresets = {{
    {"Ubuntu 24.04", "public.ecr.aws/ubuntu/ubuntu:24.04", "/bin/bash"},
    {"Debian 12", "public.ecr.aws/docker/library/debian:12", "/bin/bash"},
    {"Alpine 3.22", "public.ecr.aws/docker/library/alpine:3.22", "/bin/sh"},
    {"Fedora 42", "public.ecr.aws/docker/library/fedora:42", "/bin/bash"},
    {"Azure Linux 3.0", "ghcr.io/azurelinux/base/core:3.0", "/bin/bash"},
}};

const ImagePreset* find_preset(std::string_view reference) {
  for (const ImagePreset& preset : kImagePresets) {
    if (preset.reference == reference) return &preset;
  }
  return nullptr;
}

std::optional<std::int32_t> exited_code(const std::optional<std::string>& status) {
  constexpr std::string_view kPrefix = "Exited (";
  if (!status || !status->starts_with(kPrefix)) return std::nullopt;
  const std::string_view rest = std::string_view(*status).substr(kPrefix.size());
  const std::size_t close = rest.find(')');
  if (close == std::string_view::npos) return std::nullopt;
  std::string_view digits = rest.substr(0, close);
  bool negative = false;
  if (!digits.empty() && (digits[0] == '+' || digits[0] == '-')) {
    negative = digits[0] == '-';
    digits.remove_prefix(1);
  }
  if (digits.empty() || digits.size() > 10) return std::nullopt;
  std::int64_t value = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  if (negative) value = -value;
  if (value < INT32_MIN || value > INT32_MAX) return std::nullopt;
  return static_cast<std::int32_t>(value);
}

ContainerRowState row_state_of(containers::ContainerState state) {
  switch (state) {
    case containers::ContainerState::Created: return ContainerRowState::Created;
    case containers::ContainerState::Running: return ContainerRowState::Running;
    case containers::ContainerState::Exited: return ContainerRowState::Exited;
    default: return ContainerRowState::Unknown;
  }
}

}  // namespace

std::span<const ImagePreset> image_presets() { return kImagePresets; }

std::string_view image_preset_shell(std::string_view reference) {
  const ImagePreset* preset = find_preset(reference);
  return preset != nullptr ? preset->default_shell : std::string_view("/bin/bash");
}

std::string_view image_preset_name(std::string_view reference) {
  const ImagePreset* preset = find_preset(reference);
  return preset != nullptr ? preset->display_name : reference;
}

containers::ContainerSpec build_container_spec(const NewContainerRequest& request) {
  containers::ContainerSpec spec;
  if (request.memory_limit) spec.memory_limit = static_cast<std::int64_t>(std::min<std::uint64_t>(*request.memory_limit, INT64_MAX));
  spec.processor_limit = request.processor_limit;
  spec.image = request.image;
  if (request.keep_running) spec.command = {"sleep", "infinity"};
  spec.environment = request.variables;
  for (const PortRequest& port : request.ports) {
    containers::PortSpec out;
    out.host_port = port.host_port;
    out.container_port = port.container_port;
    out.protocol = port.protocol == 1 ? containers::PortProtocol::Udp : containers::PortProtocol::Tcp;
    out.host_address = asio::ip::make_address_v4(port.public_port ? "0.0.0.0" : "127.0.0.1");
    spec.ports.push_back(out);
  }
  for (const FolderRequest& folder : request.folders) {
    spec.folders.push_back({folder.host_folder.string(), folder.container_path, !folder.writable});
  }
  for (const VolumeRequest& volume : request.volumes) {
    spec.volumes.push_back({volume.name, volume.container_path, !volume.writable});
  }
  if (request.keep_running) {
    spec.labels.emplace_back(std::string(kShellLabel),
                             request.shell ? *request.shell : std::string(image_preset_shell(request.image)));
  }
  spec.capabilities_add = request.cap_add;
  spec.capabilities_drop = request.cap_drop;
  spec.name = request.name;
  spec.working_folder = request.working_dir;
  spec.user = request.user;
  spec.network = request.network;
  spec.restart = request.restart;
  return spec;
}

bool is_final_outcome(const JobOutcome& outcome) {
  return !std::holds_alternative<outcomes::Stage>(outcome) && !std::holds_alternative<outcomes::LayerStatus>(outcome) &&
         !std::holds_alternative<outcomes::OutputLine>(outcome);
}

ContainerRow container_row_from_summary(containers::ContainerSummary summary) {
  ContainerRow row;
  row.id = std::move(summary.id);
  row.name = std::move(summary.name);
  row.image = std::move(summary.image);
  row.created = summary.extra_value > 0 ? static_cast<std::uint64_t>(summary.extra_value) : 0;
  row.started = summary.started;
  row.exited = summary.exited;
  row.state = row_state_of(summary.state);
  if (row.state == ContainerRowState::Exited) row.exit_code = exited_code(summary.status);
  row.status = std::move(summary.status);
  return row;
}

ContainerDetails container_details_from_inspect(containers::ContainerInspect inspect) {
  ContainerDetails details;
  details.memory_limit = inspect.memory_limit;
  details.cpu_limit = inspect.cpu_limit;
  details.id = std::move(inspect.id);
  std::string_view name = inspect.name;
  while (name.starts_with('/')) name.remove_prefix(1);
  details.name = std::string(name);
  details.image = std::move(inspect.image);
  details.created = std::move(inspect.created);
  details.status = std::move(inspect.status);
  details.started_at = std::move(inspect.started_at);
  details.finished_at = std::move(inspect.finished_at);
  details.command = std::move(inspect.cmd);
  details.user = std::move(inspect.user);
  details.working_dir = std::move(inspect.working_dir);
  details.ports = std::move(inspect.ports);
  for (containers::ContainerMount& mount : inspect.mounts) {
    const bool volume = mount.kind == "volume";
    details.mounts.push_back(
        {volume ? std::move(mount.name) : std::move(mount.source), std::move(mount.destination), volume, mount.read_write});
  }
  // One row per network: its IPv4 address, then its IPv6 one.
  details.addresses =
      combined_detail_map(std::move(inspect.ipv4_addresses), std::move(inspect.ipv6_addresses));
  details.cap_add = std::move(inspect.cap_add);
  details.cap_drop = std::move(inspect.cap_drop);
  if (const auto it = inspect.labels.find(std::string(kShellLabel)); it != inspect.labels.end()) details.shell = it->second;
  details.exit_code = inspect.exit_code;
  details.running = inspect.running;
  details.restarts = !inspect.restart_policy.empty() && inspect.restart_policy != "no";
  return details;
}

ContainerRow container_row_with(ContainerRow row, const ContainerDetails& details) {
  row.state = row_state_of(containers::container_state_of(details.status));
  row.exit_code = row.state == ContainerRowState::Exited ? std::optional(details.exit_code) : std::nullopt;
  row.status.reset();
  return row;
}

}  // namespace vexa::machine
