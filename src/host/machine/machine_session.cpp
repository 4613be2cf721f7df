/*
 * Keeps one connection to the user's machine for this process and takes it through attaching,
 * starting, creating, stopping and leaving. A request looks in the cache first, then attaches to a
 * machine that already runs, and only then waits for the machine lock to start one. The cache
 * mutex is held through a whole lookup or start, so two threads cannot both start the service.
 * Where both are needed, the machine lock is taken before the cache mutex, and the mutex of the
 * last end comes innermost.
 */
#include "host/machine/machine_session.h"

#include <chrono>
#include <fstream>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "base/runtime_thread.h"
#include "host/machine/machine_identity.h"
#include "host/machine/machine_leaver.h"
#include "host/machine/machine_lock.h"

namespace vexa::host::machine {

namespace {

using vexa::machine::MachineError;

struct SessionCache {
  std::mutex mutex;
  std::optional<MachineSession> session;
};

SessionCache& session_cache() {
  static SessionCache cache;
  return cache;
}

// Has a mutex of its own, so last_unexpected_end can answer while a slow start holds the cache
// mutex.
struct UnexpectedEnd {
  std::mutex mutex;
  // The outer optional tells whether an unasked end was seen, the inner one whether it came with a
  // message.
  std::optional<std::optional<std::string>> end;
};

UnexpectedEnd& unexpected_end() {
  static UnexpectedEnd end;
  return end;
}

// With the cache's mutex held: the cached session while it runs; one that ended is dropped.
std::optional<MachineSession> cached_machine_session(SessionCache& cache) {
  if (!cache.session) return std::nullopt;
  // An empty inner value means the service still runs. A failed query drops the session too but
  // records no end; neither does an end of kind 0.
  const auto termination = (*cache.session)->session.termination();
  if (termination && !*termination) return cache.session;
  cache.session.reset();
  if (termination && (*termination)->kind != 0) {
    UnexpectedEnd& end = unexpected_end();
    std::lock_guard lock(end.mutex);
    end.end = (*termination)->message;
  }
  return std::nullopt;
}

// The caller holds the cache mutex. A new session makes an earlier end stale, so that is forgotten
// here.
void cache_machine_session(SessionCache& cache, const MachineSession& session) {
  cache.session = session;
  UnexpectedEnd& end = unexpected_end();
  std::lock_guard lock(end.mutex);
  end.end.reset();
}

struct Prepared {
  containers::SessionSpec spec;
  containers::EngineService service;
  bool was_running = false;
};

// A machine that runs already gives new containers the network mode it was started with, which
// its settings file tells, not this instance's.
void keep_started_network(containers::SessionSpec& spec) {
  // Without recorded settings the spec keeps this instance's own mode.
  if (const auto started = load_machine_ini().containers) {
    spec.network_mode = static_cast<std::uint8_t>(started->network);
  }
}

// Whether the machine runs is read before the start or create, because keep must know afterwards
// whose settings it was started with.
std::expected<Prepared, MachineError> prepare() {
  auto spec = current_machine_spec();
  if (!spec) return std::unexpected(spec.error());
  auto service = containers::EngineService::connect();
  if (!service) return std::unexpected(service.error());
  auto running = service->open_session_by_name(*spec);
  if (!running) return std::unexpected(running.error());
  bool was_running = false;
  if (*running) {
    const auto state = (*running)->state();
    was_running = state && *state;
  }
  if (was_running) keep_started_network(*spec);
  return Prepared{std::move(*spec), std::move(*service), was_running};
}

// The settings file tells what the running machine was started with.
void record_start_settings() {
  // Loaded and changed rather than written fresh, so made_disk_gb from the creation survives later
  // starts.
  vexa::machine::MachineIniRecord record = load_machine_ini();
  record.containers = machine_settings_snapshot();
  (void)save_machine_ini(record);
}

MachineSession keep(SessionCache& cache, Prepared& prepared, containers::EngineSession session) {
  // The record of a machine found running stays: this instance's settings would misstate its
  // network to the next keep_started_network.
  if (!prepared.was_running) record_start_settings();
  auto shared = std::make_shared<MachineConnection>(MachineConnection{std::move(prepared.service), std::move(session)});
  cache_machine_session(cache, shared);
  // Unless this instance counts as a user, another one that leaves could take itself for the last
  // and stop the machine.
  join_machine_users();
  return shared;
}

// Stops the containers side by side: three that each need the full 10 s take about 10 s together,
// not 30.
void stop_containers(const containers::EngineSession& session) {
  const auto running = session.list_containers(false);
  if (!running) return;
  // The threads are joined when this vector is destroyed, so the function returns after the last
  // stop and the captured session reference stays valid.
  std::vector<std::jthread> stops;
  for (const auto& summary : *running) {
    stops.emplace_back([&session, id = summary.id] {
      if (auto container = session.open_container(id)) {
        (void)container->stop(containers::stop_timeouts::Seconds{base::Duration{10, 0}});
      }
    });
  }
}

}  // namespace

// An error means the machine could not be asked, an empty value that it does not run. The cache is
// neither read nor filled here.
std::expected<std::optional<MachineSession>, MachineError> attach_machine_session() {
  auto service = containers::EngineService::connect();
  if (!service) return std::unexpected(service.error());
  auto spec = current_machine_spec();
  if (!spec) return std::unexpected(spec.error());
  keep_started_network(*spec);
  auto session = service->open_session_by_name(*spec);
  if (!session) return std::unexpected(session.error());
  if (!*session) return std::nullopt;
  const auto state = (*session)->state();
  if (!state) return std::unexpected(state.error());
  if (!*state) return std::nullopt;
  return std::make_shared<MachineConnection>(MachineConnection{std::move(*service), std::move(**session)});
}

std::optional<MachineSession> current_machine_session() {
  SessionCache& cache = session_cache();
  std::lock_guard lock(cache.mutex);
  if (auto cached = cached_machine_session(cache)) return cached;
  // A leaving instance that is stopping the machine holds the users file: its service is not
  // attached to, and a start waits on the machine's lock until the stop is done.
  if (!join_machine_users()) return std::nullopt;
  auto attached = attach_machine_session();
  if (!attached || !*attached) return std::nullopt;
  cache_machine_session(cache, **attached);
  return *attached;
}

std::expected<MachineSession, MachineError> machine_session() {
  // The cache mutex is free again before the wait for the machine lock, whose holder may need the
  // cache to finish a start or stop.
  if (auto current = current_machine_session()) return *current;
  auto lock = lock_machine({});
  if (!lock) return std::unexpected(lock.error());
  // The machine may have been started during the wait, so this looks at the cache and the running
  // state again.
  return start_machine_session();
}

std::expected<MachineSession, MachineError> start_machine_session() {
  SessionCache& cache = session_cache();
  std::lock_guard lock(cache.mutex);
  if (auto cached = cached_machine_session(cache)) return *cached;
  auto prepared = prepare();
  if (!prepared) return std::unexpected(prepared.error());
  auto session = prepared->service.create_session_existing(prepared->spec);
  if (!session) return std::unexpected(session.error());
  return keep(cache, *prepared, std::move(*session));
}

std::expected<MachineSession, MachineError> create_machine() {
  SessionCache& cache = session_cache();
  std::lock_guard lock(cache.mutex);
  if (auto cached = cached_machine_session(cache)) return *cached;
  auto prepared = prepare();
  if (!prepared) return std::unexpected(prepared.error());
  const containers::SessionSpec& spec = prepared->spec;
  // A store that is there is kept, marker or not: only a folder without one is cleared.
  if (containers::session_storage_exists(spec)) {
    auto session = prepared->service.create_session_existing(spec);
    if (!session) return std::unexpected(session.error());
    // Opening the stream is enough to create the empty marker.
    if (!machine_exists(spec)) std::ofstream(spec.storage / kMachineMarker);
    return keep(cache, *prepared, std::move(*session));
  }
  std::error_code error;
  // A folder that does not exist is no error for remove_all, so a first creation passes.
  std::filesystem::remove_all(spec.storage, error);
  if (error) return std::unexpected(MachineError::unavailable());
  auto session = prepared->service.create_session_new(spec);
  if (!session) return std::unexpected(session.error());
  std::ofstream(spec.storage / kMachineMarker);
  // Saved before keep, which loads this record and adds the start settings; in the other order
  // they would be lost.
  vexa::machine::MachineIniRecord made;
  // Whole gigabytes, rounded down: 10240 MB gives 10, 1535 MB gives 1. The cap keeps a huge size
  // from wrapping in 32 bits.
  made.made_disk_gb = static_cast<std::uint32_t>(std::min<std::uint64_t>(spec.disk_mb / 1024, UINT32_MAX));
  (void)save_machine_ini(made);
  return keep(cache, *prepared, std::move(*session));
}

std::expected<void, MachineError> stop_machine_session() {
  std::optional<MachineSession> session;
  {
    SessionCache& cache = session_cache();
    std::lock_guard lock(cache.mutex);
    // Taken out of the cache first, so the end that follows is not recorded as unasked and the
    // mutex is free during the slow stop.
    session = std::exchange(cache.session, std::nullopt);
  }
  if (!session) {
    auto attached = attach_machine_session();
    if (!attached || !*attached) return {};
    session = **attached;
  }
  const containers::EngineSession& engine = (*session)->session;
  stop_containers(engine);
  if (auto terminated = engine.terminate(); !terminated) {
    // A refused terminate is passed over when the service turns out to have ended; it is an error
    // when the service runs or its state cannot be read.
    const auto state = engine.state();
    if (!state || *state) return std::unexpected(terminated.error());
  }
  if (auto waited = engine.wait_terminated(base::Duration{30, 0}); !waited) return std::unexpected(waited.error());
  return {};
}

// Reading does not clear the end; caching a new session does. An end appears here once a cache
// lookup has noticed it.
std::optional<std::optional<std::string>> last_unexpected_end() {
  UnexpectedEnd& end = unexpected_end();
  std::lock_guard lock(end.mutex);
  return end.end;
}

// The lock makes instances leave one at a time: of two closing together, the first still meets the
// other's shared lock and returns false, the second gets the exclusive one and stops the machine.
bool leave_machine(base::UniqueFd mine) {
  auto lock = lock_machine({});
  if (!lock) return false;
  // This instance's own shared lock must go first, or it would block the exclusive one below.
  release_users_handle(std::move(mine));
  // Destroyed before the lock, so whoever gets the machine lock next finds the users file free to
  // join.
  const base::UniqueFd last = last_user_handle();
  if (!last) return false;
  // The exclusive handle stays held while stopping, so a joining instance waits.
  (void)stop_machine_session();
  return true;
}

bool leave_machine_at_exit() {
  // Taken before keep_running is looked at: when that is on, the handle closes on return, so this
  // instance no longer counts though the machine stays.
  base::UniqueFd mine = take_users_handle();
  if (!mine || machine_settings_snapshot().keep_running) return false;
  return leave_machine(std::move(mine));
}

void close_containers_at_exit() {
  base::UniqueFd mine = take_users_handle();
  if (!mine || machine_settings_snapshot().keep_running) return;
  // The leaver's copy of the handle keeps this instance counted until it has the lock.
  if (start_machine_leaver(mine)) return;
  // Shared with the thread, because the wait below can give up while the thread still has to set
  // the promise.
  auto done = std::make_shared<std::promise<void>>();
  std::future<void> finished = done->get_future();
  const auto started = base::start_runtime_thread(
      "containers-closing",
      [done, mine = std::make_shared<base::UniqueFd>(std::move(mine))] {
        (void)leave_machine(std::move(*mine));
        done->set_value();
      },
      nullptr);
  if (started) (void)finished.wait_for(std::chrono::seconds(20));
}

}  // namespace vexa::host::machine
