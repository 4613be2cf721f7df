// RemoteNameForm: the one-field form that creates a folder or renames an entry on an SFTP
// server. The name is checked here first (a usable name, not one the folder holds already);
// the server's worker does the rest, and a failure, a host-key question or a sign-in keeps the
// form open; once signed in, the form asks again.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/model/page.h"
#include "app/model/page_requests.h"
#include "app/ssh/remote_page_support.h"
#include "base/text_field.h"
#include "base/text_ids.h"
#include "ssh_client/remote_entry.h"
#include "transport/transfer_job.h"

namespace vexa::app {

class RemoteNameForm final : public Page {
 public:
  static constexpr std::uint8_t kSave = 22;

  // What the form did, for the folder browser under it: the new name once the server made it.
  using Finished = std::shared_ptr<std::optional<std::string>>;

  // A new folder in `folder`.
  RemoteNameForm(std::shared_ptr<const transport::TransferServer> server, std::string folder,
                 std::vector<std::string> existing_names, Finished finished);
  // A rename of `entry`, which `folder` holds.
  RemoteNameForm(std::shared_ptr<const transport::TransferServer> server, std::string folder,
                 std::vector<std::string> existing_names, const ssh_client::RemoteEntry& entry, Finished finished);

  [[nodiscard]] std::string title() const override;
  [[nodiscard]] std::optional<std::string> subtitle() const override;
  [[nodiscard]] std::optional<Banner> banner() const override;
  [[nodiscard]] bool is_refreshing() const override { return !request_.empty(); }
  [[nodiscard]] std::vector<FormField> form_fields() const override;
  [[nodiscard]] base::TextField* text_field_mut(std::size_t) override { return &name_field_; }
  [[nodiscard]] std::vector<FooterButton> buttons() const override;
  [[nodiscard]] AppAction handle_action(const PageAction& action, std::optional<std::size_t> row) override;
  [[nodiscard]] AppAction navigate_back() override;
  [[nodiscard]] AppAction on_task_result(std::optional<PageEvent>& event) override;
  [[nodiscard]] AppAction resume_action() override;

 private:
  AppAction submit();
  void refuse(base::TextId reason, std::string name);
  void fail(std::string_view error);

  std::shared_ptr<const transport::TransferServer> server_;
  std::string folder_;
  std::vector<std::string> existing_names_;
  bool creating_ = true;
  std::string old_name_;
  std::string old_path_;
  ssh_client::RemoteEntryKind entry_kind_ = ssh_client::RemoteEntryKind::Folder;
  Finished finished_;
  base::TextField name_field_;
  std::optional<std::string> submitted_name_;
  std::optional<ssh_client::SshHostKeyPrompt> host_key_;
  RequestHolder request_;
  SignInWait sign_in_;
  std::optional<std::string> error_;
  std::optional<std::string> rejected_name_;
};

}  // namespace vexa::app
