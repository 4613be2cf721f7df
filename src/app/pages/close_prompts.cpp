/*
 * Decides whether closing a tab, several tabs or the whole app needs a question first, and words
 * that question. Without one the command or quit goes ahead; otherwise a prompt opens that carries
 * the action to run. Quit questions need the running containers, whose names may arrive later
 * through a callback, so a call can return before anything is shown. While the window reports its
 * session as ending, closing tabs and request_quit ask nothing.
 */
#include "app/pages/close_prompts.h"
#include "app/model/app_command.h"
#include "app/model/app_event.h"
#include "app/model/window_state.h"
#include "app/model/window_handle.h"

#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "base/markup.h"
#include "base/runtime_thread.h"
#include "base/text.h"
#include "transport/ssh_services.h"
#include "unicode/white_space.h"

namespace vexa::app {

namespace {

using base::TextId;

std::string decimal(std::uint64_t value) { return std::to_string(value); }

// Program text in a flowed message: its marks cannot restyle the prompt.
std::string plain(std::string_view text) {
  return base::strip_markup(unicode::trim_white_space(text));
}

// What closing a browser tab does to its running downloads (at least one).
std::string running_downloads_message(std::size_t count) {
  if (count == 1) return base::text_string(TextId::CloseTabOneDownload);
  return base::text_format(TextId::CloseTabDownloads, {{"count", decimal(count)}});
}

}  // namespace

// There are three wordings: no SSH tab, only SSH tabs, and a mix. For 3 tabs with 3 over SSH the
// text speaks of sessions; with 1 over SSH it gives both counts and the singular "connection". The
// singular or plural of each noun follows its own count.
std::string close_tabs_message(std::size_t count, std::size_t ssh_count) {
  const std::string tabs(base::text(count == 1 ? TextId::WordTab : TextId::WordTabs));
  if (ssh_count == 0) {
    return base::text_format(TextId::CloseTabsBody, {{"count", decimal(count)}, {"tabs", tabs}});
  }
  if (ssh_count == count) {
    const std::string sessions(
        base::text(ssh_count == 1 ? TextId::WordSession : TextId::WordSessions));
    return base::text_format(TextId::CloseTabsBodySessions,
                             {{"count", decimal(count)}, {"tabs", tabs}, {"sessions", sessions}});
  }
  const std::string connections(
      base::text(ssh_count == 1 ? TextId::WordConnection : TextId::WordConnections));
  return base::text_format(TextId::CloseTabsBodySsh, {{"count", decimal(count)},
                                                     {"tabs", tabs},
                                                     {"sshCount", decimal(ssh_count)},
                                                     {"connections", connections}});
}

// The first sentence depends on the number of forwards, and a second line is added only when
// containers would stop. Container names go through plain, so marks in them cannot change the
// prompt's look.
std::string quit_message(std::uint64_t forwards, const std::vector<std::string>& containers) {
  std::string message = forwards == 0   ? base::text_string(TextId::QuitBody)
                        : forwards == 1 ? base::text_string(TextId::QuitBodyOneForward)
                                        : base::text_format(TextId::QuitBodyForwards, {{"count", decimal(forwards)}});
  if (containers.empty()) return message;
  message += '\n';
  if (containers.size() == 1) {
    message += base::text_format(TextId::QuitStopsContainer, {{"name", plain(containers[0])}});
    return message;
  }
  std::string names;
  for (const std::string& name : containers) {
    if (!names.empty()) names += ", ";
    names += plain(name);
  }
  message += base::text_format(TextId::QuitStopsContainers, {{"count", decimal(containers.size())}, {"names", names}});
  return message;
}

// The order matters: forwards are stopped and connections cancelled first, so that the threads
// being waited for can finish. The wait runs even without services, and its result is ignored, so
// the caller goes on either way.
void stop_forwards_and_wait(transport::SshServices* services,
                            std::chrono::steady_clock::duration limit) {
  if (services != nullptr) {
    transport::ForwardService& forwards = services->forwards();
    // When the list cannot be read, no forward is stopped one by one, but the connections are
    // still cancelled below.
    if (auto list = forwards.list_forwards()) {
      for (const transport::SavedForward& forward : *list) {
        if (!std::holds_alternative<transport::forward_states::Off>(
                forwards.forward_state(forward))) {
          (void)forwards.stop_forward(forward.id);
        }
      }
    }
    // A stop ends the call a connection is in, even one whose server has stopped answering.
    (void)services->connections()->cancel_all_connections();
  }
  // SSH session and forward threads still inside their libraries when the process tears
  // them down can crash it.
  (void)base::wait_for_runtime_threads(limit);
}

bool ClosePrompts::session_ending() const { return context_.window().end_session_state().ending; }

std::uint64_t ClosePrompts::running_forward_count() const {
  return services_ ? services_->forwards().active_forward_count() : 0;
}

// One reason is enough: the setting, a running forward or a running container. An ending session
// overrides them all.
bool ClosePrompts::quit_asks(const std::vector<std::string>& containers) const {
  return !session_ending() &&
         (context_.settings().confirm_close_app || running_forward_count() > 0 || !containers.empty());
}

// Returns the names when they are at hand. An empty optional means the listing is still under way
// and quit_after_listing will carry on, so callers must then leave the quit alone; an empty list
// means that no container runs.
std::optional<std::vector<std::string>> ClosePrompts::quit_containers() {
  return containers_.running_or_list(
      [this](std::optional<std::vector<std::string>> names) { quit_after_listing(names); });
}

void ClosePrompts::ask_quit(const std::vector<std::string>& containers) {
  prompts_.open(base::text_string(TextId::QuitTitle), quit_message(running_forward_count(), containers),
                base::text_string(TextId::Quit), PromptAction::Quit{QuitReason::Close});
}

void ClosePrompts::quit_after_listing(const std::optional<std::vector<std::string>>& containers) {
  // A machine that did not answer in time may still run containers: the question is asked,
  // without their names.
  if (!containers || quit_asks(*containers)) {
    ask_quit(containers.value_or(std::vector<std::string>{}));
    return;
  }
  // The call that started the listing has long returned, so the quit is sent as an event.
  push_app_event(context_.sender(), AppEvent::Quit{QuitReason::Close});
}

bool ClosePrompts::close_tab(const DockPath& path, std::size_t index) {
  const WindowState& state = context_.window_state();
  const Settings& settings = context_.settings();
  const DockLeaf* leaf = leaf_at_path(state.dock_root, path);
  // The path or index may no longer match the tree, so both are checked before the session is
  // used.
  if (leaf == nullptr || index >= leaf->sessions.size()) return false;
  const Session& session = leaf->sessions[index];
  if (session_ending()) return commands_.send(AppCommand::CloseTab{path, index});
  const bool browser = session.kind == SessionKind::Browser;
  // Closing the window's only tab quits.
  if (state.desktop_mode && !browser && count_sessions(state.dock_root) == 1) {
    const std::optional<std::vector<std::string>> containers = quit_containers();
    // The close counts as handled: the question or the quit comes from the callback.
    if (!containers) return true;
    // Here the setting for closing the app decides, not the one for closing tabs, because this
    // branch comes before that check.
    if (!quit_asks(*containers)) return commands_.send(AppCommand::CloseTab{path, index});
    ask_quit(*containers);
    return true;
  }
  const std::size_t downloads = browser ? browser_.running_downloads(session.id.value) : 0;
  // Running downloads force the question even when confirmation is off. Otherwise browser tabs
  // follow close_confirmation and all others confirm_close_tabs.
  if (downloads == 0 && (browser ? !settings.close_confirmation : !settings.confirm_close_tabs)) {
    return commands_.send(AppCommand::CloseTab{path, index});
  }
  // Outside desktop mode, a Home tab that is the only session gets no question here: nothing is
  // sent and the result is false.
  if (!state.desktop_mode && session.kind == SessionKind::Home &&
      count_sessions(state.dock_root) == 1) {
    return false;
  }
  const std::string title = session_display_title(session);
  if (session.is_ssh) {
    std::string message = base::text_format(TextId::DisconnectSshBody, {{"title", title}});
    // The title shows the launch's label unless the user renamed the tab.
    const std::string launch = session.rename && session.origin
                                   ? plain(session.origin->label.value_or(""))
                                   : std::string();
    // The label is added only when it tells more than the title, so the same words do not appear
    // twice.
    if (!launch.empty() && launch != title) message += "\n" + launch;
    return prompts_.open(base::text_string(TextId::DisconnectSshTitle), std::move(message),
                         base::text_string(TextId::Close), PromptAction::CloseSession{session.id});
  }
  std::string message = title;
  if (downloads > 0) {
    message += '\n';
    message += running_downloads_message(downloads);
  }
  // The action holds the session's id instead of its path and index, since tabs can move or close
  // while the prompt is open.
  return prompts_.open(base::text_string(TextId::CloseTabTitle), std::move(message),
                       base::text_string(TextId::Close), PromptAction::CloseSession{session.id});
}

bool ClosePrompts::close_tabs(std::vector<SessionId> sessions, std::size_t ssh_count) {
  if (sessions.empty()) return false;
  if (session_ending() || !context_.settings().confirm_close_tabs) {
    return commands_.send(AppCommand::CloseTabs{std::move(sessions)});
  }
  // The text is built before the list is moved into the action; afterwards its size could no
  // longer be relied on.
  std::string message = close_tabs_message(sessions.size(), ssh_count);
  return prompts_.open(base::text_string(TextId::CloseTabsTitle), std::move(message),
                       base::text_string(TextId::Close),
                       PromptAction::CloseSessions{std::move(sessions)});
}

// Asks in every case, without consulting quit_asks. If the names are not at hand the question
// waits for the listing, and a listing that fails gives a question without names.
bool ClosePrompts::quit() {
  const std::optional<std::vector<std::string>> containers = containers_.running_or_list(
      [this](std::optional<std::vector<std::string>> names) { ask_quit(names.value_or(std::vector<std::string>{})); });
  if (containers) ask_quit(*containers);
  return true;
}

// True means the caller may quit at once. False means a question is open or the listing still
// runs, and a quit that follows arrives separately.
bool ClosePrompts::request_quit() {
  if (session_ending()) return true;
  const std::optional<std::vector<std::string>> containers = quit_containers();
  // The question, or the quit, follows the listing.
  if (!containers) return false;
  if (!quit_asks(*containers)) return true;
  ask_quit(*containers);
  return false;
}

}  // namespace vexa::app
