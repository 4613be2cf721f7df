// The page events of remote folders: a file worker's result for the request that asked, and the
// transfer queue's news handed to every page.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <vector>

#include "app/model/transfer_queue.h"
#include "transport/remote_files_request.h"

namespace vexa::app {

struct RemoteFilesTaskResult {
  std::uint64_t request = 0;
  transport::RemoteFilesResult result;
};

// What the user picked for a page's request: local files, or one folder; or why nothing was.
struct LocalPickResult {
  std::uint64_t request = 0;
  std::expected<std::vector<transport::LocalItem>, std::string> picked;
};

// Every page is offered it; a page that keeps it moves it out.
struct TransferUpdate {
  std::vector<TransferView> views;     // newest first
  std::vector<TransferView> finished;  // finished since the last update, oldest first
};

}  // namespace vexa::app
