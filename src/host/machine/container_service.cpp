/*
 * Runs container jobs, each on a thread of its own, and posts what they give under the caller's
 * request id. A job goes from run_job through the thread body to the job runner, which may report
 * outcomes on the way; the final outcome is posted last. The service and its job threads share one
 * event watch, and a snapshot outcome starts the event reader on it.
 */
#include "host/machine/container_service.h"

#include "containers/engine_session.h"
#include "host/machine/container_events.h"
#include "host/machine/container_job_runner.h"
#include "host/machine/machine_identity.h"

namespace vexa::host::machine {

namespace {

void container_job_thread(std::uint64_t request, vexa::machine::ContainerJob job, const vexa::machine::JobPoster& post,
                          const std::shared_ptr<EventWatch>& watch) {
  const JobReporter report = [&post, request](vexa::machine::JobOutcome outcome) { post(request, std::move(outcome)); };
  auto result = container_job_runner(request, std::move(job), report);
  // An error turns into a Failed outcome, so the request gets a closing post either way.
  vexa::machine::JobOutcome outcome =
      result ? std::move(*result) : vexa::machine::JobOutcome{vexa::machine::outcomes::Failed{vexa::machine::container_error_from(result.error())}};
  // The events are started before the snapshot is posted, so whoever receives it finds the watch
  // already asked for.
  if (std::holds_alternative<vexa::machine::outcomes::Snapshot>(outcome)) start_container_events(watch);
  post(request, std::move(outcome));
}

class MachineContainerService final : public vexa::machine::ContainerService {
 public:
  MachineContainerService(vexa::machine::JobPoster post, vexa::machine::EngineChangePoster changed,
                          base::ThreadStart start)
      : post_(std::move(post)), watch_(std::make_shared<EventWatch>()) {
    watch_->post = std::move(changed);
    watch_->start = std::move(start);
  }

  void run_job(std::uint64_t request, vexa::machine::ContainerJob job) override {
    // The box lets the closure be copied without copying the job. The thread moves the job out, so
    // the closure may run only once.
    auto box = std::make_shared<vexa::machine::ContainerJob>(std::move(job));
    // The closure holds its own poster and a share of the watch, not the service itself, so a job
    // may outlast the service.
    const auto started = watch_->start("containers", [request, box, post = post_, watch = watch_] {
      container_job_thread(request, std::move(*box), post, watch);
    });
    // No page may wait for a job that never ran.
    if (!started) post_(request, vexa::machine::outcomes::Failed{vexa::machine::container_error_from(
        vexa::machine::MachineError(containers::invalid("a job thread could not start")))});
  }

  void cancel_job(std::uint64_t request) override { cancel_build(request); }

  void set_watching(bool on) override { machine::set_watching(*watch_, on); }

  void engine_change_taken() override { watch_->notice_pending.store(false); }

  void set_machine_settings(vexa::machine::MachineSettings settings) override { machine::set_machine_settings(std::move(settings)); }

  vexa::machine::HostCapacity host_capacity() override {
    // Derived from the session defaults, not measured here: a default of 8192 MB is reported as
    // 16384, so a change to those defaults changes this answer too.
    const containers::SessionSpec spec = containers::session_spec_with_host_defaults("vexa", "/");
    return {static_cast<std::uint64_t>(spec.memory_mb) * 2, spec.processors};
  }

  std::string machine_name() override { return machine_identity().session_name; }

 private:
  vexa::machine::JobPoster post_;
  std::shared_ptr<EventWatch> watch_;
};

}  // namespace

std::shared_ptr<vexa::machine::ContainerService> container_service_new(
    vexa::machine::JobPoster post, vexa::machine::EngineChangePoster changed,
    base::ThreadStart start) {
  return std::make_shared<MachineContainerService>(std::move(post), std::move(changed), std::move(start));
}

}  // namespace vexa::host::machine
