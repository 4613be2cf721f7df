// The remote file viewer: loading, its progress and outcome, and its buttons.
#include "app/ssh/remote_file_viewer.h"

#include <algorithm>

#include "app/model/app_action.h"
#include "app/model/page_event.h"
#include "base/markup.h"
#include "base/overloaded.h"
#include "base/text.h"
#include "ssh_client/remote_files_error.h"
#include "transport/remote_files_text.h"

namespace vexa::app {

namespace {
using base::TextId;
namespace results = transport::remote_files_results;
}  // namespace

// Construction only prepares the status text, which shows while there is no document; the read
// itself starts in open_action().
RemoteFileViewer::RemoteFileViewer(std::shared_ptr<const transport::TransferServer> server,
                                   ssh_client::RemoteEntry file)
    : server_(std::move(server)), file_(std::move(file)),
      status_(base::text_format(TextId::OpeningFile, {{"name", file_.name}})) {}

std::optional<std::string> RemoteFileViewer::subtitle() const {
  return ssh_client::slash_path_to_windows(file_.path, false);
}

std::optional<Banner> RemoteFileViewer::banner() const {
  if (!error_) return std::nullopt;
  return Banner{*error_, Banner::kWarning};
}

// Copying the whole text is offered only once text_ is filled, so it is missing during a read and
// for an empty file.
std::vector<FooterButton> RemoteFileViewer::buttons() const {
  std::vector<FooterButton> shown{
      {remote_page_action(kCopyPath), base::text_string(TextId::CopyPath)}};
  if (text_) shown.push_back({remote_page_action(kCopyAll), base::text_string(TextId::CopyAll)});
  shown.push_back({remote_page_action(kDownload), base::text_string(TextId::Download),
                   download_emphasised_ ? FooterButton::kPrimary : FooterButton::kPlain});
  return shown;
}

AppAction RemoteFileViewer::open_action() { return load(); }

// Also used to try again after a host key is trusted or a sign-in finishes, so the previous error
// is cleared first.
AppAction RemoteFileViewer::load() {
  error_.reset();
  return remote_files_request(server_, load_.renew(kLoad),
                              transport::remote_files_ops::ReadText{file_.path, file_.name});
}

AppAction RemoteFileViewer::handle_action(const PageAction& action, std::optional<std::size_t>) {
  if (action.tag != kRemotePageFamily) return {};
  switch (action.code) {
    // The folder pick and the read share load_; its kind tells on_task_result which answer is
    // expected.
    case kDownload: return AppAction::Request{PageRequest::PickLocal{load_.renew(kPick).first, true}};
    case kCopyPath:
      return AppAction::CopyText{ssh_client::slash_path_to_windows(file_.path, false)};
    case kCopyAll:
      if (!text_) return {};
      return AppAction::CopyText{*text_};
    case kTrustHostKeyCode: {
      if (!host_key_) return {};
      // Taking the question out of host_key_ means one answer is used once; a repeated action
      // finds it empty and does nothing. The read restarts only if storing the trust succeeded.
      const ssh_client::SshHostKeyPrompt prompt = *std::exchange(host_key_, std::nullopt);
      if (auto trusted = trust_host_key(*server_, prompt); !trusted) {
        error_ = trusted.error();
        return {};
      }
      return load();
    }
    default: return {};
  }
}

AppAction RemoteFileViewer::resume_action() {
  auto resumed = sign_in_.resume(
      server_, [this] { return load(); }, [this](std::string_view text) { fail(text); });
  return resumed ? std::move(*resumed) : AppAction{};
}

void RemoteFileViewer::fail(std::string_view error) {
  error_ = base::text_format(TextId::ActionError,
                             {{"what", base::text(TextId::FileViewerNotOpened)}, {"error", error}});
}

// While a read runs, going back stops it and keeps the page open; otherwise the page closes.
AppAction RemoteFileViewer::navigate_back() {
  if (load_.kind == kLoad) {
    load_ = RequestSlot{};  // cancels the read; the page stays with its last status
    return {};
  }
  return AppAction::ClosePage{};
}

// An event is consumed by resetting it. One of another type, or for a request this page does not
// await, is left untouched.
AppAction RemoteFileViewer::on_task_result(std::optional<PageEvent>& event) {
  if (!event) return {};
  if (auto* pick = std::get_if<LocalPickResult>(&*event)) {
    if (load_.kind != kPick || !load_.request.awaits(pick->request)) return {};
    (void)load_.take(pick->request);
    // The pick points into the event, so its result is moved out before the reset destroys it.
    auto picked = std::move(pick->picked);
    event.reset();
    if (!picked) {
      error_ = base::text_format(TextId::ActionError,
                                 {{"what", base::text(TextId::FolderNotOpenedTitle)}, {"error", picked.error()}});
      return {};
    }
    // An empty pick queues nothing; otherwise the first item is the destination folder.
    if (picked->empty()) return {};
    const transport::LocalItem& folder = picked->front();
    return AppAction::Request{PageRequest::EnqueueTransfers{
        server_, {transport::transfer_jobs::Download{{file_}, folder.path, folder.name}}, true}};
  }
  auto* files = std::get_if<RemoteFilesTaskResult>(&*event);
  if (files == nullptr || load_.kind != kLoad || !load_.request.awaits(files->request)) return {};
  auto result = std::move(files->result);
  const std::uint64_t number = files->request;
  event.reset();
  // Progress returns before load_ is taken, so the slot keeps awaiting further progress and the
  // final result.
  if (const auto* progress = std::get_if<results::TextProgress>(&result)) {
    // Reading 1,500 of 6,000 bytes gives 25. An unknown total of 0 gives 0 instead of dividing by
    // zero, and a file that grew past its total stays at 100.
    const std::uint64_t percent = progress->total == 0 ? 0 : std::min<std::uint64_t>(progress->read * 100 / progress->total, 100);
    status_ = base::text_format(TextId::LoadProgress, {{"loaded", transport::format_byte_size(progress->read)},
                                                       {"total", transport::format_byte_size(progress->total)},
                                                       {"percent", std::to_string(percent)}});
    return {};
  }
  (void)load_.take(number);
  return std::visit(
      base::Overloaded{
          [&](results::Text& text) -> AppAction {
            // No document is made for an empty file, so the page shows this status in its place.
            if (text.file.text.empty()) {
              status_ = base::text(TextId::FileEmpty);
              return {};
            }
            // The document copies the text before the next line moves it into text_; swapped, the
            // document would be empty.
            document_ = new_text_document({text.file.text}, true);
            text_ = std::move(text.file.text);
            return {};
          },
          [&](results::HostKeyFirst& key) -> AppAction {
            // The question is kept because the kTrustHostKeyCode action needs it when the user
            // agrees.
            host_key_ = host_key_question(key.error);
            return host_key_ ? host_key_prompt(*host_key_) : AppAction{};
          },
          [&](results::SignInFirst& failure) -> AppAction {
            // If no sign-in can be asked for, the failure becomes a banner saying that one is
            // needed.
            if (auto asked = sign_in_.ask(*server_, failure.server)) return std::move(*asked);
            fail(sign_in_needed_text(*server_));
            return {};
          },
          [&](results::Failed& failed) -> AppAction {
            // The banner gives the reason, while the status and the highlighted button point to
            // downloading instead.
            fail(failed.text);
            status_ = base::text(TextId::DownloadToOpen);
            download_emphasised_ = true;
            return {};
          },
          [&](results::NotFound&) -> AppAction {
            error_ = base::text_format(
                TextId::FileNotFound, {{"path", base::emphasize(ssh_client::slash_path_to_windows(file_.path, false))}});
            status_.clear();
            download_emphasised_ = true;
            return {};
          },
          [](auto&) -> AppAction { return {}; },
      },
      result);
}

}  // namespace vexa::app
