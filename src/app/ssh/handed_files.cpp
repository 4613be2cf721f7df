// Files handed to the running program by another one: the hand-off page lists them, pastes
// their quoted paths into the active terminal, or sends them to an open SSH tab's server.
#include "app/ssh/file_drops.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include "app/model/app_command.h"
#include "app/model/platform_services.h"
#include "app/model/session_ops.h"
#include "app/model/window_state.h"
#include "app/pages/hand_off_page.h"

namespace vexa::app {

namespace {

// Only regular files: a FIFO or a device would block or act when read for its preview, and a
// folder is no upload of items.
std::vector<transport::LocalItem> regular_files(const std::vector<std::string>& paths) {
  std::vector<transport::LocalItem> files;
  for (const std::string& path : paths) {
    struct stat info {};
    if (path.empty() || path.front() != '/' || ::stat(path.c_str(), &info) != 0 ||
        !S_ISREG(info.st_mode))
      continue;
    files.push_back({path, std::filesystem::path(path).filename().string(),
                     static_cast<std::uint64_t>(info.st_size), false});
  }
  return files;
}

// The servers of the open SSH tabs that have a files channel, each once.
std::vector<HandOffServer> open_servers(const DockNode& root) {
  std::vector<HandOffServer> servers;
  for_each_session(root, [&](const Session& session) {
    if (!session.ssh || !session.ssh->files) return;
    const auto same = [&](const HandOffServer& known) {
      return known.server->server_id == session.ssh->files->server_id &&
             known.label == session.ssh->files->label;
    };
    if (std::ranges::none_of(servers, same))
      servers.push_back({session.ssh->files->label, session.ssh->files});
  });
  return servers;
}

}  // namespace

void FileDrops::open_handed(const std::vector<std::string>& paths) {
  std::vector<HandOffServer> servers = open_servers(context_.window_state().dock_root);
  // Files handed over while the page is open join it, and it comes to the top.
  for (PageRecord& record : pages_.app_stack()) {
    if (auto* open = dynamic_cast<HandOffPage*>(record.page.get())) {
      open->hand_over(regular_files(paths), std::move(servers));
      pages_.raise(record.serial);
      return;
    }
  }
  context_.push_page(std::make_unique<HandOffPage>(
      regular_files(paths), std::move(servers),
      [this](std::span<const std::uint8_t> bytes, std::uint32_t side) {
        return context_.platform().decode_picture(bytes, side);
      }));
}

bool FileDrops::paste_into_active_terminal(const std::string& text) {
  const WindowState& window = context_.window_state();
  if (window.dock_layout.empty()) return false;
  const Session& session = window.active_session();
  if (!is_terminal(session) || !session.transport) return false;
  commands_.send(AppCommand::PasteIntoSession{session.id, text});
  return true;
}

}  // namespace vexa::app
