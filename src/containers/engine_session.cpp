// Opening and creating sessions; whether they run, how they ended; DNS and events.
#include "containers/engine_session.h"

#include <poll.h>
#include <sys/syscall.h>
#include <sys/sysinfo.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <thread>

#include "base/decimal.h"
#include "base/unique_fd.h"
#include "containers/host_identity.h"
#include "containers/json_read.h"
#include "containers/request_texts.h"
#include "containers/service_cgroup.h"
#include "containers/session_service.h"

namespace vexa::containers {

namespace {

// Finds or starts one Podman API service per session name and reports whether it runs and how it
// ended. Opening and creating both go through reach, which pings the session's socket and checks
// the API version; creating also launches the service and polls reach until it answers, ends or
// runs out of time. The run folder ties the steps together: socket, process ids, the record of the
// end and the limits outcome are all looked up by it. A session keeps that folder, so termination
// reads the supervisor's record first and asks the service only when there is none.
constexpr base::Duration kTerminateLimit{30, 0};
// Bounds the gap between the service's socket going quiet and the supervisor writing its record;
// see termination().
constexpr base::Duration kRecordLimit{5, 0};
// Paces both the start loop and the wait for an end when no supervisor can be watched.
constexpr auto kStartPoll = std::chrono::milliseconds(20);

struct RawVersion {
  std::string api_version;
};

// Rounds up, so a fraction of a second is never cut to a shorter idle time: 5 s and 1 ns gives 6,
// exactly 5 s gives 5.
std::uint64_t idle_seconds(base::Duration idle) { return idle.seconds + (idle.nanos != 0 ? 1 : 0); }

// ENOENT means the socket file is absent, ECONNREFUSED that it is there with no listener. Both
// count as "not running" only while no HTTP status came back; other failures stay errors.
bool not_listening(const EngineError& error) {
  const auto* call = std::get_if<engine_errors::ServiceCall>(&error.value);
  return call != nullptr && call->http_status == 0 && (call->os_error == ENOENT || call->os_error == ECONNREFUSED);
}

// GET /_ping: the answer when the service gives one, none when nothing listens on the socket.
std::expected<std::optional<EngineAnswer>, EngineError> ping_answer(const EngineEndpoint& endpoint,
                                                                    std::string_view call) {
  HttpRequest request;
  request.method = "GET";
  request.target = "/_ping";
  auto answer = engine_call(endpoint, call, request);
  if (!answer) {
    if (not_listening(answer.error())) return std::nullopt;
    return std::unexpected(answer.error());
  }
  return std::move(*answer);
}

// True when the service answers, false when nothing listens on the socket.
std::expected<bool, EngineError> ping(const EngineEndpoint& endpoint, std::string_view call) {
  auto answer = ping_answer(endpoint, call);
  if (!answer) return std::unexpected(answer.error());
  return answer->has_value();
}

// No record gives kind 2. An end that was requested is kind 0 whatever its code or signal, as is a
// plain exit with code 0; anything else, such as an unrequested SIGKILL, is kind 1 and carries the
// service's last stderr output.
SessionTermination termination_of(const std::optional<ServiceEnd>& end) {
  if (!end) return {2, std::nullopt};
  const bool clean = (end->exited && end->code == 0) || end->requested;
  std::optional<std::string> message;
  if (!clean) message = service_reason(end->stderr_tail);
  return {static_cast<std::uint8_t>(clean ? 0 : 1), std::move(message)};
}

// The limits' part of a service's start: the plan, the move of a scope's service into its
// service/ child once systemd-run has handed over to podman, and the outcome recorded for
// every instance once the service answers.
struct LimitsStart {
  // The initialisers depend on the order in which the fields are declared: plan reads asked, and
  // settled reads plan. An empty prefix means there is no scope to move the service into, so it
  // starts out settled.
  explicit LimitsStart(const SessionSpec& spec)
      : asked{spec.processors, spec.memory_mb},
        plan(plan_limits(choose_limit_road(this_process_cgroup_view()), "vexa-engine-" + spec.name, asked)),
        settled(plan.prefix.empty()) {}

  // Called on every round of the start loop. Until the recorded pid runs the given program it
  // changes nothing, so the next round tries again.
  void settle(const std::filesystem::path& run, const std::filesystem::path& program) {
    if (settled) return;
    const auto pid = service_pid(run);
    if (!pid || !runs_program(*pid, program)) return;
    // Set before the move, so the move is tried once; if it fails, the gap is kept for record()
    // and the start goes on.
    settled = true;
    if (auto moved = settle_in_scope(*pid, kCgroupMount); !moved) plan.gap = moved.error();
  }

  void give_up(LimitsGap gap) {
    plan = LimitPlan{{}, {}, gap};
    settled = true;
  }

  // A known gap is written as the reason. Without one, the limits are read back from the live
  // process rather than assumed from the plan, and a service without a pid counts as NotHeld.
  void record(const std::filesystem::path& run) const {
    LimitsOutcome outcome = std::unexpected(plan.gap.value_or(LimitsGap::NotHeld));
    if (!plan.gap) {
      const auto pid = service_pid(run);
      if (pid) outcome = held_limits(*pid, kCgroupMount, asked);
    }
    write_limits_outcome(run, outcome);
  }

  ServiceLimits asked;
  LimitPlan plan;
  bool settled;
};

}  // namespace

namespace json {
template <>
struct Fields<RawVersion> {
  static constexpr auto list = std::tuple{Field{"ApiVersion", &RawVersion::api_version}};
};
}  // namespace json

// A value the system does not give stays 0, which callers must read as unknown.
HostLimits host_limits() {
  HostLimits limits;
  const long processors = ::sysconf(_SC_NPROCESSORS_ONLN);
  limits.processors = processors > 0 ? static_cast<std::uint32_t>(processors) : 0;
  struct sysinfo info {};
  // Widened before multiplying, so the byte count does not overflow where long has 32 bits. The
  // shift turns bytes into MiB: 8589934592 bytes give 8192.
  if (::sysinfo(&info) == 0) limits.memory_mb = (static_cast<std::uint64_t>(info.totalram) * info.mem_unit) >> 20;
  return limits;
}

SessionSpec session_spec_with_host_defaults(std::string name, std::filesystem::path storage) {
  const HostLimits limits = host_limits();
  return session_spec_defaults(std::move(name), std::move(storage), limits.memory_mb, limits.processors);
}

std::optional<ServiceVersion> parse_api_version(std::string_view text) {
  ServiceVersion version;
  std::uint32_t* parts[] = {&version.major, &version.minor, &version.patch};
  for (std::size_t i = 0; i < 3; ++i) {
    const std::size_t dot = text.find('.');
    const auto number = base::parse_decimal<std::uint32_t>(text.substr(0, dot));
    if (!number) return std::nullopt;
    *parts[i] = *number;
    if (dot == std::string_view::npos) return version;
    text.remove_prefix(dot + 1);
  }
  return std::nullopt;
}

EngineService::EngineService(std::filesystem::path program, std::filesystem::path run_base)
    : program_(std::move(program)), run_base_(std::move(run_base)) {}

std::expected<EngineService, EngineError> EngineService::connect() {
  auto program = find_on_path("podman");
  if (!program) return std::unexpected(EngineError{engine_errors::ServiceMissing{}});
  return EngineService(std::move(*program), default_run_base());
}

// endpoint_ is declared before run_, so the socket path is worked out before run is moved from.
// The mutex sits behind a pointer because a std::mutex cannot move and the session must; a
// moved-from session has neither mutex nor endpoint and must not be used.
EngineSession::EngineSession(std::filesystem::path run, ServiceVersion version, const SessionSpec& spec)
    : endpoint_(std::make_shared<const EngineEndpoint>(EngineEndpoint{session_socket(run)})),
      run_(std::move(run)),
      version_(version),
      boot_timeout_(spec.boot_timeout),
      network_mode_(spec.network_mode),
      dns_mutex_(std::make_unique<std::mutex>()),
      dns_(spec.dns) {}

// Keeps three results apart: a session when a new enough service answers, none when nothing
// listens, an error for everything else. The callers rely on this, since none is what lets
// creation start a service or keep waiting for one.
std::expected<std::optional<EngineSession>, EngineError> EngineService::reach(const std::filesystem::path& run,
                                                                               const SessionSpec& spec,
                                                                               std::string_view call) const {
  const EngineEndpoint endpoint{session_socket(run)};
  if (endpoint.socket.native().size() > kMaxSocketPath) {
    return std::unexpected(invalid("a session's socket path is too long"));
  }
  const auto answers = ping_answer(endpoint, call);
  if (!answers) return std::unexpected(answers.error());
  if (!*answers) return std::nullopt;
  // The ping names the API version; the version answer, which the service takes long to
  // make, is asked only when it does not.
  if (const auto& named = (*answers)->api_version) {
    const auto version = parse_api_version(*named);
    if (!version) return std::unexpected(bad_answer("a version"));
    if (*version < kOldestApi) return std::unexpected(EngineError{engine_errors::UnsupportedVersion{*version}});
    return EngineSession(run, *version, spec);
  }
  HttpRequest request;
  request.method = "GET";
  request.target = "/version";
  const auto answer = engine_call(endpoint, "GetVersion", request);
  if (!answer) return std::unexpected(answer.error());
  auto tree = json::parse_tree(answer->body);
  // Each step passes emptiness on, so a body that does not parse, a record that cannot be read and
  // a text that is no version all end in the same BadAnswer.
  const auto raw = tree ? json::read_tree_record<RawVersion>(*tree) : std::nullopt;
  const auto version = raw ? parse_api_version(raw->api_version) : std::nullopt;
  if (!version) return std::unexpected(bad_answer("a version"));
  if (*version < kOldestApi) return std::unexpected(EngineError{engine_errors::UnsupportedVersion{*version}});
  return EngineSession(run, *version, spec);
}

std::expected<std::optional<EngineSession>, EngineError> EngineService::open_session_by_name(
    const SessionSpec& spec) const {
  if (auto checked = check_path_text(spec.name); !checked) return std::unexpected(checked.error());
  // Such names would lead to the run base itself, its parent or a nested folder instead of one
  // folder directly below the base. They are answered as "none runs", not as an error.
  if (spec.name.empty() || spec.name == "." || spec.name == ".." || spec.name.find('/') != std::string::npos) {
    return std::nullopt;
  }
  return reach(run_base_ / spec.name, spec, "OpenSessionByName");
}

// Checks the spec, path lengths and storage before touching the disk, then looks for a running
// service before launching one. Only after that is the storage folder made and the service
// started.
std::expected<EngineSession, EngineError> EngineService::create_session_with(const SessionSpec& spec,
                                                                             bool existing) const {
  if (auto valid = validate_session_spec(spec); !valid) return std::unexpected(valid.error());
  if (session_socket(run_base_ / spec.name).native().size() > kMaxSocketPath) {
    return std::unexpected(invalid("a session's socket path is too long"));
  }
  if (auto checked = check_path_text(spec.storage.native()); !checked) return std::unexpected(checked.error());
  // ENOENT under this call name is what callers see as SessionStorageMissing. The check must come
  // before create_directories below, which would make the missing folder.
  if (existing && !session_storage_exists(spec)) return std::unexpected(os_failure("CreateSession", ENOENT));
  const auto run = prepare_run_folder(run_base_, spec.name, "CreateSession");
  if (!run) return std::unexpected(run.error());
  // A session of that name that runs already is the one asked for.
  if (auto running = reach(*run, spec, "CreateSession"); !running || *running) {
    if (!running) return std::unexpected(running.error());
    return std::move(**running);
  }
  std::error_code error;
  std::filesystem::create_directories(spec.storage, error);
  if (error) return std::unexpected(os_failure("CreateSession", error.value()));
  // Planned before the launch, because the launch takes its command prefix and its cgroup to join
  // from the plan.
  LimitsStart limits(spec);
  ServiceLaunch launch{program_, session_storage_folder(spec), *run, idle_seconds(spec.idle_timeout),
                       limits.plan.prefix, limits.plan.join};
  if (auto launched = launch_session_service(launch); !launched) return std::unexpected(launched.error());

  // Counted from after the first launch; a second launch without the scope shares the same
  // deadline and gets no fresh one.
  const SteadyTime deadline = steady_after(spec.boot_timeout);
  for (;;) {
    // Comes before reach, because a service that answers is recorded and returned in the same
    // round, with no later chance to move it.
    limits.settle(*run, program_);
    auto reached = reach(*run, spec, "CreateSession");
    if (!reached) return std::unexpected(reached.error());
    if (*reached) {
      limits.record(*run);
      return std::move(**reached);
    }
    // An end with a prefix in use is put down to the scope and costs one retry. Clearing the
    // prefix makes this branch unreachable afterwards, so a second end falls through to the
    // failure below.
    if (read_service_end(*run) && !launch.prefix.empty()) {
      // The scope could not be had: the service runs without it.
      limits.give_up(LimitsGap::NotMade);
      launch.prefix.clear();
      if (auto launched = launch_session_service(launch); !launched) return std::unexpected(launched.error());
      continue;
    }
    if (const auto end = read_service_end(*run)) {
      auto failed = os_failure("CreateSession", ECHILD);
      // The error carries the service's own last words as its message; an end that counts as clean
      // leaves none.
      std::get<engine_errors::ServiceCall>(failed.value).message = termination_of(end).message;
      return std::unexpected(std::move(failed));
    }
    // Tested after reach, so even a zero start limit gets one attempt.
    if (std::chrono::steady_clock::now() >= deadline) return std::unexpected(os_failure("CreateSession", ETIMEDOUT));
    std::this_thread::sleep_for(kStartPoll);
  }
}

std::expected<EngineSession, EngineError> EngineService::create_session_existing(const SessionSpec& spec) const {
  return create_session_with(spec, true);
}

// Passing false means missing storage is created rather than refused; a folder that exists already
// is accepted too.
std::expected<EngineSession, EngineError> EngineService::create_session_new(const SessionSpec& spec) const {
  auto session = create_session_with(spec, false);
  if (!session) return session;
  if (auto probe = session->list_volumes(); !probe) return std::unexpected(probe.error());
  return session;
}

std::expected<bool, EngineError> EngineSession::state() const { return ping(*endpoint_, "GetState"); }

// Waits for the supervisor to end, which it does right after recording the service's end;
// false when the deadline came first. Without a supervisor to watch, the service is asked.
std::expected<bool, EngineError> EngineSession::wait_supervisor(const Deadline& deadline) const {
  const auto pid = supervisor_pid(run_);
  // A pidfd becomes readable when its process ends, can watch a process that is not a child, and
  // stays tied to that process even if the number is reused. It is -1 without a recorded pid, when
  // the process is gone or when the kernel lacks the call, and the loop below then asks the
  // service instead.
  base::UniqueFd watch(pid ? static_cast<int>(::syscall(SYS_pidfd_open, *pid, 0)) : -1);
  if (!watch) {
    for (;;) {
      const auto running = state();
      if (!running) return std::unexpected(running.error());
      if (!*running) return true;
      if (has_passed(deadline)) return false;
      std::this_thread::sleep_for(kStartPoll);
    }
  }
  for (;;) {
    pollfd p{watch.get(), POLLIN, 0};
    const int ready = ::poll(&p, 1, poll_timeout_ms(deadline));
    if (ready > 0) return true;
    // A signal that interrupts the poll is no failure: the loop goes round and works out the
    // remaining time anew.
    if (ready < 0 && errno != EINTR) return std::unexpected(os_failure("WaitTerminated", errno));
    // A timeout from poll alone does not end the wait; the deadline itself decides.
    if (ready == 0 && has_passed(deadline)) return false;
  }
}

// The record is read first because it is final and needs no call to the service. If the supervisor
// leaves no record within kRecordLimit, the result is kind 2, not none, since none means "still
// running".
std::expected<std::optional<SessionTermination>, EngineError> EngineSession::termination() const {
  if (const auto end = read_service_end(run_)) return termination_of(end);
  const auto running = state();
  if (!running) return std::unexpected(running.error());
  if (*running) return std::nullopt;
  // The service has gone and its supervisor is about to record how.
  if (auto waited = wait_supervisor(deadline_after(kRecordLimit)); !waited) return std::unexpected(waited.error());
  return termination_of(read_service_end(run_));
}

std::expected<std::optional<SessionTermination>, EngineError> EngineSession::wait_terminated(
    std::optional<base::Duration> limit) const {
  // An end already recorded is returned even with a zero limit.
  if (const auto end = read_service_end(run_)) return termination_of(end);
  const auto waited = wait_supervisor(deadline_after(limit));
  if (!waited) return std::unexpected(waited.error());
  if (!*waited) return std::nullopt;
  // The wait is over here, so a missing record means an unknown end (kind 2); none is kept for the
  // limit having passed.
  return termination_of(read_service_end(run_));
}

// Any recorded or unknown end counts as success, since only the service being gone matters here. A
// service still running after kTerminateLimit gives ETIMEDOUT.
std::expected<void, EngineError> EngineSession::terminate() const {
  if (auto signalled = signal_service_end(run_); !signalled) return signalled;
  const auto ended = wait_terminated(kTerminateLimit);
  if (!ended) return std::unexpected(ended.error());
  if (!*ended) return std::unexpected(os_failure("Terminate", ETIMEDOUT));
  return {};
}

std::optional<LimitsOutcome> EngineSession::limits() const { return read_limits_outcome(run_); }

std::expected<std::optional<std::vector<asio::ip::address>>, EngineError> EngineSession::dns_servers() const {
  // set_dns may replace the choice from another thread, so it is read under the same lock.
  std::lock_guard lock(*dns_mutex_);
  return host_dns_servers(dns_);
}

// Server addresses are checked before the lock is taken, so a refused choice leaves the earlier
// one in force. Other kinds of choice are stored unchecked.
std::expected<void, EngineError> EngineSession::set_dns(DnsChoice choice) {
  if (const auto* servers = std::get_if<dns_choices::Servers>(&choice)) {
    if (auto valid = validate_dns_servers(servers->addresses); !valid) return valid;
  }
  std::lock_guard lock(*dns_mutex_);
  dns_ = std::move(choice);
  return {};
}

std::expected<EngineEventStream, EngineError> EngineSession::events(const EventRequest& request) const {
  return EngineEventStream::subscribe(*endpoint_, request);
}

// Only sends the request and returns without reading the answer, because the service stays silent
// until its first event and waiting here would block the subscriber.
std::expected<EngineEventStream, EngineError> EngineEventStream::subscribe(const EngineEndpoint& endpoint,
                                                                           const EventRequest& request) {
  nlohmann::json filters = nlohmann::json::object();
  for (const auto& [key, value] : request.filters) {
    if (auto checked = check_text(key); !checked) return std::unexpected(checked.error());
    if (auto checked = check_text(value); !checked) return std::unexpected(checked.error());
    // Values of the same key gather in one array: ("type", "container") and ("type", "image")
    // become {"type": ["container", "image"]}.
    filters[key].push_back(value);
  }
  std::vector<std::pair<std::string_view, std::string>> parameters;
  if (!request.filters.empty()) parameters.emplace_back("filters", json_text(filters));
  if (request.since) parameters.emplace_back("since", std::to_string(unix_seconds(request.since)));
  if (request.until) parameters.emplace_back("until", std::to_string(unix_seconds(request.until)));
  // Made before sending, so the same event can interrupt the send, the wait for the answer and
  // every later read.
  auto stop = SharedEvent::create();
  if (!stop) return std::unexpected(stop.error());
  auto sent = send_request(endpoint, "GetEvents", api_request("GET", "/events" + query(parameters)), &*stop);
  if (!sent) return std::unexpected(sent.error());
  return EngineEventStream(std::move(*sent), std::move(*stop));
}

std::expected<std::optional<EngineEvent>, EngineError> EngineEventStream::next() {
  // Setting stop surfaces from the calls as ECANCELED; it is turned into a normal end of the
  // stream instead of an error.
  const auto ended = [](const EngineError& error) {
    const auto* call = std::get_if<engine_errors::ServiceCall>(&error.value);
    return call != nullptr && call->os_error == ECANCELED;
  };
  if (!stream_) {
    // Neither a stream nor a request is left when an earlier first read failed or was stopped, so
    // later calls report the end.
    if (!request_) return std::nullopt;
    auto answer = read_stream_answer(std::move(*request_), "GetEvents", std::nullopt, &stop_);
    // Dropped whether or not the answer could be read, as the connection has been moved out and
    // cannot be used twice.
    request_.reset();
    if (!answer) {
      if (ended(answer.error())) return std::nullopt;
      return std::unexpected(answer.error());
    }
    stream_.emplace(std::move(*answer));
  }
  for (;;) {
    // Waits without a deadline, since events may be far apart; only a line, the stream's end, a
    // failure or stop brings it back.
    auto line = stream_->read_line(kMaxJsonLineBytes, std::nullopt, &stop_);
    if (!line) {
      if (ended(line.error())) return std::nullopt;
      return std::unexpected(line.error());
    }
    if (!*line) return std::nullopt;
    if ((*line)->empty()) continue;
    auto raw = parse_event(**line, kBadEvent);
    // stream_ is kept, so the next call carries on with the line after the unreadable one.
    if (!raw) return std::unexpected(raw.error());
    return to_engine_event(std::move(*raw));
  }
}

}  // namespace vexa::containers
