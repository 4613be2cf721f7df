// RemoteFilesRequests: the work file pages ask of the App: requests to a server's file worker,
// jobs for the transfer queue, the platform's pickers and their answers, a job's details dialog
// and its commands, and the queue's news handed to the handed-off pictures and every page. It
// owns the picks under way; the pages' answers go up as commands.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "app/model/app_commands.h"
#include "app/model/app_context.h"
#include "app/model/page_request.h"
#include "app/model/picker_outcome.h"
#include "app/model/remote_page_events.h"
#include "app/pages/page_stacks.h"
#include "app/pages/prompt_dialog.h"
#include "app/ssh/clipboard_hand_off.h"
#include "app/ssh/remote_files_state.h"

namespace vexa::app {

class RemoteFilesRequests {
 public:
  RemoteFilesRequests(AppContext& context, RemoteFilesState& state, PageStacks& pages,
                      PromptQueue& prompts, ClipboardHandOff& hand_offs, AppCommands& commands)
      : context_(context),
        state_(state),
        pages_(pages),
        prompts_(prompts),
        hand_offs_(hand_offs),
        commands_(commands) {}

  // To the worker of the request's server.
  bool run(PageRequest::RemoteFiles request);
  // Closes the current page after when the request says so.
  bool enqueue(PageRequest::EnqueueTransfers request);
  bool pick_local(const PageRequest::PickLocal& pick);
  // A picker's answer: gathered for the file page that asked through pick_local, else offered
  // to the pages as it comes.
  void take_picker_outcome(PickerOutcome outcome);
  // A page takes a worker's result: a final one ends its request.
  void result_delivered(const RemoteFilesTaskResult& result);
  // Hands the queue's views and newly finished jobs to every page.
  void offer_transfer_update();
  // The details dialog of a job still in the queue; false when it is gone.
  bool show_transfer_details(std::uint64_t job);
  bool run_transfer_command(std::uint64_t job, std::uint8_t code);

 private:
  AppContext& context_;
  RemoteFilesState& state_;
  PageStacks& pages_;
  PromptQueue& prompts_;
  ClipboardHandOff& hand_offs_;
  AppCommands& commands_;
  // A file page's pick while its picker answers: the files picked so far.
  std::map<std::uint64_t, std::vector<transport::LocalItem>> picks_;
};

}  // namespace vexa::app
