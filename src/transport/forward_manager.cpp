// The worker table, the state table and the hand-offs between the UI thread and the workers.
#include "transport/forward_manager.h"

#include <random>

#include "base/text.h"

namespace vexa::transport {

namespace {

std::size_t process_seed() {
  static const std::size_t seed = [] {
    std::random_device device;
    return (static_cast<std::size_t>(device()) << 32) ^ device();
  }();
  return seed;
}

std::size_t mix(std::uint64_t x) {
  // splitmix64's finaliser: every input bit reaches every output bit.
  x += 0x9E3779B97F4A7C15ULL;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
  return static_cast<std::size_t>(x ^ (x >> 31));
}

ForwardState state_of_entry(const ForwardStateEntry& entry) {
  using namespace forward_states;
  return std::visit(
      [](const auto& e) -> ForwardState {
        using E = std::decay_t<decltype(e)>;
        if constexpr (std::is_same_v<E, Running>) {
          return On{e.shared->connection_count()};
        } else {
          return e;
        }
      },
      entry);
}

}  // namespace

std::size_t ForwardManager::SeededHash::operator()(std::uint64_t key) const { return mix(key ^ seed); }

std::size_t ForwardManager::SeededHash::operator()(const std::pair<std::uint64_t, std::uint64_t>& key) const {
  return mix(mix(key.first ^ seed) ^ key.second);
}

ForwardStateEntry forward_state_from_error(const ssh_client::SshError& error, bool catalog_signs_in) {
  using namespace ssh_client::ssh_errors;
  if (const auto* host_key = error.get<HostKey>()) return forward_states::HostKeyNeeded{*host_key->prompt};
  if (catalog_signs_in) {
    if (error.is<Authentication>()) return forward_states::SignInNeeded{};
    if (const auto* jump = error.get<Jump>(); jump != nullptr && jump->server && jump->error->is<Authentication>()) {
      return forward_states::SignInNeeded{jump->server};
    }
  }
  return forward_states::Failed{ssh_client::ssh_error_message(error)};
}

std::string listen_error_text(const base::IoError& error, std::string_view port) {
  if (error.code == std::errc::address_in_use) return base::text_format(base::TextId::PortInUse, {{"port", port}});
  if (error.code == std::errc::permission_denied)
    return base::text_format(base::TextId::PortNotAllowed, {{"port", port}});
  return base::text_format(base::TextId::CouldNotListen, {{"port", port}, {"error", error.short_text()}});
}

ForwardManager::ForwardManager(std::function<void()> on_change, WorkerLauncher launcher)
    : on_change_(std::move(on_change)),
      launcher_(std::move(launcher)),
      workers_(0, SeededHash{process_seed()}),
      states_(0, SeededHash{process_seed() * 31 + 7}) {}

void ForwardManager::request_start(ForwardStartRequest request) {
  const std::uint64_t server_id = request.forward.server_id;
  set_forward_state(server_id, request.forward.id, forward_states::Starting{});

  std::optional<WorkerChannel> launch;
  {
    auto guard = workers_mutex_.lock();
    if (!guard) return;  // the start is dropped; its forward stays Starting
    ForwardCommand command = StartForward{std::move(request)};
    if (const auto slot = workers_.find(server_id); slot != workers_.end()) {
      auto sent = slot->second.sender.try_send(std::move(command));
      if (sent) return;
      // The worker has finished: the command came back and goes to a new one.
      command = std::move(sent.error().second);
    }
    auto [sender, receiver] = session::make_unbounded<ForwardCommand>();
    (void)sender.try_send(std::move(command));
    const std::uint64_t channel_id = next_channel_id_++;
    workers_.insert_or_assign(server_id, WorkerSlot{channel_id, std::move(sender)});
    launch = WorkerChannel{channel_id, std::move(receiver)};
  }
  const std::uint64_t channel_id = launch->id;
  auto started = launcher_ ? launcher_(server_id, std::move(*launch))
                           : std::expected<void, std::string>(std::unexpected("no worker launcher"));
  if (!started)
    worker_failed(server_id, channel_id,
                  base::text_format(base::TextId::ConnectionNotStarted, {{"error", started.error()}}));
}

void ForwardManager::request_stop(const SavedForward& forward, DoneSender stopped) {
  {
    auto guard = workers_mutex_.lock();
    if (guard) {
      if (const auto slot = workers_.find(forward.server_id); slot != workers_.end()) {
        auto sent = slot->second.sender.try_send(StopForward{forward.id, std::move(stopped)});
        // Sent: the worker clears the state once the forward is down. Not sent: the command
        // and its signal sender are dropped here, which the waiting side counts as done.
        if (sent) return;
      }
    }
  }
  set_forward_state(forward.server_id, forward.id, std::nullopt);
  if (stopped.valid()) stopped.send({});
}

void ForwardManager::restart(const SavedForward& old_version, const SavedForward& new_version) {
  auto [stopped, previous_stopped] = session::make_oneshot<std::monostate>();
  request_stop(old_version, std::move(stopped));
  request_start({true, std::move(previous_stopped), new_version});
}

ForwardState ForwardManager::forward_state_of(const SavedForward& forward) {
  auto guard = states_mutex_.lock();
  if (!guard) return forward_states::Off{};
  const auto found = states_.find({forward.server_id, forward.id});
  if (found == states_.end()) return forward_states::Off{};
  return state_of_entry(found->second);
}

std::uint64_t ForwardManager::count_active_forwards() {
  auto guard = states_mutex_.lock();
  if (!guard) return 0;
  std::uint64_t count = 0;
  for (const auto& [key, entry] : states_) {
    if (std::holds_alternative<forward_states::Starting>(entry) ||
        std::holds_alternative<forward_states::Running>(entry) ||
        std::holds_alternative<forward_states::Reconnecting>(entry)) {
      ++count;
    }
  }
  return count;
}

void ForwardManager::set_forward_state(std::uint64_t server_id, std::uint64_t forward_id,
                                       std::optional<ForwardStateEntry> entry) {
  {
    std::optional<ForwardStateEntry> dropped;  // released after the lock
    auto guard = states_mutex_.lock();
    if (guard) {
      const std::pair key{server_id, forward_id};
      if (const auto found = states_.find(key); found != states_.end()) {
        dropped = std::move(found->second);
        states_.erase(found);
      }
      if (entry) states_.emplace(key, std::move(*entry));
    }
  }
  announce();
}

void ForwardManager::worker_failed(std::uint64_t server_id, std::uint64_t channel_id, const std::string& message) {
  {
    auto guard = states_mutex_.lock();
    if (guard) {
      for (auto& [key, entry] : states_) {
        if (key.first == server_id &&
            (std::holds_alternative<forward_states::Starting>(entry) ||
             std::holds_alternative<forward_states::Reconnecting>(entry))) {
          entry = forward_states::Failed{message};
        }
      }
    }
  }
  announce();
  std::optional<WorkerSlot> removed;
  auto guard = workers_mutex_.lock();
  if (!guard) return;
  if (const auto slot = workers_.find(server_id); slot != workers_.end() && slot->second.channel_id == channel_id) {
    removed = std::move(slot->second);
    workers_.erase(slot);
  }
}

void ForwardManager::settle(ForwardCommand command, std::uint64_t server_id, const WorkerOutcome& outcome) {
  if (auto* stop = std::get_if<StopForward>(&command)) {
    set_forward_state(server_id, stop->forward_id, std::nullopt);
    if (stop->stopped.valid()) stop->stopped.send({});
    return;
  }
  auto& start = std::get<StartForward>(command).request;
  if (std::holds_alternative<ResendStarts>(outcome)) {
    request_start(std::move(start));
  } else if (std::holds_alternative<DiscardStarts>(outcome)) {
    set_forward_state(start.forward.server_id, start.forward.id, std::nullopt);
  } else {
    set_forward_state(start.forward.server_id, start.forward.id, std::get<ForwardStateEntry>(outcome));
  }
}

void ForwardManager::finish_worker(std::uint64_t server_id,
                                   std::vector<ForwardStartRequest> pending, WorkerChannel& channel,
                                   const std::vector<std::uint64_t>& ended,
                                   const WorkerOutcome& outcome) {
  {
    std::optional<WorkerSlot> removed;  // its sender closes the channel once released
    {
      auto guard = workers_mutex_.lock();
      if (guard) {
        if (const auto slot = workers_.find(server_id);
            slot != workers_.end() && slot->second.channel_id == channel.id) {
          removed = std::move(slot->second);
          workers_.erase(slot);
        }
      }
    }
  }
  for (const std::uint64_t forward_id : ended)
    set_forward_state(server_id, forward_id, std::nullopt);
  for (auto& request : pending) settle(StartForward{std::move(request)}, server_id, outcome);
  for (;;) {
    auto command = channel.commands.try_receive();
    if (!command) break;
    settle(std::move(*command), server_id, outcome);
  }
  announce();
}

}  // namespace vexa::transport
