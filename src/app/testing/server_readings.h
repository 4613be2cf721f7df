// SSH services for page tests whose catalog readings the test hands to a page as the App does:
// the worker's ServersRead event becomes the page's ServerListResult.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "app/model/page.h"
#include "transport/ssh_services.h"

namespace vexa::app::testing {

class ServerReadings {
 public:
  // The services of that home folder (none: no home) for the user "ann".
  explicit ServerReadings(std::optional<std::filesystem::path> home) {
    services_ = transport::SshServices::create_with_home(
        std::move(home), "ann", [queue = queue_](transport::SshEvent event) {
          auto* read = std::get_if<transport::ssh_events::ServersRead>(&event);
          if (read == nullptr) return;
          std::lock_guard lock(queue->mutex);
          queue->readings.push_back(std::move(*read));
          queue->arrived.notify_all();
        });
  }

  [[nodiscard]] const std::shared_ptr<transport::SshServices>& services() const {
    return services_;
  }

  // Waits for the next reading and offers it to the page; whether the page took it.
  bool deliver(Page& page) {
    std::unique_lock lock(queue_->mutex);
    if (!queue_->arrived.wait_for(lock, std::chrono::seconds(20),
                                  [&] { return !queue_->readings.empty(); })) {
      return false;
    }
    transport::ssh_events::ServersRead read = std::move(queue_->readings.front());
    queue_->readings.pop_front();
    lock.unlock();
    std::optional<PageEvent> event(ServerListResult{read.request, std::move(read.listing)});
    (void)page.on_task_result(event);
    return !event.has_value();
  }

 private:
  struct Queue {
    std::mutex mutex;
    std::condition_variable arrived;
    std::deque<transport::ssh_events::ServersRead> readings;
  };
  std::shared_ptr<Queue> queue_ = std::make_shared<Queue>();
  std::shared_ptr<transport::SshServices> services_;
};

}  // namespace vexa::app::testing
