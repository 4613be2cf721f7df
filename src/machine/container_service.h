// ContainerService: the one object through which the application reaches the container
// machine. Every call returns at once on the UI thread: a job runs on a thread of its own, and
// its outcomes come back through the poster under the job's request id.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "machine/container_job.h"
#include "machine/job_outcome.h"
#include "machine/machine_settings.h"

namespace vexa::machine {

// Hands one outcome of the request's job to the UI thread; called from any thread.
using JobPoster = std::function<void(std::uint64_t request, JobOutcome outcome)>;
// Tells the UI thread that something on the machine changed; called from any thread.
using EngineChangePoster = std::function<void()>;

struct HostCapacity {
  std::uint64_t memory_mb = 0;
  std::uint32_t processors = 1;
};

class ContainerService {
 public:
  virtual ~ContainerService() = default;
  virtual void run_job(std::uint64_t request, ContainerJob job) = 0;
  // Stops the request's build, when one runs; anything else is left alone.
  virtual void cancel_job(std::uint64_t request) = 0;
  // The engine's events are watched while on, from the next machine snapshot on.
  virtual void set_watching(bool on) = 0;
  // The UI thread took the last change notice; the next change posts another.
  virtual void engine_change_taken() = 0;
  virtual void set_machine_settings(MachineSettings settings) = 0;
  [[nodiscard]] virtual HostCapacity host_capacity() = 0;
  [[nodiscard]] virtual std::string machine_name() = 0;
};

}  // namespace vexa::machine
