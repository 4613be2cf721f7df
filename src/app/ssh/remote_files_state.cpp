// The App's remote-files state and its two wake paths.
#include "app/ssh/remote_files_state.h"

#include "transport/remote_files_workers.h"

namespace vexa::app {

// The header knows the hub only by a forward declaration. Construction, move and destruction are
// defined here, where the included workers header is at hand, because the unique_ptr needs the
// whole type to delete it.
RemoteFilesState::RemoteFilesState(std::shared_ptr<const transport::LocalFileOperations> local,
                                   TransferQueue queue, transport::RemoteFilesHub files_hub)
    : local_files(std::move(local)),
      transfers(std::move(queue)),
      hub(std::make_unique<transport::RemoteFilesHub>(std::move(files_hub))) {}
RemoteFilesState::RemoteFilesState(RemoteFilesState&&) noexcept = default;
RemoteFilesState& RemoteFilesState::operator=(RemoteFilesState&&) noexcept = default;
RemoteFilesState::~RemoteFilesState() = default;

RemoteFilesState new_remote_files_state(const AppEventSender& sender, const base::Clock& clock,
                                        std::shared_ptr<const transport::LocalFileOperations> local) {
  // Both callbacks hold their own copy of the sender, so they do not depend on the caller's
  // reference. The sink keeps the request number beside the result, which is how a page knows its
  // answer.
  auto wake = [sender] { push_app_event(sender, AppEvent::TransferQueueChanged{}); };
  auto sink = [sender](std::uint64_t request, transport::RemoteFilesResult result) {
    push_app_event(sender, AppEvent::PageTask{RemoteFilesTaskResult{request, std::move(result)}});
  };
  return RemoteFilesState{local, TransferQueue(local, std::move(wake), clock),
                          transport::new_session_maps(std::move(sink))};
}

void end_remote_files_work(RemoteFilesState& state) {
  state.transfers.cancel_all();
  // An idle worker ends as soon as its queue has no sender.
  state.hub->workers.clear();
}

}  // namespace vexa::app
