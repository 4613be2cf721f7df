// Who the container machine is and where it lives: one machine per user (an elevated instance
// has its own), its folder below the data folder L ($XDG_DATA_HOME, else ~/.local/share) in
// L/vexa/wslc, its settings file, its lock files, and the session spec its settings give.
// Every call may run on any thread.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>

#include "machine/container_error.h"
#include "machine/machine_ini.h"
#include "machine/machine_settings.h"
#include "containers/session_spec.h"

namespace vexa::host::machine {

struct MachineIdentity {
  std::string session_name;     // "vexa[-admin]-{account}"
  std::string mutex_name;       // "net.wyst.vexa.wslc-machine-{uid}[-admin]"
  std::string folder_name;      // "vexa" or "vexa-admin"
  std::string users_lock_name;  // "users.lock" or "users-admin.lock"
};

// Computed once per process.
[[nodiscard]] const MachineIdentity& machine_identity();

// L, or Unavailable when neither variable names a folder.
[[nodiscard]] std::expected<std::filesystem::path, vexa::machine::MachineError> data_folder();
// L/vexa/wslc, created (mode 0700) with its parents; Unavailable when it cannot be.
[[nodiscard]] std::expected<std::filesystem::path, vexa::machine::MachineError> machines_folder();
[[nodiscard]] std::optional<std::filesystem::path> users_lock_path();
// The lock file that stands for the machine's named mutex.
[[nodiscard]] std::expected<std::filesystem::path, vexa::machine::MachineError> machine_mutex_path();
// The machine folder (not created); also the session's storage folder.
[[nodiscard]] std::expected<std::filesystem::path, vexa::machine::MachineError> machine_folder();

// The file whose presence says the machine was made (the client keeps the store beside it).
inline constexpr std::string_view kMachineMarker = "vexa-machine.made";
inline constexpr std::string_view kMachineIni = "vexa-machine.ini";

[[nodiscard]] bool machine_exists(const containers::SessionSpec& spec);

struct DiskSpace {
  std::uint64_t free = 0;   // bytes free to the user
  std::uint64_t total = 0;  // the file system's size
};
// Of the path, or its nearest existing parent folder.
[[nodiscard]] std::optional<DiskSpace> free_disk_space(const std::filesystem::path& path);
// The bytes the folder's tree takes on its file system: blocks allocated, each file once however
// many links name it; symbolic links are not followed and other file systems mounted inside
// (a running container's) are left out. Walks the whole tree: never on the UI thread.
[[nodiscard]] std::uint64_t folder_disk_use(const std::filesystem::path& folder);

[[nodiscard]] vexa::machine::MachineIniRecord load_machine_ini();
// Never creates the machine folder; a failure is ignored by the callers.
bool save_machine_ini(const vexa::machine::MachineIniRecord& record);

// The process's current settings, replaced whole by the application.
[[nodiscard]] vexa::machine::MachineSettings machine_settings_snapshot();
void set_machine_settings(vexa::machine::MachineSettings settings);

// The DNS choice of the settings (server texts that do not read as addresses are left out).
[[nodiscard]] containers::DnsChoice dns_choice(const vexa::machine::DnsSetting& dns);

[[nodiscard]] containers::SessionSpec machine_session_spec(const vexa::machine::MachineSettings& settings, std::string name,
                                                           std::filesystem::path storage);

// The session settings of this user's machine under the current settings.
[[nodiscard]] std::expected<containers::SessionSpec, vexa::machine::MachineError> current_machine_spec();

}  // namespace vexa::host::machine
