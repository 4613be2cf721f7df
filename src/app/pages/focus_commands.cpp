// The palette's entries: what can be launched, the commands that apply now (sessions, view,
// browser), the settings pages and Exit; and running one.
#include <array>

#include "app/browser/browser_panes.h"
#include "app/dock/pinned_view.h"
#include "app/input/shortcut_pages.h"
#include "app/model/app_command.h"
#include "app/model/platform_services.h"
#include "app/model/window_state.h"
#include "app/pages/close_prompts.h"
#include "app/pages/focus_list.h"
#include "app/pages/launches.h"
#include "app/pages/session_commands.h"
#include "app/pages/session_details.h"
#include "base/overloaded.h"
#include "base/text_match.h"
#include "session/launch_labels.h"

namespace vexa::app {

namespace {

using C = CommandId;
// The order in these three arrays is the order of the entries within their palette sections.
constexpr std::array<C, 8> kSessionCommands = {C::PinToggleTab, C::TabToggleMute, C::SessionGoTo,
                                               C::FocusNextWaiting, C::PinToggleOnly, C::TabNext,
                                               C::TabPrevious, C::TabClose};
constexpr std::array<C, 8> kViewCommands = {C::SearchFind, C::ZoomIn, C::ZoomOut, C::ZoomReset,
                                            C::ScrollTop, C::ScrollBottom, C::ScrollPromptUp,
                                            C::ScrollPromptDown};
constexpr std::array<C, 8> kBrowserCommands = {
    C::AddressFocus, C::NavigationBack,  C::NavigationForward, C::NavigationReload,
    C::NavigationStop, C::BrowserZoomIn, C::BrowserZoomOut,    C::BrowserZoomReset};

// Container shells and container logs are shell kinds too, but do not count as local. A request
// without a target, such as one for an applet, gives false because get_if returns null for a null
// pointer.
bool runs_local_shell(const LaunchRequest& request) {
  const auto* kind = request.target ? std::get_if<session::ShellKind>(&*request.target) : nullptr;
  return kind != nullptr && !std::holds_alternative<session::ContainerShell>(*kind) &&
         !std::holds_alternative<session::ContainerLogs>(*kind);
}

}  // namespace

// Builds the list afresh on each call: launchers, session entries, view, browser, settings, then
// Exit, with the filter applied last. An index into the result therefore holds only while the
// state behind it stays the same.
std::vector<CommandEntry> FocusList::command_entries() const {
  const std::uint32_t mode = context_.window_state().desktop_mode ? 1u : 0u;
  std::vector<LauncherEntry> launchers = peers_.launches.openable(
      new_tab_entries(context_.platform().local_shells(), peers_.browser.available(),
                      peers_.launches.has_opener(Applet::Containers),
                      peers_.close_prompts.running_forward_count()));
  // These two applets are added by hand after the new-tab entries, and only if something can open
  // them.
  for (const auto& [applet, title] : {std::pair{Applet::KnownHosts, base::TextId::KnownHostsTitle},
                                       std::pair{Applet::SshKeys, base::TextId::SshKeysTitle}}) {
    if (!peers_.launches.has_opener(applet)) continue;
    LaunchRequest request;
    request.applet = applet;
    launchers.push_back(
        LauncherEntry{base::text_string(title), std::move(request), LauncherGroup::Remote});
  }
  std::vector<LauncherEntry> settings =
      peers_.launches.openable(settings_entries(mode, peers_.browser.available()));

  // The shell a plain new tab opens carries the new-tab keys.
  const LaunchRequest default_shell =
      resolve_shell_choice(context_.settings().last_shell, context_.platform().local_shells());
  // Outside desktop mode no launcher shows the new-tab keys.
  const std::optional<std::string> new_tab_keys = context_.window_state().desktop_mode
                                                      ? shortcut_label(CommandId::TabNew)
                                                      : std::nullopt;
  // std::get throws unless the target holds a ShellKind, so callers must check the request with
  // runs_local_shell first.
  const auto shell_label = [](const LaunchRequest& request) {
    return session::session_kind_label(std::get<session::ShellKind>(*request.target));
  };

  std::vector<CommandEntry> out;
  for (LauncherEntry& entry : launchers) {
    std::optional<std::string> detail;
    // Shells are compared by label, and both sides must be local before either label is asked for.
    // If the last used shell is a container, no launcher gets the keys.
    if (entry.request && runs_local_shell(*entry.request) && runs_local_shell(default_shell) &&
        shell_label(*entry.request) == shell_label(default_shell)) {
      detail = new_tab_keys;
    }
    // The request is moved out here, so the detail had to be worked out before.
    out.push_back({std::move(entry.title), std::move(detail), std::move(*entry.request),
                   CommandSection::Launchers});
  }
  const auto add_commands = [&](std::span<const CommandId> commands, CommandSection section) {
    for (const CommandId command : commands) {
      // Commands that do not apply now are left out rather than listed as disabled.
      if (!peers_.availability.command_available(command)) continue;
      out.push_back({command_title(command), shortcut_label(command), command, section});
    }
  };
  add_commands(kSessionCommands, CommandSection::Sessions);
  if (const Session* active = active_session(); active != nullptr && has_session_details(*active)) {
    out.push_back({base::text_string(base::TextId::Info), std::nullopt,
                   SessionInfoCommand{active->id}, CommandSection::Sessions});
  }
  add_commands(kViewCommands, CommandSection::View);
  add_commands(kBrowserCommands, CommandSection::Browser);
  // A settings entry without a request stands for Exit. It is held back here and added after the
  // loop, so that the App section follows all the settings wherever the entry stood.
  std::vector<CommandEntry> app;
  for (LauncherEntry& entry : settings) {
    if (entry.request) {
      out.push_back({std::move(entry.title), std::nullopt, std::move(*entry.request),
                     CommandSection::Settings});
    } else {
      app.push_back({std::move(entry.title), std::nullopt, ExitCommand{}, CommandSection::App});
    }
  }
  for (CommandEntry& entry : app) out.push_back(std::move(entry));

  // Filtering at the end covers every section alike and looks at titles only, not at the shortcut
  // details. An empty query, or no state_, keeps the whole list.
  if (state_) {
    const std::string query = base::text_field_text(state_->filter);
    if (!query.empty()) {
      std::erase_if(out, [&](const CommandEntry& entry) {
        return !base::text_match_all_words({std::string_view(entry.title)}, query);
      });
    }
  }
  return out;
}

const Session* FocusList::active_session() const {
  const WindowState& state = context_.window_state();
  // The order matters: the focused leaf is only asked for once the layout is known to hold
  // something.
  const bool empty = state.dock_layout.empty() || state.focused_leaf().sessions.empty();
  return empty ? nullptr : &state.active_session();
}

std::optional<std::string> FocusList::shortcut_label(CommandId command) const {
  return command_keys_label(peers_.shortcuts, context_.settings().menu_shortcuts, command);
}

// Two titles follow the state. With the pinned view off the pin command reads PinOnlyThis; with it
// on, a pinned session gets SendToBackground and an unpinned one Pin. Without an active session
// the titles for unpinned and unmuted are used.
std::string FocusList::command_title(CommandId command) const {
  const Session* active = active_session();
  using T = base::TextId;
  switch (command) {
    case CommandId::PinToggleTab:
      if (!peers_.pinned.on()) return base::text_string(T::PinOnlyThis);
      return std::string(
          base::text(active != nullptr && active->pinned ? T::SendToBackground : T::Pin));
    case CommandId::TabToggleMute:
      return base::text_string(active != nullptr && active->muted ? T::UnmuteNotifications
                                                                  : T::MuteNotifications);
    default:
      return base::text_string(shortcut_command(command).label);
  }
}

bool FocusList::run_command_entry(std::size_t index) {
  // The index counts in the filtered list, so the entries are rebuilt and the chosen one is moved
  // out before dismiss, while the filter is still the one the index was picked under. An index
  // past the end returns false and leaves the list open.
  std::vector<CommandEntry> entries = command_entries();
  if (index >= entries.size()) return false;
  CommandEntry entry = std::move(entries[index]);
  dismiss();
  return std::visit(
      base::Overloaded{
          [&](CommandId command) { return commands_.send(AppCommand::RunCommand{command}); },
          [&](ExitCommand) { return commands_.send(AppCommand::Quit{}); },
          [&](SessionInfoCommand info) { return peers_.sessions.show_info(info.session); },
          [&](LaunchRequest& request) {
            // Read when the entry runs, so the launch goes to the pane focused at that moment, not
            // when the list was built.
            request.dock_target = context_.window_state().focused_path;
            return commands_.send(AppCommand::Launch{std::move(request)});
          },
      },
      entry.action);
}

}  // namespace vexa::app
