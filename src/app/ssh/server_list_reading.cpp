#include "app/ssh/server_list_reading.h"

#include <utility>
#include <variant>

#include "app/model/page_event.h"

namespace vexa::app {

void ServerListReading::start(const transport::SshServices& services) {
  auto [number, cancel] = request_.renew();
  services.read_servers(number, std::move(cancel));
}

std::optional<std::expected<transport::ServerListing, std::string>> ServerListReading::take(
    std::optional<PageEvent>& event) {
  auto* result = event ? std::get_if<ServerListResult>(&*event) : nullptr;
  if (result == nullptr || !request_.take(result->request)) return std::nullopt;
  auto listing = std::move(result->listing);
  event.reset();
  return listing;
}

}  // namespace vexa::app
