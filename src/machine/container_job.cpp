/*
 * Holds the preset images and turns a page's NewContainerRequest into the spec the engine client
 * takes. Lookups go by exact reference, and build_container_spec uses them to choose a shell when
 * the request names none.
 */
#include "machine/container_job.h"

#include <array>

#include "containers/container_spec.h"

namespace vexa::machine {

namespace {

// The views refer to string literals and the array is static, so spans and preset views handed out
// stay valid for the whole run.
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

}  // namespace

std::span<const ImagePreset> image_presets() { return kImagePresets; }

std::string_view image_preset_shell(std::string_view reference) {
  const ImagePreset* preset = find_preset(reference);
  return preset != nullptr ? preset->default_shell : std::string_view("/bin/bash");
}

// For an image outside the presets the result views the caller's own characters, so they must
// outlive it.
std::string_view image_preset_name(std::string_view reference) {
  const ImagePreset* preset = find_preset(reference);
  return preset != nullptr ? preset->display_name : reference;
}

containers::ContainerSpec build_container_spec(const NewContainerRequest& request) {
  containers::ContainerSpec spec;
  // The request's amount is unsigned and the spec's signed; capping at INT64_MAX keeps a huge
  // value from turning negative.
  if (request.memory_limit) spec.memory_limit = static_cast<std::int64_t>(std::min<std::uint64_t>(*request.memory_limit, INT64_MAX));
  spec.processor_limit = request.processor_limit;
  spec.image = request.image;
  // Sleeping keeps the container alive for its shells; otherwise the command stays empty.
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
    // The last field means read-only, the opposite of writable, hence the negation here and for
    // volumes.
    spec.folders.push_back({folder.host_folder.string(), folder.container_path, !folder.writable});
  }
  for (const VolumeRequest& volume : request.volumes) {
    spec.volumes.push_back({volume.name, volume.container_path, !volume.writable});
  }
  // container_details_from_inspect reads this label back to learn the shell.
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

}  // namespace vexa::machine
