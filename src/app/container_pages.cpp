// The App's side of the container pages: the platform's container service, the jobs pages ask
// for, engine changes and the containers timer. Outcomes come back as ContainerJobResults through
// the page results, so each reaches the one page that holds its request number.
#include <algorithm>
#include <memory>
#include <utility>

#include "app/app.h"
#include "app/containers/container_details_page.h"
#include "app/containers/containers_page.h"

namespace vexa::app {

namespace {

// Every open Containers page, the application-wide stack first.
template <class Visit>
void for_each_containers_page(PageStacks& pages, Visit&& visit) {
  // The cast is null for other kinds of page, which are skipped.
  pages.for_each([&](PageRecord& record) {
    if (auto* page = dynamic_cast<ContainersPage*>(record.page.get())) visit(*page);
  });
}

}  // namespace

// Asks the platform for the service on first use. The flag is set before the call, so a platform
// without a service is asked once and callers get null from then on; each caller must check for
// it.
machine::ContainerService* App::container_service() {
  if (!containers_.asked) {
    containers_.asked = true;
    // The callbacks hold a copy of the sender and not the App. They only post events, so pages
    // change when the event is handled, not inside the service's call.
    const AppEventSender sender = sender_;
    containers_.service = platform_->container_service(
        [sender](std::uint64_t request, machine::JobOutcome outcome) {
          push_app_event(sender, AppEvent::PageTask{ContainerJobResult{request, std::move(outcome)}});
        },
        [sender] { push_app_event(sender, AppEvent::ContainerEngineChanged{}); });
  }
  return containers_.service.get();
}

// Starts a job whose answer arrives later under the same request number. Returns true even without
// a service, because that case is answered with a posted failure.
bool App::run_container_job(std::uint64_t request, machine::ContainerJob job) {
  const base::Instant due = base::clock_now(clock_) + ContainerLink::kTickInterval;
  // The deadline can be set or brought forward but not pushed back: one due at 5 s stays when the
  // new one would be 7 s.
  if (!containers_.timer || *containers_.timer > due) containers_.timer = due;
  machine::ContainerService* service = container_service();
  if (service == nullptr) {
    // Answered like any job, after the page that asked has finished its own step.
    push_app_event(sender_, AppEvent::PageTask{ContainerJobResult{
                                request, machine::outcomes::Failed{machine::ContainerError(machine::ContainerErrorKind::ServiceMissing)}}});
    return true;
  }
  // Listing containers turns engine watching on; tick_container_pages turns it off again.
  if (std::holds_alternative<machine::jobs::Refresh>(job)) service->set_watching(true);
  service->run_job(request, std::move(job));
  return true;
}

// Finds remembered shells whose container is no longer listed and tells the open Containers pages.
// With shells kept for c1 and c2 and only c2 listed, c1 is reported. settings_ is not changed
// here.
void App::forget_gone_containers(const ContainerJobResult& result) {
  const auto* snapshot = std::get_if<machine::outcomes::Snapshot>(&result.outcome);
  // A machine that is not running lists no containers, though they are all still there.
  if (snapshot == nullptr || !snapshot->snapshot ||
      !std::holds_alternative<machine::machine_states::Running>(snapshot->snapshot->state)) {
    return;
  }
  std::vector<std::string> gone;
  for (const auto& [id, shell] : settings_.container_shells) {
    const auto& listed = snapshot->snapshot->containers;
    if (std::none_of(listed.begin(), listed.end(), [&](const machine::ContainerRow& row) { return row.id == id; })) {
      gone.push_back(id);
    }
  }
  if (gone.empty()) return;
  for_each_containers_page(pages_, [&](ContainersPage& page) { page.forget_container_shells(gone); });
}

// Does nothing when there is no service, and still returns true.
bool App::cancel_container_job(std::uint64_t request) {
  if (machine::ContainerService* service = container_service()) service->cancel_job(request);
  return true;
}

void App::container_engine_changed() {
  // Uses the stored pointer, so an engine event does not itself create the service.
  if (containers_.service) containers_.service->engine_change_taken();
  // Answers are gathered first and carried out after the walk, so no request runs while the page
  // stacks are being visited. Answers other than requests are dropped.
  std::vector<AppAction> answers;
  for_each_containers_page(pages_, [&](ContainersPage& page) { answers.push_back(page.engine_changed()); });
  for (AppAction& answer : answers) {
    if (auto* request = std::get_if<AppAction::Request>(&answer.value)) {
      run_page_request(std::move(request->request));
    }
  }
  redraw_pages();
}

void App::tick_container_pages(base::Instant now) {
  // Cleared before the pages are asked, so that a job started below can set a new deadline, which
  // the end of this method then leaves alone. If nothing sets one, ticking stops.
  containers_.timer.reset();
  bool open = false;
  bool keep = false;
  std::vector<AppAction> answers;
  for_each_containers_page(pages_, [&](ContainersPage& page) {
    open = true;
    ContainersPage::TickAnswer answer = page.tick(now);
    keep |= answer.keep_ticking;
    answers.push_back(std::move(answer.action));
  });
  pages_.for_each([&](PageRecord& record) {
    if (auto* details = dynamic_cast<ContainerDetailsPage*>(record.page.get())) {
      details->tick(now);
      // A details page needs ticks only while its action is pending.
      keep |= details->action_pending();
    }
  });
  for (AppAction& answer : answers) {
    if (auto* request = std::get_if<AppAction::Request>(&answer.value)) {
      run_page_request(std::move(request->request));
    }
  }
  // The engine is watched while some Containers page is open.
  if (!open && containers_.service) containers_.service->set_watching(false);
  if (keep && !containers_.timer) containers_.timer = now + ContainerLink::kTickInterval;
  redraw_pages();
}

std::unique_ptr<Page> App::open_containers_page() {
  ContainersPageSetup setup;
  // Without a service the host capacity and machine name keep their defaults, and the page still
  // opens.
  if (machine::ContainerService* service = container_service()) setup.host = service->host_capacity();
  setup.container_shells = settings_.container_shells;
  setup.machine = settings_.containers;
  if (machine::ContainerService* service = container_service()) setup.machine_name = service->machine_name();
  return std::make_unique<ContainersPage>(std::move(setup));
}

// Works on a copy, so a failed save leaves settings_ and the service as they were. Returns true in
// both cases; pages learn the result through ok and receive the settings now in force, old or new.
bool App::save_machine_settings(machine::MachineSettings settings) {
  Settings next = settings_;
  next.containers = std::move(settings);
  const bool ok = platform_->preferences_store().save(next).has_value();
  if (ok) {
    settings_ = std::move(next);
    if (machine::ContainerService* service = container_service()) service->set_machine_settings(settings_.containers);
  }
  std::vector<AppAction> answers;
  for_each_containers_page(pages_, [&](ContainersPage& page) {
    answers.push_back(page.machine_settings_saved(ok, settings_.containers));
  });
  for (AppAction& answer : answers) perform_action(std::move(answer));
  redraw_pages();
  return true;
}

// Stores the shell under the container's id, replacing an earlier choice, and hands the whole map
// to the open Containers pages. The result tells only whether the save worked.
bool App::remember_container_shell(std::string id, std::string shell) {
  Settings next = settings_;
  next.container_shells.insert_or_assign(std::move(id), std::move(shell));
  const bool ok = platform_->preferences_store().save(next).has_value();
  // Kept for this run even when the file could not be written.
  settings_ = std::move(next);
  for_each_containers_page(pages_, [&](ContainersPage& page) { page.set_container_shells(settings_.container_shells); });
  return ok;
}

}  // namespace vexa::app
