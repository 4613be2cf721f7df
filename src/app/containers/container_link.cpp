/*
 * Connects the app's pages to the container service. Jobs go out with a request number, and their
 * outcomes, like engine changes, come back as app events. One timer drives the open pages: each
 * tick sets the next one from what the pages report, and running a job pulls it closer. Settings
 * changes are saved through the preferences store and passed on to the open Containers pages.
 * Quitting has a listing and a deadline of its own, and its stored answer is emptied before it is
 * called, so it runs at most once.
 */
#include "app/containers/container_link.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "app/containers/container_details_page.h"
#include "app/containers/containers_page.h"
#include "app/model/app_command.h"
#include "app/model/app_event.h"
#include "app/model/dock_tree.h"
#include "app/model/platform_services.h"
#include "app/model/session.h"
#include "app/model/window_state.h"
#include "session/launch_labels.h"
#include "session/transport_session.h"

namespace vexa::app {

namespace {

// The running containers' names in a snapshot: none to name while the machine is not running.
std::vector<std::string> running_container_names(const machine::MachineSnapshot& snapshot) {
  std::vector<std::string> names;
  if (!std::holds_alternative<machine::machine_states::Running>(snapshot.state)) return names;
  for (const machine::ContainerRow& row : snapshot.containers) {
    if (row.state == machine::ContainerRowState::Running) names.push_back(row.name);
  }
  return names;
}

// The container whose shell the session's tab runs; none for another tab.
const session::ContainerShell* container_shell_of(const Session& session) {
  if (!session.origin) return nullptr;
  const auto* kind = std::get_if<session::ShellKind>(&session.origin->target);
  return kind != nullptr ? std::get_if<session::ContainerShell>(kind) : nullptr;
}

// The shell the newest-found open tab of the container started.
std::optional<std::string> started_tab_shell(const WindowState& window, const std::string& id) {
  // Each match overwrites the one before, so the last tab visited wins. A tab that has not yet
  // reported a started program leaves the earlier find in place.
  std::optional<std::string> shell;
  for_each_session(window.dock_root, [&](const Session& session) {
    const session::ContainerShell* container = container_shell_of(session);
    if (container == nullptr || container->id != id || !session.transport) return;
    if (const auto& started = session.transport->started_program()) shell = started;
  });
  return shell;
}

}  // namespace

// Pages of other kinds fail the cast and are skipped. Callers that gather actions send them after
// the walk, so no command is sent while the page records are being visited.
template <class Visit>
void ContainerLink::for_each_containers_page(Visit&& visit) {
  pages_.for_each([&](PageRecord& record) {
    if (auto* page = dynamic_cast<ContainersPage*>(record.page.get())) visit(*page);
  });
}

// Sends only the answers that are requests, moving them out of the list; other kinds are dropped
// here.
void ContainerLink::run_requests(std::vector<AppAction>& answers) {
  for (AppAction& answer : answers) {
    if (std::holds_alternative<AppAction::Request>(answer.value)) {
      commands_.send(AppCommand::Perform{std::move(answer)});
    }
  }
}

machine::ContainerService* ContainerLink::service() {
  // A null service_ can't tell "not asked yet" from "the platform has none", so asked_ keeps that
  // apart and the platform is asked once.
  if (!asked_) {
    asked_ = true;
    // The callbacks hold a copy of the sender and no pointer to this object. They only post
    // events, and the work is done when the app handles them.
    const AppEventSender sender = context_.sender();
    service_ = context_.platform().container_service(
        [sender](std::uint64_t request, machine::JobOutcome outcome) {
          push_app_event(sender,
                         AppEvent::PageTask{ContainerJobResult{request, std::move(outcome)}});
        },
        [sender] { push_app_event(sender, AppEvent::ContainerEngineChanged{}); });
  }
  return service_.get();
}

bool ContainerLink::run_job(std::uint64_t request, machine::ContainerJob job) {
  const base::Instant due = base::clock_now(context_.clock()) + kTickInterval;
  // Brings a distant tick closer but never delays a near one: with the next age change 40 seconds
  // away, the timer moves to one second from now, while a tick due in 0.3 seconds stays.
  if (!timer_ || *timer_ > due) timer_ = due;
  machine::ContainerService* container_service = service();
  if (container_service == nullptr) {
    // Answered like any job, after the page that asked has finished its own step.
    push_app_event(context_.sender(),
                   AppEvent::PageTask{ContainerJobResult{
                       request, machine::outcomes::Failed{machine::ContainerError(
                                    machine::ContainerErrorKind::ServiceMissing)}}});
    return true;
  }
  // A refresh turns watching on before it runs; tick turns it off once no Containers page is open.
  if (std::holds_alternative<machine::jobs::Refresh>(job)) container_service->set_watching(true);
  container_service->run_job(request, std::move(job));
  return true;
}

void ContainerLink::forget_gone_containers(const ContainerJobResult& result) {
  const auto* snapshot = std::get_if<machine::outcomes::Snapshot>(&result.outcome);
  // A machine that is not running lists no containers, though they are all still there.
  if (snapshot == nullptr || !snapshot->snapshot ||
      !std::holds_alternative<machine::machine_states::Running>(snapshot->snapshot->state)) {
    return;
  }
  std::vector<std::string> gone;
  // Containers are matched by id and the row's state is not looked at, so a stopped container that
  // is still listed keeps its shell.
  for (const auto& [id, shell] : settings_.container_shells) {
    const auto& listed = snapshot->snapshot->containers;
    if (std::none_of(listed.begin(), listed.end(),
                     [&](const machine::ContainerRow& row) { return row.id == id; })) {
      gone.push_back(id);
    }
  }
  if (gone.empty()) return;
  for_each_containers_page([&](ContainersPage& page) { page.forget_container_shells(gone); });
}

bool ContainerLink::cancel_job(std::uint64_t request) {
  if (machine::ContainerService* container_service = service())
    container_service->cancel_job(request);
  return true;
}

void ContainerLink::engine_changed() {
  // Uses service_ directly, so handling the event never creates the service.
  if (service_) service_->engine_change_taken();
  std::vector<AppAction> answers;
  for_each_containers_page([&](ContainersPage& page) { answers.push_back(page.engine_changed()); });
  run_requests(answers);
  pages_.redraw();
}

// The earlier of the page timer and the quit deadline, or none when neither is set.
std::optional<base::Instant> ContainerLink::deadline() const {
  if (!quit_deadline_) return timer_;
  if (!timer_) return quit_deadline_;
  return std::min(*timer_, *quit_deadline_);
}

// A returned list, even an empty one, is the whole reply, and the callback is not kept. An empty
// optional means the callback will be called later, from take_quit_listing or from tick.
std::optional<std::vector<std::string>> ContainerLink::running_or_list(Answer answer) {
  // Only the machine this instance joined stops when it quits.
  if (!service_ || settings_.containers.keep_running) return std::vector<std::string>{};
  std::optional<std::vector<std::string>> known;
  for_each_containers_page([&](ContainersPage& page) {
    if (!known && page.snapshot() != nullptr) known = running_container_names(*page.snapshot());
  });
  if (known) return known;
  quit_answer_ = std::move(answer);
  quit_deadline_ = base::clock_now(context_.clock()) + kQuitListingLimit;
  // Goes to the service directly and not through run_job above, so the listing neither starts
  // watching nor moves the page timer.
  service_->run_job(quit_listing_.renew().first, machine::jobs::Refresh{false});
  return std::nullopt;
}

bool ContainerLink::take_quit_listing(const ContainerJobResult& result) {
  if (!quit_listing_.awaits(result.request)) return false;
  // A progress outcome is claimed, so it goes no further, but the wait and its deadline stay until
  // the final one.
  if (!machine::is_final_outcome(result.outcome)) return true;
  (void)quit_listing_.take(result.request);
  quit_deadline_.reset();
  // Stays empty when the listing failed, which differs from an empty list, the result for a
  // machine that is not running.
  std::optional<std::vector<std::string>> names;
  if (const auto* snapshot = std::get_if<machine::outcomes::Snapshot>(&result.outcome); snapshot && snapshot->snapshot) {
    names = running_container_names(*snapshot->snapshot);
  }
  if (Answer answer = std::exchange(quit_answer_, nullptr)) answer(std::move(names));
  return true;
}

void ContainerLink::tick(base::Instant now) {
  // Checked before the page timer, because the quit deadline can pass while no page tick is due.
  if (quit_deadline_ && *quit_deadline_ <= now) {
    // The machine did not list its containers in time: the question goes without their names.
    quit_deadline_.reset();
    // A fresh holder awaits nothing, so a listing that arrives late is not taken as the quit's.
    quit_listing_ = RequestHolder{};
    if (Answer answer = std::exchange(quit_answer_, nullptr)) answer(std::nullopt);
  }
  if (!timer_ || *timer_ > now) return;
  // Cleared before the pages are asked, so that the timer is set again only if something still
  // needs it.
  timer_.reset();
  bool open = false;
  bool keep = false;
  std::optional<base::Instant> age_change;
  std::vector<AppAction> answers;
  for_each_containers_page([&](ContainersPage& page) {
    open = true;
    ContainersPage::TickAnswer answer = page.tick(now);
    keep |= answer.keep_ticking;
    if (answer.age_change && (!age_change || *answer.age_change < *age_change)) age_change = answer.age_change;
    answers.push_back(std::move(answer.action));
  });
  pages_.for_each([&](PageRecord& record) {
    if (auto* details = dynamic_cast<ContainerDetailsPage*>(record.page.get())) {
      details->tick(now);
      keep |= details->action_pending();
    }
  });
  run_requests(answers);
  // The engine is watched while some Containers page is open.
  if (!open && service_) service_->set_watching(false);
  // A page that wants ticks gets one in a second. The earliest age change replaces it only when it
  // comes sooner: 0.3 seconds away wins, 40 seconds away does not.
  if (keep && !timer_) timer_ = now + kTickInterval;
  if (age_change && (!timer_ || *age_change < *timer_)) timer_ = age_change;
  pages_.redraw();
}

std::unique_ptr<Page> ContainerLink::open_page() {
  ContainersPageSetup setup{{}, {}, {}, {}, context_.clock(), {}};
  if (machine::ContainerService* container_service = service()) {
    setup.host = container_service->host_capacity();
  }
  setup.container_shells = settings_.container_shells;
  // Looks the tabs up at each call, so it sees those open at that time. It holds the context by
  // reference, which must therefore outlive the page.
  setup.tab_shell = [&context = context_](const std::string& id) { return started_tab_shell(context.window_state(), id); };
  setup.machine = settings_.containers;
  if (machine::ContainerService* container_service = service()) {
    setup.machine_name = container_service->machine_name();
  }
  return std::make_unique<ContainersPage>(std::move(setup));
}

bool ContainerLink::save_machine_settings(machine::MachineSettings settings) {
  Settings next = settings_;
  next.containers = std::move(settings);
  // The new settings are adopted and given to the service only after they are saved. On failure
  // the pages are told with the old settings, which still apply.
  const bool ok = context_.platform().preferences_store().save(next).has_value();
  if (ok) {
    settings_ = std::move(next);
    if (machine::ContainerService* container_service = service()) {
      container_service->set_machine_settings(settings_.containers);
    }
  }
  std::vector<AppAction> answers;
  for_each_containers_page([&](ContainersPage& page) {
    answers.push_back(page.machine_settings_saved(ok, settings_.containers));
  });
  for (AppAction& answer : answers) commands_.send(AppCommand::Perform{std::move(answer)});
  pages_.redraw();
  return true;
}

void ContainerLink::tab_shell_started(const Session& session, const std::string& shell) {
  const session::ContainerShell* container = container_shell_of(session);
  if (container == nullptr) return;
  bool changed = false;
  pages_.for_each([&](PageRecord& record) {
    if (auto* details = dynamic_cast<ContainerDetailsPage*>(record.page.get())) {
      // The call stands left of the "or" so that every details page is told, even after one has
      // reported a change.
      changed = details->tab_shell_started(container->id, shell) || changed;
    }
  });
  if (changed) pages_.redraw();
}

bool ContainerLink::remember_container_shell(std::string id, std::string shell) {
  Settings next = settings_;
  next.container_shells.insert_or_assign(std::move(id), std::move(shell));
  const bool ok = context_.platform().preferences_store().save(next).has_value();
  // Kept for this run even when the file could not be written.
  settings_ = std::move(next);
  const auto& shells = settings_.container_shells;
  for_each_containers_page([&](ContainersPage& page) { page.set_container_shells(shells); });
  return ok;
}

void ContainerLink::stop_watching() {
  // Quitting must not create the service just to stop it, so service_ is tested as it stands.
  if (service_) service_->set_watching(false);
}

}  // namespace vexa::app
