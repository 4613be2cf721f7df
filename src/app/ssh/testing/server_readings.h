// SSH services for page tests whose workers' answers the test hands to a page as the App does:
// a catalog reading (ServersRead) becomes the page's ServerListResult, a password keep
// (SecretKept) its PasswordKeptResult.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <expected>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/model/app_action.h"
#include "app/model/page.h"
#include "app/model/page_event.h"
#include "app/ssh/server_form_page.h"
#include "base/overloaded.h"
#include "base/text_field.h"
#include "transport/ssh_services.h"

namespace vexa::app::testing {

// Types the text into the page's field of that label, as a user fills a form.
inline void type_into(Page& page, std::string_view label, std::string_view text) {
  const std::vector<FormField> fields = page.form_fields();
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (fields[i].label == label) base::text_field_set_text(*page.text_field_mut(i), text);
  }
}

class ServerReadings {
 public:
  // The services of that home folder (none: no home) for the user "ann", over the secret store
  // when one is given.
  explicit ServerReadings(std::optional<std::filesystem::path> home,
                          std::shared_ptr<transport::SecretStore> store = nullptr) {
    services_ = transport::SshServices::create_with_home(
        std::move(home), "ann", [queue = queue_](transport::SshEvent event) {
          std::optional<PageEvent> answer = std::visit(
              base::Overloaded{
                  [](transport::ssh_events::ServersRead& read) -> std::optional<PageEvent> {
                    return ServerListResult{read.request, std::move(read.listing)};
                  },
                  [](transport::ssh_events::SecretKept& kept) -> std::optional<PageEvent> {
                    return PasswordKeptResult{kept.request, std::move(kept.kept)};
                  },
                  [](auto&) -> std::optional<PageEvent> { return std::nullopt; },
              },
              event);
          if (!answer) return;
          std::lock_guard lock(queue->mutex);
          queue->answers.push_back(std::move(*answer));
          queue->arrived.notify_all();
        });
    if (store) services_->set_secret_store(std::move(store));
  }

  [[nodiscard]] const std::shared_ptr<transport::SshServices>& services() const {
    return services_;
  }

  // A new server's form with "web" at ann@box and the password "hunter2" typed in.
  [[nodiscard]] std::expected<std::unique_ptr<Page>, std::string> filled_server_form() const {
    auto form = open_server_form(services_, std::nullopt);
    if (form && *form) {
      type_into(**form, "Name", "web");
      type_into(**form, "Address", "ann@box");
      type_into(**form, "Password", "hunter2");
    }
    return form;
  }

  // Waits for the next answer and offers it to the page; whether the page took it, and the
  // page's action in `action` when one is given.
  bool deliver(Page& page, AppAction* action = nullptr) {
    std::unique_lock lock(queue_->mutex);
    if (!queue_->arrived.wait_for(lock, std::chrono::seconds(20),
                                  [&] { return !queue_->answers.empty(); })) {
      return false;
    }
    std::optional<PageEvent> event(std::move(queue_->answers.front()));
    queue_->answers.pop_front();
    lock.unlock();
    AppAction answered = page.on_task_result(event);
    if (action != nullptr) *action = std::move(answered);
    return !event.has_value();
  }

 private:
  struct Queue {
    std::mutex mutex;
    std::condition_variable arrived;
    std::deque<PageEvent> answers;
  };
  std::shared_ptr<Queue> queue_ = std::make_shared<Queue>();
  std::shared_ptr<transport::SshServices> services_;
};

}  // namespace vexa::app::testing
