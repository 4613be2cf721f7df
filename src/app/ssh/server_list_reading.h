// ServerListReading: how a server list page gets the SSH catalog without reading it on the UI
// thread. The page asks the SSH services for a reading and keeps the request; a worker reads the
// catalog and posts the listing as an event; the page takes the result of its latest request
// only, and closing the page cancels a reading not yet begun.
#pragma once

#include <expected>
#include <optional>
#include <string>

#include "app/model/page.h"
#include "app/model/page_requests.h"
#include "transport/ssh_services.h"

namespace vexa::app {

class ServerListReading {
 public:
  // Asks for a new reading; the one still awaited is dropped.
  void start(const transport::SshServices& services);
  [[nodiscard]] bool pending() const { return !request_.empty(); }
  // The result of the awaited reading, moved out of the event; none for any other event.
  [[nodiscard]] std::optional<std::expected<transport::ServerListing, std::string>> take(
      std::optional<PageEvent>& event);

 private:
  RequestHolder request_;
};

}  // namespace vexa::app
