// RemoteFileViewer: one remote file as read-only text. It asks its server's file worker for the
// text (at most 5,000,000 bytes, decoded there), shows the progress while it reads, and offers
// copying the path or the text and downloading the file.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "app/model/page.h"
#include "app/model/page_requests.h"
#include "app/model/text_document.h"
#include "app/ssh/remote_page_support.h"
#include "ssh_client/remote_entry.h"
#include "transport/transfer_job.h"

namespace vexa::app {

class RemoteFileViewer final : public Page {
 public:
  enum Code : std::uint8_t { kDownload = 1, kCopyPath = 5, kCopyAll = 6 };

  RemoteFileViewer(std::shared_ptr<const transport::TransferServer> server, ssh_client::RemoteEntry file);

  [[nodiscard]] std::string title() const override { return file_.name; }
  [[nodiscard]] std::optional<std::string> subtitle() const override;
  [[nodiscard]] std::optional<Banner> banner() const override;
  [[nodiscard]] bool file_list_style() const override { return true; }
  [[nodiscard]] bool is_refreshing() const override { return load_.kind == kLoad; }
  [[nodiscard]] std::string empty_message() const override { return status_; }
  [[nodiscard]] const TextDocument* text_document() const override { return document_ ? &*document_ : nullptr; }
  [[nodiscard]] std::vector<FooterButton> buttons() const override;
  [[nodiscard]] AppAction handle_action(const PageAction& action, std::optional<std::size_t> row) override;
  [[nodiscard]] AppAction navigate_back() override;
  [[nodiscard]] AppAction open_action() override;
  [[nodiscard]] AppAction resume_action() override;
  [[nodiscard]] AppAction on_task_result(std::optional<PageEvent>& event) override;

 private:
  static constexpr std::uint8_t kLoad = 0;
  static constexpr std::uint8_t kPick = 1;

  AppAction load();
  void fail(std::string_view error);

  std::shared_ptr<const transport::TransferServer> server_;
  ssh_client::RemoteEntry file_;
  std::string status_;
  std::optional<TextDocument> document_;
  std::optional<std::string> text_;
  std::optional<ssh_client::SshHostKeyPrompt> host_key_;
  SignInWait sign_in_;
  RequestSlot load_;
  std::optional<std::string> error_;
  bool download_emphasised_ = false;
};

}  // namespace vexa::app
