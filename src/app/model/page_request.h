// PageRequest: work that a page (or a prompt's answer) asks the App to run, carried by
// AppAction::Request to AppCore::run_page_request. The issues whose pages start background work add
// their variants here (transfers, remote files, pickers, container jobs) with their handlers.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "app/model/launcher.h"
#include "machine/container_job.h"

#include "render/session_id.h"
#include "ssh_client/cancel_token.h"
#include "transport/remote_files_request.h"
#include "transport/transfer_entry.h"
#include "transport/transfer_job.h"

namespace vexa::app {

struct PageRequest {
  // Restarts the ended session in its own tab, to the same server or shell.
  struct ReconnectSession {
    render::SessionId session;
  };

  // A file page's request to its server's worker; the result comes back as a page event.
  struct RemoteFiles {
    std::shared_ptr<const transport::TransferServer> server;
    std::uint64_t request = 0;
    ssh_client::CancelToken cancel;
    transport::RemoteFilesOperation operation;
  };
  // Jobs for the transfer queue; then_close leaves the page that asked.
  struct EnqueueTransfers {
    std::shared_ptr<const transport::TransferServer> server;
    std::vector<transport::TransferJob> jobs;
    bool then_close = false;
  };
  // Asks the user for local files (or one folder); the answer comes back as a page event.
  struct PickLocal {
    std::uint64_t request = 0;
    bool folder = false;
  };
  // The user's answer to a job's question (Cancel also stops the job).
  struct AnswerTransfer {
    std::uint64_t job = 0;
    transport::ConflictAnswer answer = transport::ConflictAnswer::Cancel;
  };

  // Shows the details dialog of that job, when the queue still has it.
  struct ShowTransferDetails {
    std::uint64_t job = 0;
  };

  // Opens a picker; its outcome comes back to the pages as a PickerOutcome with this id.
  struct PickFiles {
    std::uint64_t request = 0;
  };
  struct PickFolder {
    std::uint64_t request = 0;
  };
  // Shows the settings file in the desktop's file manager.
  struct RevealSettingsFile {};
  // Runs the container job; its outcomes come back as ContainerJobResults under the number.
  struct RunContainerJob {
    std::uint64_t request = 0;
    machine::ContainerJob job;
  };
  // Stops the build running under the number.
  struct CancelContainerJob {
    std::uint64_t request = 0;
  };

  // Opens the terminal launch in a new tab of the focused dock.
  struct OpenTab {
    LaunchRequest request;
  };

  // Pastes the text into the active session when it is a terminal, as a paste from the
  // clipboard goes.
  struct PasteIntoTerminal {
    std::string text;
  };

  // The saved server was saved under its name as `id` (a new id when the name changed,
  // replacing `replaced`): the ended sessions launched from it follow.
  struct ServerSaved {
    std::uint64_t replaced = 0;
    std::uint64_t id = 0;
    std::string name;
  };
  // The saved server was deleted: its sessions no longer follow its id.
  struct ServerRemoved {
    std::uint64_t id = 0;
  };

  using Value =
      std::variant<ReconnectSession, RemoteFiles, EnqueueTransfers, AnswerTransfer, PickLocal,
                   PickFiles, PickFolder, RevealSettingsFile, RunContainerJob, CancelContainerJob,
                   OpenTab, ShowTransferDetails, PasteIntoTerminal, ServerSaved, ServerRemoved>;

  // Out of line: the variant's copies, moves and destruction are instantiated once, in
  // its .cpp file, not in every file that includes this header.
  PageRequest(const PageRequest&);
  PageRequest(PageRequest&&) noexcept;
  PageRequest& operator=(const PageRequest&);
  PageRequest& operator=(PageRequest&&) noexcept;
  ~PageRequest();
  template <class T>
    requires std::constructible_from<Value, T>
  PageRequest(T&& request) : value(std::forward<T>(request)) {}  // NOLINT: implicit by design

  Value value;
};

}  // namespace vexa::app
