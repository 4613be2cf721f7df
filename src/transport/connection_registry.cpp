// The connection registry.
#include "transport/connection_registry.h"

#include <algorithm>

namespace vexa::transport {

ConnectionGuard::~ConnectionGuard() {
  if (registry_) registry_->unregister_connection(id_);
}

void ConnectionGuard::update_details(ConnectionDetails details) {
  if (registry_) registry_->update_connection_details(id_, std::move(details));
}

void SshConnectionRegistry::set_observer(ConnectionObserver observer) {
  std::lock_guard lock(mutex_);
  observer_ = std::move(observer);
}

ConnectionGuard SshConnectionRegistry::register_connection(session::QueueSender<ControlMessage> control,
                                                           std::string label, ConnectionDetails details) {
  const std::uint64_t id = next_id_.fetch_add(1);
  std::lock_guard lock(mutex_);
  entries_.push_back({std::move(label), std::move(details), std::move(control), id});
  notify_locked();
  return ConnectionGuard(shared_from_this(), id);
}

void SshConnectionRegistry::unregister_connection(std::uint64_t id) {
  std::vector<Entry> removed;
  {
    std::lock_guard lock(mutex_);
    const auto gone = std::remove_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.id == id; });
    removed.insert(removed.end(), std::make_move_iterator(gone), std::make_move_iterator(entries_.end()));
    entries_.erase(gone, entries_.end());
    notify_locked();
  }
  // The removed control senders go outside the lock: the connection sees its channel closed.
}

void SshConnectionRegistry::update_connection_details(std::uint64_t id, ConnectionDetails details) {
  std::lock_guard lock(mutex_);
  for (Entry& entry : entries_) {
    if (entry.id != id) continue;
    entry.details = std::move(details);
    break;
  }
  notify_locked();
}

std::size_t SshConnectionRegistry::send_to_all(ControlMessage message) {
  std::lock_guard lock(mutex_);
  std::size_t told = 0;
  for (Entry& entry : entries_) {
    if (entry.control.try_send(message)) ++told;
  }
  return told;
}

std::size_t SshConnectionRegistry::probe_all_connections() { return send_to_all(ControlMessage::Probe); }

std::size_t SshConnectionRegistry::cancel_all_connections() { return send_to_all(ControlMessage::Stop); }

void SshConnectionRegistry::notify_locked() {
  if (!observer_) return;
  std::vector<ConnectionSnapshotEntry> snapshot;
  for (const Entry& entry : entries_) snapshot.push_back({entry.label, entry.details});
  observer_(snapshot);
}

}  // namespace vexa::transport
