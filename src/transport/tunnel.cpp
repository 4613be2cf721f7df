// The tunnel's phases: start-up, connecting, activating, running, waiting to reconnect and
// ending.
#include "transport/tunnel.h"

#include <asio/co_spawn.hpp>
#include <asio/io_context.hpp>

#include <algorithm>
#include <random>

#include "base/runtime_thread.h"
#include "base/text.h"
#include "session/async.h"
#include "ssh_client/libssh_handles.h"
#include "ssh_client/task_handle.h"
#include "transport/forward_activation.h"

namespace vexa::transport {

using session::QueueReceiver;
using session::QueueSender;
using session::RecvError;
using session::make_unbounded;

namespace {

using namespace forward_states;
using session::ChangeSignal;

using ssh_client::TaskHandle;

// The result of an operation spawned beside the tunnel, waited on with wait_any.
struct Ready {
  // Stays set after the notification, so an operation that finishes before anyone waits is not
  // missed.
  bool ready = false;
  ChangeSignal signal;
  void set() {
    // Set before the notification, so that a waiter that wakes finds the result marked as there.
    ready = true;
    signal.notify();
  }
};

class ReadyWait {
 public:
  explicit ReadyWait(Ready& ready) : ready_(&ready) {}
  bool register_waiter(const std::shared_ptr<session::AsyncWaiter>& waiter) {
    // Already finished: reports readiness at once and registers nothing, since no further
    // notification may come.
    if (ready_->ready) return true;
    // The generation is taken anew at each registration, so only a notification after this point
    // wakes the waiter; an earlier one has been caught by the flag above.
    since_.emplace(ready_->signal, ready_->signal.generation());
    return since_->register_waiter(waiter);
  }
  void unregister_waiter(const session::AsyncWaiter* waiter) {
    // Empty when no registration has been needed so far, because the operation was already ready.
    if (since_) since_->unregister_waiter(waiter);
  }

 private:
  Ready* ready_;
  std::optional<ChangeSignal::Since> since_;
};

// A source that can be switched off (a control channel that has closed is never ready again).
template <class W>
class Switchable {
 public:
  explicit Switchable(W& inner) : inner_(&inner) {}
  // Change it only between waits: unregister_waiter skips a source that is off, so switching it
  // during a wait would leave the waiter registered.
  bool on = true;
  bool register_waiter(const std::shared_ptr<session::AsyncWaiter>& waiter) {
    return on && inner_->register_waiter(waiter);
  }
  void unregister_waiter(const session::AsyncWaiter* waiter) {
    if (on) inner_->unregister_waiter(waiter);
  }

 private:
  W* inner_;
};

// A connection held this long counts as back: the next loss waits the shortest delay again.
constexpr auto kSteadyConnection = std::chrono::seconds(60);

// Whether an attempt that failed so may work later by itself (the server or the network coming
// back); a refused sign-in or an unknown host key needs the user, and no retry is made.
bool may_come_back(const ssh_client::SshError& error) {
  using namespace ssh_client::ssh_errors;
  // A failure at a jump host is judged by the error it wraps, however deep: a connect timeout
  // inside a Jump is retried, a refused sign-in inside one is not.
  if (const auto* jump = error.get<Jump>()) return may_come_back(*jump->error);
  return error.is<Address>() || error.is<Connect>() || error.is<ConnectTimeout>() ||
         error.is<ResolveTimeout>() || error.is<Channel>() || error.is<JumpRefused>();
}

class Tunnel {
 public:
  Tunnel(std::shared_ptr<TunnelServices> services, std::uint64_t server_id, WorkerChannel channel, TunnelTimings timings)
      : services_(std::move(services)),
        manager_(services_->forward_manager()),
        server_id_(server_id),
        channel_(std::move(channel)),
        timings_(timings),
        random_(std::random_device{}()) {}

  asio::awaitable<void> run();

 private:
  enum class Step { Wait, End };
  // How a connect phase ended: connected, waiting for the next attempt, or the tunnel finished.
  enum class Connect { Connected, Retry, Finished };

  asio::awaitable<Connect> connecting(ssh_client::SshTarget target,
                                      std::chrono::steady_clock::duration wait);
  // True when the connection was lost under running forwards, which then wait to reconnect;
  // false when the tunnel finished.
  asio::awaitable<bool> running();
  Step connecting_command(ForwardCommand command);
  asio::awaitable<Step> running_command(ForwardCommand command);
  void update_details() {
    if (registration_) registration_->update_details(running_forward_labels(running_));
  }
  // Ends the tunnel's bookkeeping. The registration goes first, so the connection is no longer
  // listed when the manager learns of the outcome and receives the channel, the unstarted requests
  // and the ids taken down.
  void finish(std::vector<ForwardStartRequest> pending, const WorkerOutcome& outcome) {
    registration_.reset();
    manager_.finish_worker(server_id_, std::move(pending), channel_, taken_down_, outcome);
  }
  // The forwards waiting for the next attempt show why they wait.
  void wait_to_reconnect(const std::string& reason) {
    for (const auto& request : pending_) {
      manager_.set_forward_state(server_id_, request.forward.id, Reconnecting{reason});
    }
  }
  std::chrono::steady_clock::duration next_reconnect_delay() {
    // The count is read and then raised, so the first wait after a loss uses attempt 0 and lasts
    // between 0.8 and 1 second.
    return reconnect_delay(reconnect_attempts_++,
                           std::uniform_real_distribution<double>(0.0, 1.0)(random_));
  }
  // Both event loops begin their round at a random source, so a busy one, such as a stream of
  // commands, cannot keep the others from being served.
  std::size_t first_source(std::size_t count) { return random_() % count; }

  std::shared_ptr<TunnelServices> services_;
  ForwardManager& manager_;
  std::uint64_t server_id_;
  WorkerChannel channel_;
  TunnelTimings timings_;
  std::minstd_rand random_;
  // Made once for the whole tunnel. The sending half moves into the registration, the receiving
  // half is read in both the connecting and the running phase.
  std::pair<QueueSender<ControlMessage>, QueueReceiver<ControlMessage>> control_ = make_unbounded<ControlMessage>();
  std::unique_ptr<TunnelRegistration> registration_;
  // Forwards to bring up on the next connection: filled by start commands while connecting and by
  // running() after a loss, emptied when running() activates them.
  std::vector<ForwardStartRequest> pending_;
  std::shared_ptr<ssh_client::ForwardConnection> connection_;
  RunningForwards running_;
  std::pair<QueueSender<ssh_client::ListenerFailure>, QueueReceiver<ssh_client::ListenerFailure>> failures_ =
      make_unbounded<ssh_client::ListenerFailure>();
  // Forwards whose state is left for the manager to clear when finish() reports the end.
  std::vector<std::uint64_t> taken_down_;
  // Setting it ends the event loop of the current phase; finish() then passes it to the manager.
  std::optional<WorkerOutcome> outcome_;
  // Set while the connect is a reconnect of forwards whose connection was lost.
  bool reconnecting_ = false;
  unsigned reconnect_attempts_ = 0;
};

asio::awaitable<void> Tunnel::run() {
  std::chrono::steady_clock::duration wait{};
  for (;;) {
    // Resolved again for every attempt: the configuration may have changed meanwhile.
    auto target = services_->resolve_server(server_id_);
    // This also ends a tunnel between two reconnects: the waiting forwards go back to the manager
    // with the reason as a failure.
    if (!target) {
      finish(std::move(pending_), ForwardStateEntry{Failed{std::move(target.error())}});
      co_return;
    }
    // Done once, because the control sender is moved away here. The registration then lasts
    // through reconnects, with the label of the first target.
    if (!registration_) {
      std::string label = target->name ? *target->name : ssh_client::ssh_endpoint_label(*target);
      registration_ = services_->register_connection(std::move(label), std::move(control_.first));
    }
    const Connect connect = co_await connecting(std::move(*target), wait);
    if (connect == Connect::Finished) co_return;
    if (connect == Connect::Retry) {
      wait = next_reconnect_delay();
      continue;
    }
    reconnecting_ = false;
    // Taken before the forwards are activated, so the time held includes bringing them up.
    const auto connected_at = std::chrono::steady_clock::now();
    if (!co_await running()) co_return;
    // The reset has to come before the next delay is drawn. A connection lost after 90 seconds
    // starts over at about 1 second; one lost after 10 seconds goes on with the longer waits
    // already reached.
    if (std::chrono::steady_clock::now() - connected_at >= kSteadyConnection)
      reconnect_attempts_ = 0;
    reconnecting_ = true;
    wait = next_reconnect_delay();
  }
}

Tunnel::Step Tunnel::connecting_command(ForwardCommand command) {
  if (auto* start = std::get_if<StartForward>(&command)) {
    const std::uint64_t id = start->request.forward.id;
    // A repeated start replaces the earlier request with the same id, so a forward is not
    // activated twice.
    std::erase_if(pending_, [id](const auto& r) { return r.forward.id == id; });
    pending_.push_back(std::move(start->request));
    return Step::Wait;
  }
  auto& stop = std::get<StopForward>(command);
  std::erase_if(pending_, [&](const auto& r) { return r.forward.id == stop.forward_id; });
  // The state is cleared before the stop is answered, so whoever waits for the answer finds the
  // forward already off.
  manager_.set_forward_state(server_id_, stop.forward_id, std::nullopt);
  if (stop.stopped.valid()) stop.stopped.send({});
  // Other forwards still want the connection. With none left, the tunnel ends and the connect is
  // abandoned.
  if (!pending_.empty()) return Step::Wait;
  outcome_ = ResendStarts{};
  return Step::End;
}

asio::awaitable<Tunnel::Connect> Tunnel::connecting(ssh_client::SshTarget target,
                                                    std::chrono::steady_clock::duration wait) {
  auto executor = co_await asio::this_coro::executor;
  // The spawned attempt writes to this and to the result by reference, so it must be joined before
  // this coroutine returns.
  Ready connected;
  std::optional<std::expected<std::shared_ptr<ssh_client::ForwardConnection>, ssh_client::SshError>> result;
  auto attempt = [](std::shared_ptr<TunnelServices> services, ssh_client::SshTarget target,
                    std::chrono::steady_clock::duration wait, Ready& connected,
                    auto& result) -> asio::awaitable<void> {
    // The delay runs inside the spawned task, so the loop below keeps taking commands and stop
    // requests during a wait of up to a minute.
    if (wait > std::chrono::steady_clock::duration::zero()) co_await session::sleep_for(wait);
    // The result is stored before the signal, because the loop reads it as soon as the flag is
    // set.
    result.emplace(co_await services->connect_for_tunnel(target));
    connected.set();
  };
  TaskHandle connect =
      TaskHandle::spawn(executor, attempt(services_, std::move(target), wait, connected, result));

  ReadyWait connect_wait(connected);
  Switchable control(control_.second);
  std::optional<std::string> retry_reason;
  while (!outcome_ && !retry_reason) {
    co_await session::wait_any(channel_.commands, control, connect_wait);
    // Each wake-up handles one source and then waits again. An empty source passes the turn on:
    // starting at 2, the order is 2, 0, 1.
    const std::size_t first = first_source(3);
    for (std::size_t i = 0; i < 3 && !outcome_; ++i) {
      const std::size_t source = (first + i) % 3;
      if (source == 0) {
        auto command = channel_.commands.try_receive();
        if (!command && command.error() == RecvError::Empty) continue;
        // The command channel is closed, so nobody can start or stop forwards any more and the
        // tunnel ends.
        if (!command) {
          outcome_ = DiscardStarts{};
        } else if (connecting_command(std::move(*command)) == Step::Wait) {
          break;
        }
      } else if (source == 1 && control.on) {
        auto message = control_.second.try_receive();
        if (!message && message.error() == RecvError::Empty) continue;
        if (!message) {
          // Left on, the closed channel would count as ready at every wait and the loop would
          // spin.
          control.on = false;  // a closed control channel asks for nothing
        } else if (*message == ControlMessage::Stop) {
          outcome_ = DiscardStarts{};
        }
        break;
      } else if (source == 2 && connected.ready) {
        // Commands queued before the connect finished are taken first: a start that arrived
        // with the connection must not leave the tunnel with nothing to run.
        for (auto command = channel_.commands.try_receive(); command && !outcome_;
             command = channel_.commands.try_receive()) {
          (void)connecting_command(std::move(*command));
        }
        // A stop among the drained commands may have removed the last forward; the tunnel then
        // ends even though the connect has finished.
        if (outcome_) break;
        if (*result) {
          connection_ = std::move(**result);
        } else if (reconnecting_ && may_come_back(result->error())) {
          retry_reason = ssh_client::ssh_error_message(result->error());
        } else {
          outcome_ = forward_state_from_error(result->error(), services_->catalog_signs_in());
        }
        break;
      }
    }
    // The loop condition does not look at the connection, so success has to leave here.
    if (connection_) break;
  }
  // The task refers to locals of this coroutine, so it must be over before they go. After a
  // finished connect there is nothing left to cancel.
  co_await connect.cancel_and_join();  // abandons an unfinished wait or connect
  if (connection_) co_return Connect::Connected;
  if (retry_reason) {
    wait_to_reconnect(*retry_reason);
    co_return Connect::Retry;
  }
  // Requests that never got a connection go back to the manager along with the outcome.
  auto pending = std::move(pending_);
  finish(std::move(pending), *outcome_);
  co_return Connect::Finished;
}

asio::awaitable<Tunnel::Step> Tunnel::running_command(ForwardCommand command) {
  ActivationContext context{manager_,          server_id_,  connection_,          running_, failures_.first,
                            services_->forward_change_sink(), timings_.reply_limit, timings_.restart_wait};
  if (auto* start = std::get_if<StartForward>(&command)) {
    ForwardStartRequest request = std::move(start->request);
    // The event loop awaits this, so further commands, failures and probes are handled only after
    // the activation is over.
    co_await activate_forward(std::move(request), context);
    update_details();
    co_return Step::Wait;
  }
  auto& stop = std::get<StopForward>(command);
  if (auto found = running_.find(stop.forward_id); found != running_.end()) {
    // The entry is moved out and erased before the wait below, so no iterator into the map is held
    // while the coroutine is suspended.
    RunningForward entry = std::move(found->second);
    running_.erase(found);
    co_await deactivate_forward(std::move(entry), context);
  }
  // Answered even when the forward was not running, so that the one who asked does not wait in
  // vain.
  if (stop.stopped.valid()) stop.stopped.send({});
  update_details();
  // With other forwards left the tunnel goes on and the state is cleared now. After the last one,
  // the check at the top of the loop in running() ends the tunnel.
  if (!running_.empty()) {
    manager_.set_forward_state(server_id_, stop.forward_id, std::nullopt);
  } else {
    // Its state stays until the tunnel has ended and the manager clears it.
    taken_down_.push_back(stop.forward_id);
  }
  co_return Step::Wait;
}

asio::awaitable<bool> Tunnel::running() {
  auto executor = co_await asio::this_coro::executor;
  {
    ActivationContext context{manager_,          server_id_,  connection_,          running_, failures_.first,
                              services_->forward_change_sink(), timings_.reply_limit, timings_.restart_wait};
    // Moved out so that the member is empty from here on; a later loss fills it again with the
    // forwards that ran.
    auto pending = std::move(pending_);
    for (auto& request : pending) {
      ForwardStartRequest next = std::move(request);
      co_await activate_forward(std::move(next), context);
    }
    update_details();
  }

  // Like the probe's variables below, written by a spawned task through a reference. Both tasks
  // are joined after the loop, before these locals go.
  Ready ended;
  auto watch_end = [](std::shared_ptr<ssh_client::ForwardConnection> connection, Ready& ended) -> asio::awaitable<void> {
    co_await connection->wait_ended();
    ended.set();
  };
  TaskHandle end_watch = TaskHandle::spawn(executor, watch_end(connection_, ended));
  Ready probed;
  bool alive = true;
  std::optional<TaskHandle> probe;
  auto run_probe = [](std::shared_ptr<ssh_client::ForwardConnection> connection, Ready& probed,
                      bool& alive) -> asio::awaitable<void> {
    alive = co_await connection->probe();
    probed.set();
  };

  ReadyWait end_wait(ended);
  ReadyWait probe_wait(probed);
  Switchable control(control_.second);
  Switchable failures(failures_.second);
  bool lost = false;
  while (!outcome_ && !lost) {
    // Checked before every wait, which covers each way to run out of forwards: all activations
    // failed, the last one was stopped, or the last listener broke.
    if (running_.empty()) {
      outcome_ = ResendStarts{};
      break;
    }
    co_await session::wait_any(channel_.commands, control, failures, probe_wait, end_wait);
    const std::size_t first = first_source(5);
    for (std::size_t i = 0; i < 5 && !outcome_; ++i) {
      const std::size_t source = (first + i) % 5;
      if (source == 0) {
        auto command = channel_.commands.try_receive();
        if (!command && command.error() == RecvError::Empty) continue;
        if (!command) {
          outcome_ = DiscardStarts{};
        } else {
          // The returned step is not needed: running_command() returns Wait on every path.
          co_await running_command(std::move(*command));
        }
        break;
      }
      if (source == 1 && control.on) {
        auto message = control_.second.try_receive();
        if (!message && message.error() == RecvError::Empty) continue;
        // A closed control channel counts as a stop here, whereas connecting() only stops
        // listening to it.
        if (!message || *message == ControlMessage::Stop) {
          outcome_ = DiscardStarts{};
        } else if (!probe) {
          // Cleared before the new probe starts, so an old result is not taken for its answer.
          probed.ready = false;
          probe = TaskHandle::spawn(executor, run_probe(connection_, probed, alive));
        }
        break;
      }
      if (source == 2 && failures.on) {
        auto failure = failures_.second.try_receive();
        if (!failure && failure.error() == RecvError::Empty) continue;
        if (!failure) {
          failures.on = false;
          break;
        }
        // A failure can arrive after its forward was stopped. It then finds no entry and is
        // dropped, so it does not overwrite the newer state.
        if (auto found = running_.find(failure->forward_id); found != running_.end()) {
          RunningForward entry = std::move(found->second);
          running_.erase(found);
          co_await end_forward_tasks(std::move(entry));
          manager_.set_forward_state(
              server_id_, failure->forward_id,
              Failed{base::text_format(base::TextId::StoppedListening, {{"error", failure->error.short_text()}})});
          update_details();
        }
        break;
      }
      if (source == 3 && probe && probed.ready) {
        probe.reset();
        // Without this the flag would stay set and every later wait would return at once.
        probed.ready = false;
        // An unanswered probe is treated like a connection that ended, so the forwards wait for a
        // reconnect.
        lost = !alive;
        break;
      }
      if (source == 4 && ended.ready) {
        lost = true;
        break;
      }
    }
  }

  if (probe) co_await probe->cancel_and_join();
  co_await end_watch.cancel_and_join();
  // Emptied first, so the update after the loop reports no running forwards.
  auto running = std::move(running_);
  for (auto& [id, entry] : running) {
    // The forwards that ran are started again on the next connection; a forward the user
    // stopped is no longer among them.
    if (lost) pending_.push_back({false, {}, entry.forward});
    // The forward is copied for the reconnect before this line, because the entry is moved away
    // here.
    co_await end_forward_tasks(std::move(entry));
    if (!lost) taken_down_.push_back(id);
  }
  update_details();
  // A lost connection is dropped without a disconnect, and the registration stays for the next
  // attempt.
  if (lost) {
    connection_.reset();
    wait_to_reconnect(base::text_string(base::TextId::ConnectionLost));
    co_return true;
  }
  (void)co_await session::with_timeout(connection_->disconnect(), timings_.disconnect_limit);
  connection_.reset();
  // Nothing is pending here: the requests were taken at the start of running() and only a loss
  // adds new ones.
  finish({}, *outcome_);
  co_return false;
}

}  // namespace

std::chrono::milliseconds reconnect_delay(unsigned attempt, double jitter) {
  constexpr std::int64_t kFirst = 1000;
  constexpr std::int64_t kLongest = 60'000;
  // Attempt 5 gives 1000 << 5, or 32000 ms; attempt 6 would give 64000 and takes the limit.
  // Testing the attempt first also keeps the shift small however high the count climbs.
  const std::int64_t base = attempt >= 6 ? kLongest : std::min(kLongest, kFirst << attempt);
  // Attempt 3 with jitter 0.25: 8000 * 0.2 * 0.25 is 400, so the wait is 7600 ms. Clamping keeps
  // the result between 80 and 100 percent of the base.
  const double shortened = static_cast<double>(base) * 0.2 * std::clamp(jitter, 0.0, 1.0);
  return std::chrono::milliseconds(base - static_cast<std::int64_t>(shortened));
}

asio::awaitable<void> run_tunnel(std::shared_ptr<TunnelServices> services, std::uint64_t server_id,
                                 WorkerChannel channel, TunnelTimings timings) {
  // Lives in this coroutine's frame, so it outlasts the run() that uses its members.
  Tunnel tunnel(std::move(services), server_id, std::move(channel), timings);
  co_await tunnel.run();
}

void run_forward_worker_thread(std::shared_ptr<TunnelServices> services, std::uint64_t server_id,
                               WorkerChannel channel) {
  asio::io_context io(1);
  asio::co_spawn(io, run_tunnel(std::move(services), server_id, std::move(channel)), [&io](std::exception_ptr) {
    // Connection tasks left on the runtime end with it.
    io.stop();
  });
  // Blocks the thread until the handler above stops the runtime, even if other tasks still have
  // work.
  io.run();
}

ForwardManager::WorkerLauncher forward_worker_launcher(std::function<std::shared_ptr<TunnelServices>()> services) {
  return [services = std::move(services)](std::uint64_t server_id,
                                          WorkerChannel channel) -> std::expected<void, std::string> {
    // Asked at each launch, and the result is held by the thread, so the services live at least as
    // long as its tunnel.
    auto held = services();
    if (!held) return std::unexpected("the SSH services are gone");
    // Behind a shared pointer the lambda can be copied without copying the channel. The thread
    // body moves the channel out, so it can run only once.
    auto moved = std::make_shared<WorkerChannel>(std::move(channel));
    auto started = base::start_runtime_thread(
        "ssh-forward",
        [held = std::move(held), server_id, moved]() mutable {
          run_forward_worker_thread(std::move(held), server_id, std::move(*moved));
        },
        ssh_client::release_thread_crypto_state);
    if (!started) return std::unexpected(started.error().text);
    return {};
  };
}

}  // namespace vexa::transport
