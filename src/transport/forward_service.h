// ForwardService: the forward operations the application calls (list, find, save, start, stop,
// remove, state, count, start at launch), each combining the saved-forward store with the forward
// manager. The store's lock is never held while the manager is called.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "transport/forward_manager.h"
#include "transport/forward_store.h"

namespace vexa::transport {

class SshServerCatalog;

class ForwardService {
 public:
  ForwardService(std::optional<std::filesystem::path> path, std::function<void()> on_change)
      : store_(std::move(path)), manager_(std::move(on_change)) {}

  [[nodiscard]] ForwardStore& store() { return store_; }
  [[nodiscard]] ForwardManager& manager() { return manager_; }

  [[nodiscard]] std::expected<std::vector<SavedForward>, std::string> list_forwards() { return store_.list_forwards(); }
  [[nodiscard]] std::expected<SavedForward, std::string> find_forward(std::uint64_t id);
  // Stores the candidate (id 0: a new forward, which is not started). An edit of a forward that
  // is starting, running or waiting for the user restarts it; a failed one is cleared to Off.
  [[nodiscard]] std::expected<std::uint64_t, std::string> save_forward(SavedForward candidate);
  [[nodiscard]] std::expected<void, std::string> start_forward(std::uint64_t id);
  [[nodiscard]] std::expected<void, std::string> stop_forward(std::uint64_t id);
  [[nodiscard]] std::expected<void, std::string> remove_forward(std::uint64_t id);
  // Removes and stops the server's forwards, then asks the catalog to remove the server; the
  // forwards stay removed when the catalog refuses.
  [[nodiscard]] std::expected<void, std::string> remove_forwards(SshServerCatalog& catalog, std::uint64_t server_id);
  // A renamed server's forwards go to its new id (one running restarts on it), or they would
  // stay under a name no server has and a new server of the old name would take them over.
  [[nodiscard]] std::expected<void, std::string> follow_renamed_server(std::uint64_t from, std::uint64_t to);
  [[nodiscard]] ForwardState forward_state(const SavedForward& forward) { return manager_.forward_state_of(forward); }
  [[nodiscard]] std::uint64_t active_forward_count() { return manager_.count_active_forwards(); }
  // Starts the forwards marked to start at launch, in file order; a store error starts nothing.
  void start_saved_forwards();

 private:
  ForwardStore store_;
  ForwardManager manager_;
};

}  // namespace vexa::transport
