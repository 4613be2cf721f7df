// RemoteFolderPage: one folder of an SFTP server as a list: open folders and text files, go up
// and back, select, copy paths, upload, download, move and delete. Remote work goes to the App
// as requests (the server's file worker, the transfer queue); results come back as page events.
// In move mode the same page is the "Move to folder" picker.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/model/page.h"
#include "app/model/page_requests.h"
#include "app/model/transfer_queue.h"
#include "app/ssh/dropped_uploads.h"
#include "app/ssh/remote_page_support.h"
#include "app/ssh/remote_paths.h"
#include "base/clock.h"
#include "base/text_ids.h"
#include "transport/transfer_job.h"

namespace vexa::app {

struct RemoteMove {
  std::string source;  // the folder the items are in
  std::vector<ssh_client::RemoteEntry> items;
};

class RemoteFolderPage final : public Page {
 public:
  // Action codes of the page's family.
  enum Code : std::uint8_t {
    kOpen = 0,
    kDownload = 1,
    kRename = 2,
    kMove = 3,
    kDelete = 4,
    kCopyPaths = 5,
    kCopyPath = 7,
    kSelect = 8,
    kClearSelection = 9,
    kUpload = 10,
    kUploadFolder = 11,
    kNewFolder = 12,
    kMoveHere = 13,
    kTransfers = 14,
    kTransferDetails = 15,
    kTransferAnswer = 16,
    kRefresh = 17,
    kAncestor = 18,
    kConfirmDelete = 20,
    kConfirmUpload = 21,
  };

  RemoteFolderPage(std::shared_ptr<const transport::TransferServer> server, base::Clock clock,
                   std::optional<RemoteMove> move = std::nullopt);

  [[nodiscard]] std::string title() const override;
  [[nodiscard]] std::optional<std::string> subtitle() const override;
  [[nodiscard]] std::vector<MenuEntry> path_segments() const override;
  [[nodiscard]] PageAction refresh_action() const override { return remote_page_action(kRefresh); }
  [[nodiscard]] std::optional<Banner> banner() const override;
  [[nodiscard]] bool file_list_style() const override { return true; }
  [[nodiscard]] bool is_refreshing() const override;
  [[nodiscard]] std::vector<ListItem> list_items() const override;
  [[nodiscard]] std::string empty_message() const override;
  [[nodiscard]] std::vector<FooterButton> buttons() const override;
  [[nodiscard]] PageAction item_action(std::size_t row) const override;
  [[nodiscard]] std::vector<MenuEntry> item_menu(std::size_t row) const override;
  [[nodiscard]] AppAction handle_action(const PageAction& action, std::optional<std::size_t> row) override;
  [[nodiscard]] bool can_navigate_back() const override;
  [[nodiscard]] PageAction command_action(std::uint8_t command) const override;
  [[nodiscard]] bool finds_typed_rows() const override { return true; }
  [[nodiscard]] bool marks_rows() const override { return selection_.has_value(); }
  [[nodiscard]] std::optional<std::size_t> typed_row(std::string_view typed) const override;
  // After going up, the row of the folder just left.
  [[nodiscard]] std::optional<std::size_t> take_row_focus() override {
    return std::exchange(row_focus_, std::nullopt);
  }
  void prepare_item_menu(std::size_t row) override;
  [[nodiscard]] AppAction navigate_back() override;
  [[nodiscard]] AppAction open_action() override;
  [[nodiscard]] AppAction resume_action() override;
  [[nodiscard]] AppAction on_task_result(std::optional<PageEvent>& event) override;

  // Dropped uploads wait for the user's Upload; a new drop replaces those still waiting. None
  // without a folder to put them in.
  [[nodiscard]] AppAction stage_uploads(StagedUploads staged);

  [[nodiscard]] const FolderLocation& location() const { return location_; }
  [[nodiscard]] const std::vector<ssh_client::RemoteEntry>& listing() const { return listing_; }
  // What a drag that starts on the row carries out of the window: the selection when the row
  // is in it, else the row's item; nothing for the ".." row or while picking a folder to move to,
  // nor for an item whose name is unusable (the banner then says why).
  [[nodiscard]] std::vector<ssh_client::RemoteEntry> drag_out_items(std::size_t row);
  [[nodiscard]] const std::shared_ptr<const transport::TransferServer>& server() const { return server_; }

 private:
  enum class Pending : std::uint8_t { Listing = 0, FilePick = 1, FolderPick = 2 };
  struct Message {
    std::string text;
    bool error = false;
  };

  [[nodiscard]] bool has_parent_row() const;
  // The listed entry a row shows; none for the ".." row.
  [[nodiscard]] const ssh_client::RemoteEntry* entry_at(std::size_t row) const;
  [[nodiscard]] std::vector<const ssh_client::RemoteEntry*> visible_entries() const;
  // The row of the first shown entry that is wanted.
  [[nodiscard]] std::optional<std::size_t> first_row_where(
      const std::function<bool(const ssh_client::RemoteEntry&)>& wanted) const;
  // The selection in selection mode, else the row's item.
  [[nodiscard]] std::vector<ssh_client::RemoteEntry> items_for(std::optional<std::size_t> row) const;
  [[nodiscard]] std::vector<TransferView>::const_iterator asking_transfer() const;
  // Whether one of the items has an unusable name; the banner then says which.
  bool refuses(const std::vector<ssh_client::RemoteEntry>& items);

  AppAction list(std::optional<std::string> folder, bool keep_history);
  AppAction enqueue(std::vector<transport::TransferJob> jobs, bool then_close = false);
  AppAction open_row(std::size_t row);
  AppAction go_up(std::size_t levels);
  AppAction apply_listing(transport::RemoteFilesResult result);
  AppAction apply_pick(std::expected<std::vector<transport::LocalItem>, std::string> picked);
  AppAction apply_transfer_update(const TransferUpdate& update);
  AppAction transfers_action();
  AppAction open_name_form(const ssh_client::RemoteEntry* renamed);
  void fail(base::TextId what, std::string_view error);
  void inform(std::string text);
  void refresh_selection_message();

  std::shared_ptr<const transport::TransferServer> server_;
  base::Clock clock_;
  std::optional<RemoteMove> move_;
  FolderLocation location_;
  std::vector<ssh_client::RemoteEntry> listing_;
  std::optional<std::map<std::string, ssh_client::RemoteEntry>> selection_;
  RequestSlot request_;
  // What the pending listing asked for, to repeat it after a trusted key.
  std::optional<std::string> pending_folder_;
  bool pending_keeps_history_ = false;
  // What a pick is for: the items of a download (its folder pick), a folder to upload, or files.
  std::optional<std::vector<ssh_client::RemoteEntry>> download_items_;
  bool picks_upload_folder_ = false;
  std::optional<ssh_client::SshHostKeyPrompt> host_key_;
  SignInWait sign_in_;
  std::vector<ssh_client::RemoteEntry> pending_delete_;
  std::vector<transport::TransferJob> staged_uploads_;
  // Set by the name form over this page once the server made the folder or the new name.
  std::shared_ptr<std::optional<std::string>> named_;
  std::vector<TransferView> transfers_;
  std::optional<Message> message_;
  std::optional<std::string> summary_;
  std::optional<std::string> not_found_;  // shown once the fallback's listing arrives
  std::optional<std::size_t> row_focus_;
  bool loaded_ = false;
  bool listing_stopped_ = false;
  bool relist_after_ = false;
};

}  // namespace vexa::app
