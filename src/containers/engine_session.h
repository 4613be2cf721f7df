// EngineService, this computer's Podman, and EngineSession, one Podman API service of the
// client's own with its own storage: the sessions are opened by name or created (the service
// started under a supervisor), and everything else goes through them: whether the session runs
// and how it ended, images, volumes and networks, pulls and builds, containers, DNS and events.
// A session is shared by the threads that use it; only its DNS choice changes, under its lock.
// No call may run on the UI thread.
#pragma once

#include <asio/ip/address.hpp>

#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/clock.h"
#include "containers/container_spec.h"
#include "containers/engine_call.h"
#include "containers/engine_container.h"
#include "containers/engine_error.h"
#include "containers/engine_event.h"
#include "containers/engine_lists.h"
#include "containers/image_reference.h"
#include "containers/service_cgroup.h"
#include "containers/session_spec.h"
#include "containers/shared_event.h"

namespace vexa::containers {

// The oldest compatible API the client works with.
inline constexpr ServiceVersion kOldestApi{1, 40, 0};

struct HostLimits {
  std::uint64_t memory_mb = 0;  // 0 when it could not be read
  std::uint32_t processors = 0;
};

[[nodiscard]] HostLimits host_limits();

[[nodiscard]] SessionSpec session_spec_with_host_defaults(std::string name, std::filesystem::path storage);

// The "API version" of a version answer ("1.41" is {1, 41, 0}).
[[nodiscard]] std::optional<ServiceVersion> parse_api_version(std::string_view text);

struct SessionTermination {
  std::uint8_t kind = 2;  // 0 ended as asked or for want of requests, 1 failed (see message), 2 unknown
  std::optional<std::string> message;
  friend bool operator==(const SessionTermination&, const SessionTermination&) = default;
};

struct EventRequest {
  std::vector<std::pair<std::string, std::string>> filters;  // ("type", "container"), ...
  std::optional<std::chrono::system_clock::time_point> since;
  std::optional<std::chrono::system_clock::time_point> until;
};

class EngineEventStream {
 public:
  // Subscribes to the service's events (EngineSession::events on its own socket).
  [[nodiscard]] static std::expected<EngineEventStream, EngineError> subscribe(const EngineEndpoint& endpoint,
                                                                               const EventRequest& request);

  // The next event; none once the stream has ended (the service closed it, or `stop` was set).
  // An unreadable event is BadAnswer "an event"; the stream goes on after it.
  [[nodiscard]] std::expected<std::optional<EngineEvent>, EngineError> next();

  // Setting it from any thread ends the stream; a waiting next() returns none.
  [[nodiscard]] const SharedEvent& stop() const { return stop_; }

 private:
  EngineEventStream(Connection request, SharedEvent stop) : request_(std::move(request)), stop_(std::move(stop)) {}
  // The service answers the subscription only with its first event, so the answer's head is
  // read by the first next().
  std::optional<Connection> request_;
  std::optional<HttpStream> stream_;
  SharedEvent stop_;
};

struct ProgressMessage {
  std::string status;
  std::optional<std::string> id;
  std::uint64_t current = 0;
  std::uint64_t total = 0;
};

using ProgressSink = std::function<void(ProgressMessage)>;

struct NewNetworkRequest {
  std::string name;
  bool internal = false;
  bool ipv6 = false;
};

struct BuildRequest {
  std::filesystem::path context;  // the folder sent as the build's context
  // Its path inside the context; none: the context's Containerfile, else its Dockerfile.
  std::optional<std::string> dockerfile;
  std::string tag;                        // what the built image is called (see local_image_name)
  std::optional<SharedEvent> cancel;      // set to stop the build (the service may still finish it)
  std::vector<std::pair<std::string, std::string>> build_args;
  bool no_cache = false;                  // run every step again
  bool pull = false;                      // fetch newer base images
};

class EngineSession {
 public:
  EngineSession(const EngineSession&) = delete;
  EngineSession& operator=(const EngineSession&) = delete;
  EngineSession(EngineSession&&) noexcept = default;
  EngineSession& operator=(EngineSession&&) noexcept = default;

  [[nodiscard]] const std::filesystem::path& run_folder() const { return run_; }
  [[nodiscard]] const std::filesystem::path& socket() const { return endpoint_->socket; }
  [[nodiscard]] ServiceVersion version() const { return version_; }

  // Whether the service answers.
  [[nodiscard]] std::expected<bool, EngineError> state() const;
  // None while it runs; else how it ended, from the supervisor's record.
  [[nodiscard]] std::expected<std::optional<SessionTermination>, EngineError> termination() const;
  // Waits for the end within the limit (none: no limit); none when the limit came first.
  [[nodiscard]] std::expected<std::optional<SessionTermination>, EngineError> wait_terminated(
      std::optional<base::Duration> limit) const;
  // SIGTERM to the service, then at most 30 s for it to end; its containers keep running.
  [[nodiscard]] std::expected<void, EngineError> terminate() const;
  // What came of its processor and memory limits at its start; none when that left no record.
  [[nodiscard]] std::optional<LimitsOutcome> limits() const;

  [[nodiscard]] std::expected<std::optional<std::vector<asio::ip::address>>, EngineError> dns_servers() const;
  [[nodiscard]] std::expected<void, EngineError> set_dns(DnsChoice choice);

  [[nodiscard]] std::expected<EngineEventStream, EngineError> events(const EventRequest& request) const;

  [[nodiscard]] std::expected<std::vector<ImageSummary>, EngineError> list_images() const;
  [[nodiscard]] std::expected<std::vector<DeletedImage>, EngineError> delete_image(std::string_view name,
                                                                                   bool force) const;
  // Pulls the reference, each progress line to the sink (on this thread); an error in the
  // stream fails it. The cancel event, when given and set, ends the pull's connection.
  [[nodiscard]] std::expected<void, EngineError> pull_image(const ImageReference& reference, const ProgressSink& sink,
                                                            const SharedEvent* cancel = nullptr) const;
  // Sends the context folder as a tar and builds it, each output line to the sink.
  [[nodiscard]] std::expected<void, EngineError> build_image(const BuildRequest& request,
                                                             const ProgressSink& sink) const;

  [[nodiscard]] std::expected<std::vector<VolumeSummary>, EngineError> list_volumes() const;
  [[nodiscard]] std::expected<std::string, EngineError> create_volume(std::string_view name) const;
  [[nodiscard]] std::expected<void, EngineError> delete_volume(std::string_view name) const;
  [[nodiscard]] std::expected<std::vector<NetworkSummary>, EngineError> list_networks() const;
  [[nodiscard]] std::expected<void, EngineError> create_network(const NewNetworkRequest& request) const;
  [[nodiscard]] std::expected<void, EngineError> delete_network(std::string_view name) const;

  [[nodiscard]] std::expected<EngineContainer, EngineError> open_container(std::string_view id_or_name) const;
  [[nodiscard]] std::expected<std::vector<ContainerSummary>, EngineError> list_containers(bool all) const;
  // A spec that names no network gets the session's network mode: its own network, or this
  // computer's (Podman's host network, where published ports are the container's own).
  [[nodiscard]] std::expected<EngineContainer, EngineError> create_container(const ContainerSpec& spec) const;

 private:
  friend class EngineService;
  EngineSession(std::filesystem::path run, ServiceVersion version, const SessionSpec& spec);

  [[nodiscard]] std::expected<bool, EngineError> wait_supervisor(const Deadline& deadline) const;

  std::shared_ptr<const EngineEndpoint> endpoint_;
  std::filesystem::path run_;
  ServiceVersion version_;
  base::Duration boot_timeout_;
  // Containers that name no network of their own get the session's network mode.
  std::uint8_t network_mode_;
  std::unique_ptr<std::mutex> dns_mutex_;
  DnsChoice dns_;
};

class EngineService {
 public:
  // This computer's Podman: `podman` on PATH (ServiceMissing without it), sessions under
  // default_run_base().
  [[nodiscard]] static std::expected<EngineService, EngineError> connect();

  // A given program and run base (tests, and machines that keep their own).
  EngineService(std::filesystem::path program, std::filesystem::path run_base);

  [[nodiscard]] const std::filesystem::path& program() const { return program_; }
  [[nodiscard]] const std::filesystem::path& run_base() const { return run_base_; }

  // The running session of the spec's name, none when none runs; UnsupportedVersion for a service
  // older than kOldestApi. The rest of the spec is not checked.
  [[nodiscard]] std::expected<std::optional<EngineSession>, EngineError> open_session_by_name(
      const SessionSpec& spec) const;
  // Starts the session's service over the storage that is there (SessionStorageMissing when it
  // is not), and waits for it to answer within the start limit.
  [[nodiscard]] std::expected<EngineSession, EngineError> create_session_existing(const SessionSpec& spec) const;
  // The same over new storage, then a volume listing as a probe.
  [[nodiscard]] std::expected<EngineSession, EngineError> create_session_new(const SessionSpec& spec) const;

 private:
  [[nodiscard]] std::expected<EngineSession, EngineError> create_session_with(const SessionSpec& spec,
                                                                              bool existing) const;
  // Connects to a session's socket: none when nothing listens there.
  [[nodiscard]] std::expected<std::optional<EngineSession>, EngineError> reach(const std::filesystem::path& run,
                                                                               const SessionSpec& spec,
                                                                               std::string_view call) const;

  std::filesystem::path program_;
  std::filesystem::path run_base_;
};

}  // namespace vexa::containers
