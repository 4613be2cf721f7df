// A real Podman service for tests, started in a temporary folder T through the client's own
// session road: `podman --root T/storage --runroot T/run/test system service --time 0 ...` with a
// private containers.conf (runc, since crun fails on this machine's cgroups; cgroupfs; events in
// a file; nofile and nproc 1024:1024; networks configured in T), registries.conf and
// storage.conf (vfs: nothing stays mounted). Test images are made without network: busybox
// installed into a root folder, tarred and imported. At the end every container is removed,
// the service stopped and T removed.
//
// Podman's networks of one machine share a bridge and its addresses, so test processes take
// turns: a lock file held for the service's lifetime.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "containers/engine_session.h"
#include "base/testing/peer_process.h"
#include "base/testing/scoped_env.h"
#include "base/testing/temp_dir.h"

namespace vexa::containers::testing {

inline constexpr std::string_view kBusyboxImage = "localhost/vexa-test/busybox:1";

// A registry name of the allowed list, mapped to the local registry by registries.conf.
inline constexpr std::string_view kMirroredRepository = "quay.io/vexa-test";

class PodmanService {
 public:
  // With a local registry (docker-registry on a free loopback port) when asked.
  explicit PodmanService(bool with_registry = false);
  PodmanService(const PodmanService&) = delete;
  PodmanService& operator=(const PodmanService&) = delete;
  ~PodmanService();

  // Why the service could not start (empty when it runs).
  [[nodiscard]] const std::string& failure() const { return failure_; }
  [[nodiscard]] bool running() const { return session_.has_value(); }

  [[nodiscard]] EngineSession& session() { return *session_; }
  [[nodiscard]] const EngineService& service() const { return service_; }
  [[nodiscard]] const SessionSpec& spec() const { return spec_; }
  [[nodiscard]] const std::filesystem::path& dir() const { return dir_.path(); }

  // Runs the podman program on this service's storage; its exit status (output in `out`).
  int podman(const std::string& arguments, std::string* out = nullptr) const;

  // Pushes the busybox image to the local registry as kMirroredRepository/busybox:1.
  [[nodiscard]] bool push_busybox();

  // curl against the service's socket; the response body.
  [[nodiscard]] std::string curl(const std::string& path) const;

 private:
  bool make_busybox_image();
  bool start_registry();

  test_support::TempDir dir_;
  // The client's configuration points into dir_ while the service lives.
  std::deque<test_support::ScopedEnv> env_;
  int lock_fd_ = -1;
  // Should the test die, its service and containers go with it.
  std::optional<test_support::CleanupOnDeath> cleanup_;
  EngineService service_;
  SessionSpec spec_;
  std::optional<EngineSession> session_;
  std::string failure_;
  std::uint16_t registry_port_ = 0;
  int registry_pid_ = -1;
};

// The podman program on PATH, and whether this process may run rootful Podman at all.
[[nodiscard]] bool podman_usable();

// The shell command that runs podman with the arguments on a service's storage and run folder.
[[nodiscard]] std::string podman_command(const std::filesystem::path& program, const std::filesystem::path& storage,
                                         const std::filesystem::path& run, const std::string& arguments);

// The shell command that removes a service's containers and ends the service (its pid from the
// run folder), for a CleanupOnDeath.
[[nodiscard]] std::string service_cleanup_command(const std::filesystem::path& program,
                                                  const std::filesystem::path& storage,
                                                  const std::filesystem::path& run);

// A spec of the busybox image running the command.
[[nodiscard]] ContainerSpec busybox(std::vector<std::string> command);

// Asks until the condition holds or the time is up; whether it held.
[[nodiscard]] bool eventually(const std::function<bool()>& condition,
                              std::chrono::milliseconds limit = std::chrono::seconds(20));

}  // namespace vexa::containers::testing
