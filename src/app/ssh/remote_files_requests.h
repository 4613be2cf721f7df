// RemoteFilesRequests: the work file pages ask of the App: requests to a server's file worker,
// jobs for the transfer queue, the platform's pickers and their answers, a job's details dialog
// and its commands, and the queue's news handed to every page. It owns the picks under way.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "app/model/app_action.h"
#include "app/model/app_context.h"
#include "app/model/page.h"
#include "app/model/page_request.h"
#include "app/model/picker_outcome.h"
#include "app/model/remote_page_events.h"
#include "app/pages/page_stacks.h"
#include "app/pages/prompt_dialog.h"
#include "app/ssh/remote_files_state.h"

namespace vexa::app {

// What the file requests ask of the App beyond the shared context.
class RemoteFilesRequestActions {
 public:
  // Carries out the current page's answer; runs another page's request.
  virtual bool perform(AppAction action) = 0;
  virtual bool run_page_request(PageRequest request) = 0;
  // The queue's news, before the pages see it: handed-off pictures follow their uploads.
  virtual void follow_hand_offs(const TransferUpdate& update) = 0;

 protected:
  RemoteFilesRequestActions() = default;
  RemoteFilesRequestActions(const RemoteFilesRequestActions&) = default;
  RemoteFilesRequestActions& operator=(const RemoteFilesRequestActions&) = default;
  ~RemoteFilesRequestActions() = default;
};

class RemoteFilesRequests {
 public:
  RemoteFilesRequests(AppContext& context, RemoteFilesState& state, PageStacks& pages,
                      PromptQueue& prompts, RemoteFilesRequestActions& actions)
      : context_(context), state_(state), pages_(pages), prompts_(prompts), actions_(actions) {}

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
  RemoteFilesRequestActions& actions_;
  // A file page's pick while its picker answers: the files picked so far.
  std::map<std::uint64_t, std::vector<transport::LocalItem>> picks_;
};

}  // namespace vexa::app
