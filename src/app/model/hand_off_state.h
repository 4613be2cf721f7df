// Pictures pasted into SSH sessions on their way to the server: those whose destination is being
// looked up or asked about, by hand-off number, and the uploads under way, by transfer id, whose
// remote path is typed into their session once they are there.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "render/session_id.h"
#include "transport/transfer_job.h"

namespace vexa::app {

struct PendingHandOff {
  render::SessionId session;
  transport::LocalItem item;
  std::shared_ptr<const transport::TransferServer> server;
  std::optional<std::string> folder;  // known once the server answered
};

struct HandOffUpload {
  render::SessionId session;
  std::string name;
};

struct HandOffState {
  std::map<std::uint64_t, PendingHandOff> waiting;
  std::map<std::uint64_t, HandOffUpload> uploads;
  std::uint64_t next = 1;
};

}  // namespace vexa::app
