// RemoteFilesState: what the App holds for remote folders and transfers: the transfer queue, and
// the hub that hands the file pages' requests to one worker per server. Both report to the UI
// thread through the App's events.
#pragma once

#include <cstdint>
#include <memory>

#include "app/model/app_event.h"
#include "app/model/transfer_queue.h"
#include "base/clock.h"
#include "transport/local_files.h"
#include "transport/remote_files_request.h"

namespace vexa::transport {
struct RemoteFilesHub;
}  // namespace vexa::transport

namespace vexa::app {

struct RemoteFilesState {
  RemoteFilesState(std::shared_ptr<const transport::LocalFileOperations> local, TransferQueue queue,
                   transport::RemoteFilesHub files_hub);
  RemoteFilesState(RemoteFilesState&&) noexcept;
  RemoteFilesState& operator=(RemoteFilesState&&) noexcept;
  ~RemoteFilesState();


  std::shared_ptr<const transport::LocalFileOperations> local_files;
  TransferQueue transfers;
  // Behind a pointer so that the worker queues stay out of this header.
  std::unique_ptr<transport::RemoteFilesHub> hub;
};

// The queue wakes the UI with AppEvent::TransferQueueChanged; the hub's results come back as
// page events for the page whose request they answer.
[[nodiscard]] RemoteFilesState new_remote_files_state(const AppEventSender& sender, const base::Clock& clock,
                                                      std::shared_ptr<const transport::LocalFileOperations> local);

// At quit, before the wait for the SSH threads: cancels every transfer and closes the browser
// workers' queues, so that each worker closes its session and ends within that wait.
void end_remote_files_work(RemoteFilesState& state);

}  // namespace vexa::app
