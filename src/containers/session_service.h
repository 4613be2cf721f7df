// The process of an engine session: a Podman API service of its own, started detached under a
// small supervisor so that it outlives the program that started it and other instances can
// attach by name. Its run folder holds the socket, the processes' ids and, once the service has
// ended, the record of how (the exit status and the tail of what it wrote to standard error).
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "containers/engine_error.h"

namespace vexa::containers {

// "$XDG_RUNTIME_DIR/vexa" when that is set, else "/tmp/vexa-{uid}".
[[nodiscard]] std::filesystem::path default_run_base();

// Creates `base` and `base/name` as folders of mode 0700 if they are missing and checks that
// both are the user's own, real folders (no links) that nobody else may enter: a folder in /tmp
// that another user made first is refused. The session's folder, or a ServiceCall of `call`.
[[nodiscard]] std::expected<std::filesystem::path, EngineError> prepare_run_folder(const std::filesystem::path& base,
                                                                                  std::string_view name,
                                                                                  std::string_view call);

[[nodiscard]] std::filesystem::path session_socket(const std::filesystem::path& run);

// The first executable of that name in the folders of PATH.
[[nodiscard]] std::optional<std::filesystem::path> find_on_path(std::string_view program);

struct ServiceLaunch {
  std::filesystem::path program;  // podman
  std::filesystem::path storage;  // its --root
  std::filesystem::path run;      // its --runroot, and where the socket goes
  std::uint64_t idle_seconds = 0;  // its --time; 0 never ends for want of requests
  std::vector<std::string> prefix;  // run first, with the service's words after it (systemd-run)
  // The cgroup.procs the service joins before it runs; when set, or with a prefix, the service
  // makes its containers' cgroups itself (cgroupfs) so that they can go below its own.
  std::filesystem::path cgroup_procs;
};

// Starts the supervisor and, under it, the service; returns once both run (not once the service
// answers). A stale socket of an earlier service is removed first.
[[nodiscard]] std::expected<void, EngineError> launch_session_service(const ServiceLaunch& launch);

// How the service ended, as its supervisor recorded it.
struct ServiceEnd {
  bool exited = true;  // false: ended by a signal
  int code = 0;        // exit status or signal number
  std::string stderr_tail;
  bool requested = false;  // a terminate asked for it
};
[[nodiscard]] std::optional<ServiceEnd> read_service_end(const std::filesystem::path& run);

// What a service's standard error gives as the reason it ended: its last line, or that line's
// message alone when it is a log record (`time="..." level=error msg="..."`); none when empty.
[[nodiscard]] std::optional<std::string> service_reason(std::string_view stderr_tail);

// The pid the supervisor recorded for itself or for the service, if any.
[[nodiscard]] std::optional<pid_t> supervisor_pid(const std::filesystem::path& run);
[[nodiscard]] std::optional<pid_t> service_pid(const std::filesystem::path& run);

// Marks the end as asked for, then sends SIGTERM to the service.
[[nodiscard]] std::expected<void, EngineError> signal_service_end(const std::filesystem::path& run);

inline constexpr std::size_t kStderrTail = 4096;

}  // namespace vexa::containers
