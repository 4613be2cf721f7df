// Closing tabs and quitting: the questions the [terminal.close] and [browser.browser] settings ask
// for before a tab, several tabs or the whole window goes, and their texts. A browser tab whose
// downloads run always asks, saying that closing cancels them. The prompts carry
// session identities, so a tab moved meanwhile is still closed and one that vanished is skipped.
// While the desktop session ends nothing asks.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/browser/browser_panes.h"
#include "app/model/app_commands.h"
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
// The quit question's message, naming the running forwards and the running containers that
// quitting stops.
std::string quit_message(std::uint64_t forwards, const std::vector<std::string>& containers = {});

// The running containers that quitting stops (none when the machine is kept running or this
// instance never used it), as the App knows them.
class QuitContainers {
 public:
  // Names or none: none when they could not be had in time.
  using Answer = std::function<void(std::optional<std::vector<std::string>>)>;
  // The names at once when they are known; otherwise none, and the answer follows within a short
  // bound, once the machine has listed them or has not answered in time.
  virtual std::optional<std::vector<std::string>> running_or_list(Answer answer) = 0;

 protected:
  ~QuitContainers() = default;
};

// At quit: stops the running forwards, asks every SSH connection to stop and waits for the
// SSH threads, up to the limit. The hub is none without SSH.
void stop_forwards_and_wait(transport::SshServices* services,
                            std::chrono::steady_clock::duration limit);

class ClosePrompts {
 public:
  // The hub is none in tests without SSH. What closes at once goes up as a command.
  ClosePrompts(AppContext& context, PromptQueue& prompts, const BrowserPanes& browser,
               std::shared_ptr<transport::SshServices> services, AppCommands& commands,
               QuitContainers& containers)
      : context_(context),
        prompts_(prompts),
        browser_(browser),
        services_(std::move(services)),
        commands_(commands),
        containers_(containers) {}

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
  // Whether quitting asks first: [terminal.close] app is on, a forward runs or quitting stops
  // containers.
  bool quit_asks(const std::vector<std::string>& containers) const;
  // The containers quitting stops when they are known now; otherwise their listing's answer goes
  // to quit_after_listing.
  std::optional<std::vector<std::string>> quit_containers();
  void ask_quit(const std::vector<std::string>& containers);
  // A listing's answer: ask, or quit when nothing asks.
  void quit_after_listing(const std::optional<std::vector<std::string>>& containers);

  AppContext& context_;
  PromptQueue& prompts_;
  const BrowserPanes& browser_;
  std::shared_ptr<transport::SshServices> services_;
  AppCommands& commands_;
  QuitContainers& containers_;
};

}  // namespace vexa::app
