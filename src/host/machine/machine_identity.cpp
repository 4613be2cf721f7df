/*
 * Works out the names, folders, lock paths and session spec of the current user's container
 * machine. The identity and the data folder give the paths, and the lock paths also create and
 * check the folder they sit in. A session spec starts from the host's defaults, which the current
 * settings then override within limits set by the disk. The settings are the only shared state
 * that changes, and they are copied in and out whole under a mutex.
 */
#include "host/machine/machine_identity.h"

#include <sys/stat.h>
#include <sys/statvfs.h>

#include <cstdlib>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>

#include "containers/engine_session.h"
#include "containers/host_identity.h"

namespace vexa::host::machine {

namespace {

using vexa::machine::MachineError;

// A file that cannot be opened reads as empty text, so a missing settings file reaches the parser
// as an empty one.
std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

struct CurrentSettings {
  std::mutex mutex;
  vexa::machine::MachineSettings settings;
};

CurrentSettings& current_settings() {
  static CurrentSettings current;
  return current;
}

}  // namespace

const MachineIdentity& machine_identity() {
  // The first call computes this and concurrent callers wait for it. An elevated caller gets
  // "-admin" in the mutex, folder and users lock names, as in "vexa-admin" and "users-admin.lock",
  // so the two kinds of instance share neither folder nor locks.
  static const MachineIdentity identity = [] {
    const containers::CallerIdentity caller = containers::caller_identity();
    const std::string admin = caller.elevated ? "-admin" : "";
    return MachineIdentity{containers::caller_mutex_suffix(caller, "vexa"),
                           "net.wyst.vexa.wslc-machine-" + caller.sid + admin, "vexa" + admin,
                           "users" + admin + ".lock"};
  }();
  return identity;
}

std::expected<std::filesystem::path, MachineError> data_folder() {
  // A relative or empty value counts as unset: with XDG_DATA_HOME=data the choice falls to HOME.
  if (const char* data = std::getenv("XDG_DATA_HOME"); data != nullptr && data[0] == '/') return data;
  if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') {
    return std::filesystem::path(home) / ".local" / "share";
  }
  return std::unexpected(MachineError::unavailable());
}

std::expected<std::filesystem::path, MachineError> machines_folder() {
  auto base = data_folder();
  if (!base) return base;
  const std::filesystem::path folder = *base / "vexa" / "wslc";
  std::error_code error;
  // A folder that already exists is no error here, so what stands at the path is checked next,
  // with lstat because stat would look through a link.
  std::filesystem::create_directories(folder, error);
  struct stat info {};
  // The locks live here: a link or a folder another user may write is refused.
  if (error || ::lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid()) {
    return std::unexpected(MachineError::unavailable());
  }
  // A new folder gets its mode from the umask, often 0755, and is narrowed here.
  if ((info.st_mode & 0777) != 0700 && ::chmod(folder.c_str(), 0700) != 0) {
    return std::unexpected(MachineError::unavailable());
  }
  return folder;
}

std::optional<std::filesystem::path> users_lock_path() {
  auto folder = machines_folder();
  if (!folder) return std::nullopt;
  return *folder / machine_identity().users_lock_name;
}

std::expected<std::filesystem::path, MachineError> machine_mutex_path() {
  auto folder = machines_folder();
  if (!folder) return folder;
  return *folder / (machine_identity().mutex_name + ".lock");
}

// Only puts the path together; a caller that needs the folder must check that it exists.
std::expected<std::filesystem::path, MachineError> machine_folder() {
  auto base = data_folder();
  if (!base) return base;
  return *base / "vexa" / "wslc" / machine_identity().folder_name;
}

bool machine_exists(const containers::SessionSpec& spec) {
  std::error_code error;
  return std::filesystem::is_regular_file(spec.storage / kMachineMarker, error);
}

// The storage folder may not be made yet, so the walk goes up: for /a/b/c with only /a present, /a
// is measured.
std::optional<DiskSpace> free_disk_space(const std::filesystem::path& path) {
  std::filesystem::path candidate = path;
  for (;;) {
    std::error_code error;
    if (std::filesystem::is_directory(candidate, error)) {
      struct statvfs info {};
      if (::statvfs(candidate.c_str(), &info) != 0) return std::nullopt;
      // f_bavail leaves out the blocks reserved for root. Both counts are in units of f_frsize:
      // 1000 blocks of 4096 give 4096000 bytes.
      return DiskSpace{static_cast<std::uint64_t>(info.f_bavail) * info.f_frsize,
                       static_cast<std::uint64_t>(info.f_blocks) * info.f_frsize};
    }
    // The root is its own parent and a relative path runs out of parents; either ends the search.
    if (!candidate.has_parent_path() || candidate.parent_path() == candidate) return std::nullopt;
    candidate = candidate.parent_path();
  }
}

std::uint64_t folder_disk_use(const std::filesystem::path& folder) {
  struct stat root {};
  if (::lstat(folder.c_str(), &root) != 0 || !S_ISDIR(root.st_mode)) return 0;
  // st_blocks counts units of 512 bytes whatever the file system's block size, so a sparse file
  // adds only what is allocated.
  std::uint64_t used = static_cast<std::uint64_t>(root.st_blocks) * 512;
  std::set<std::pair<dev_t, ino_t>> linked;
  std::error_code error;
  for (std::filesystem::recursive_directory_iterator it(folder, std::filesystem::directory_options::skip_permission_denied,
                                                        error), end;
       !error && it != end; it.increment(error)) {
    struct stat info {};
    if (::lstat(it->path().c_str(), &info) != 0) continue;
    // A mount point already shows the device of what is mounted on it, so it is neither counted
    // nor entered.
    if (info.st_dev != root.st_dev) {
      it.disable_recursion_pending();
      continue;
    }
    // Only files with several links are remembered, which keeps the set small. Folders are exempt
    // because their link count can exceed one without a second name.
    if (!S_ISDIR(info.st_mode) && info.st_nlink > 1 && !linked.emplace(info.st_dev, info.st_ino).second) continue;
    used += static_cast<std::uint64_t>(info.st_blocks) * 512;
  }
  return used;
}

vexa::machine::MachineIniRecord load_machine_ini() {
  const auto folder = machine_folder();
  if (!folder) return {};
  return vexa::machine::parse_machine_ini(read_file(*folder / kMachineIni));
}

bool save_machine_ini(const vexa::machine::MachineIniRecord& record) {
  const auto folder = machine_folder();
  std::error_code error;
  if (!folder || !std::filesystem::is_directory(*folder, error)) return false;
  std::ofstream out(*folder / kMachineIni, std::ios::binary | std::ios::trunc);
  out << vexa::machine::write_machine_ini(record);
  // The flush brings out a write error that would otherwise stay in the buffer until the
  // destructor, too late for the return value.
  return static_cast<bool>(out.flush());
}

vexa::machine::MachineSettings machine_settings_snapshot() {
  CurrentSettings& current = current_settings();
  std::lock_guard lock(current.mutex);
  return current.settings;
}

void set_machine_settings(vexa::machine::MachineSettings settings) {
  CurrentSettings& current = current_settings();
  std::lock_guard lock(current.mutex);
  current.settings = std::move(settings);
}

containers::DnsChoice dns_choice(const vexa::machine::DnsSetting& dns) {
  switch (dns.kind) {
    case vexa::machine::DnsSetting::Kind::Machine: return containers::dns_choices::Machine{};
    case vexa::machine::DnsSetting::Kind::Computer: return containers::dns_choices::Computer{};
    case vexa::machine::DnsSetting::Kind::Servers: break;
  }
  containers::dns_choices::Servers servers;
  for (const std::string& text : dns.servers) {
    std::error_code error;
    // The error code form skips a bad text instead of throwing; if none can be read, the list
    // stays empty.
    const auto address = asio::ip::make_address(text, error);
    if (!error) servers.addresses.push_back(address);
  }
  return servers;
}

containers::SessionSpec machine_session_spec(const vexa::machine::MachineSettings& settings, std::string name,
                                             std::filesystem::path storage) {
  // The storage path is copied, not moved, because the disk check below still needs it.
  containers::SessionSpec spec = containers::session_spec_with_host_defaults(std::move(name), storage);
  if (settings.processors.fixed) spec.processors = *settings.processors.fixed;
  if (settings.memory_mb.fixed) spec.memory_mb = *settings.memory_mb.fixed;
  // The floor of 1 holds for a default as well as for a fixed value of 0.
  spec.processors = std::max<std::uint32_t>(spec.processors, 1);
  spec.memory_mb = std::max<std::uint32_t>(spec.memory_mb, 1);
  spec.disk_mb = std::uint64_t{std::max<std::uint32_t>(settings.disk_gb, 1)} * 1024;
  // The cap is the file system's total size, not its free space: 100 GB is 102400 MB, but on a 64
  // GiB file system it becomes 65536. If the size cannot be read, the setting stands.
  if (const auto space = free_disk_space(storage)) {
    spec.disk_mb = std::min(spec.disk_mb, std::max<std::uint64_t>(space->total >> 20, 1));
  }
  spec.idle_timeout = base::Duration{std::max<std::uint32_t>(settings.idle_seconds, 1), 0};
  spec.network_mode = static_cast<std::uint8_t>(settings.network);
  spec.gpu = settings.gpu;
  spec.dns = dns_choice(settings.dns);
  return spec;
}

std::expected<containers::SessionSpec, MachineError> current_machine_spec() {
  auto folder = machine_folder();
  if (!folder) return std::unexpected(folder.error());
  return machine_session_spec(machine_settings_snapshot(), machine_identity().session_name, *folder);
}

}  // namespace vexa::host::machine
