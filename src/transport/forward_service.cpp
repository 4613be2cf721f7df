// The forward operations: the store first, then the manager with the store's lock released.
#include "transport/forward_service.h"

#include <algorithm>

#include "base/text.h"
#include "transport/server_catalog.h"

namespace vexa::transport {

std::expected<SavedForward, std::string> ForwardService::find_forward(std::uint64_t id) {
  auto forwards = store_.list_forwards();
  if (!forwards) return std::unexpected(std::move(forwards.error()));
  const auto found = std::ranges::find(*forwards, id, &SavedForward::id);
  if (found == forwards->end()) return std::unexpected(base::text_string(base::TextId::ForwardNoLongerSaved));
  return std::move(*found);
}

std::expected<std::uint64_t, std::string> ForwardService::save_forward(SavedForward candidate) {
  std::optional<SavedForward> old_version;
  if (candidate.id != 0) {
    auto found = find_forward(candidate.id);
    if (!found) return std::unexpected(std::move(found.error()));
    old_version = std::move(*found);
  }
  auto id = store_.validate_and_store_forward(std::move(candidate));
  if (!id || !old_version) return id;
  const ForwardState state = manager_.forward_state_of(*old_version);
  if (std::holds_alternative<forward_states::Failed>(state)) {
    manager_.request_stop(*old_version);
  } else if (!std::holds_alternative<forward_states::Off>(state)) {
    // The new version as saved, with its cleaned name and checked destination.
    auto new_version = find_forward(*id);
    if (!new_version) return std::unexpected(std::move(new_version.error()));
    manager_.restart(*old_version, *new_version);
  }
  return id;
}

std::expected<void, std::string> ForwardService::start_forward(std::uint64_t id) {
  auto forward = find_forward(id);
  if (!forward) return std::unexpected(std::move(forward.error()));
  manager_.request_start({false, {}, std::move(*forward)});
  return {};
}

std::expected<void, std::string> ForwardService::stop_forward(std::uint64_t id) {
  auto forward = find_forward(id);
  if (!forward) return std::unexpected(std::move(forward.error()));
  manager_.request_stop(*forward);
  return {};
}

std::expected<void, std::string> ForwardService::remove_forward(std::uint64_t id) {
  auto removed = store_.remove_by_id(id);
  if (!removed) return std::unexpected(std::move(removed.error()));
  for (const auto& forward : *removed) manager_.request_stop(forward);
  return {};
}

std::expected<void, std::string> ForwardService::remove_forwards(SshServerCatalog& catalog, std::uint64_t server_id) {
  auto removed = store_.remove_by_server(server_id);
  if (!removed) return std::unexpected(std::move(removed.error()));
  for (const auto& forward : *removed) manager_.request_stop(forward);
  return catalog.remove_server(server_id);
}

std::expected<void, std::string> ForwardService::follow_renamed_server(std::uint64_t from, std::uint64_t to) {
  auto forwards = store_.list_forwards();
  if (!forwards) return std::unexpected(std::move(forwards.error()));
  for (SavedForward& forward : *forwards) {
    if (forward.server_id != from) continue;
    forward.server_id = to;
    if (auto saved = save_forward(std::move(forward)); !saved) return std::unexpected(std::move(saved.error()));
  }
  return {};
}

void ForwardService::start_saved_forwards() {
  auto forwards = store_.list_forwards();
  if (!forwards) return;
  for (auto& forward : *forwards) {
    if (forward.start_on_launch) manager_.request_start({false, {}, std::move(forward)});
  }
}

}  // namespace vexa::transport
