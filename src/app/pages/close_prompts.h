// Closing tabs and quitting: the questions the [terminal.close] and [browser.browser] settings ask
// for before a tab, several tabs or the whole window goes, and their texts. A browser tab whose
// downloads run always asks, saying that closing cancels them. The prompts carry
// session identities, so a tab moved meanwhile is still closed and one that vanished is skipped.
// While the desktop session ends nothing asks.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/browser/browser_panes.h"
#include "app/model/app_command.h"
#include "app/model/app_context.h"
#include "app/model/dock_tree.h"
#include "app/model/session.h"
#include "app/model/session_titles.h"
#include "app/pages/prompt_dialog.h"

namespace vexa::transport {
class SshServices;
}  // namespace vexa::transport

namespace vexa::app {

// "This will close {count} {tabs}…", by how many of them are SSH sessions.
std::string close_tabs_message(std::size_t count, std::size_t ssh_count);
// The quit question's message, naming the running forwards.
std::string quit_message(std::uint64_t forwards);

// At quit: stops the running forwards, asks every SSH connection to stop and waits for the
// SSH threads, up to the limit. The hub is none without SSH.
void stop_forwards_and_wait(transport::SshServices* services,
                            std::chrono::steady_clock::duration limit);

class ClosePrompts {
 public:
  // The hub is none in tests without SSH. What closes at once goes up as a command.
  ClosePrompts(AppContext& context, PromptQueue& prompts, const BrowserPanes& browser,
               std::shared_ptr<transport::SshServices> services, AppCommands& commands)
      : context_(context),
        prompts_(prompts),
        browser_(browser),
        services_(std::move(services)),
        commands_(commands) {}

  // Every close goes through these: they ask first when the settings say so, else close at
  // once. Closing the window's last tab quits, asking as quitting does. True when a prompt was
  // shown or something closed.
  bool close_tab(const DockPath& path, std::size_t index);
  bool close_tabs(std::vector<SessionId> sessions, std::size_t ssh_count);
  bool quit();
  // The window's close request: true to quit now, false when a question was asked instead.
  bool request_quit();
  std::uint64_t running_forward_count() const;

 private:
  bool session_ending() const;
  // Whether quitting asks first: [terminal.close] app is on or a forward runs.
  bool quit_asks() const;

  AppContext& context_;
  PromptQueue& prompts_;
  const BrowserPanes& browser_;
  std::shared_ptr<transport::SshServices> services_;
  AppCommands& commands_;
};

}  // namespace vexa::app
