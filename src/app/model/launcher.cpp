// The applet table and launch resolution.
#include "app/model/launcher.h"

#include "base/fatal.h"
#include "base/text.h"

namespace vexa::app {

namespace {

// A row written as {} has an empty id, and applet_info takes that as the mark of a page with no
// applet. Rows sit at their Applet value, so RemoteFiles, 5, finds "remote-files"; a new applet
// needs its row at the matching position.
struct AppletRow {
  std::string_view id;
  base::TextId title;
};

// By kind; Servers and Transfers have neither.
constexpr AppletRow kApplets[] = {
    {"home", base::TextId::HomeTitle},
    {},
    {"ssh-known-hosts", base::TextId::KnownHostsTitle},
    {"ssh-keys", base::TextId::SshKeysTitle},
    {"ssh-forwards", base::TextId::PortForwardingTitle},
    {"remote-files", base::TextId::SftpTitle},
    {"sftp-servers", base::TextId::FilesTitle},
    {},
    {"about", base::TextId::AboutTitle},
    {"theme", base::TextId::ThemeTitle},
    {"shortcuts", base::TextId::ShortcutsTitle},
    {"terminal-settings", base::TextId::TerminalTitle},
    {"browser-settings", base::TextId::BrowserTitle},
    {"browser", base::TextId::BrowserTitle},
    {"terminal", base::TextId::TerminalTitle},
    {"containers", base::TextId::ContainersTitle},
};

// Shared by applet_info and resolve_launch, so both stop with the same message. As it never
// returns, neither caller needs a fallback value after it.
[[noreturn]] void page_never_resolved() {
  base::fatal("internal error: entered unreachable code: a page is never resolved to an applet");
}

}  // namespace

// The applet's value is used directly as the row index, so it has to be one of the enumerators, 0
// to 15.
AppletInfo applet_info(std::uint32_t mode_flags, Applet applet) {
  const AppletRow& row = kApplets[static_cast<std::size_t>(applet)];
  if (row.id.empty()) page_never_resolved();
  const bool desktop = (mode_flags & 1U) != 0;
  // Only the title depends on the mode: outside desktop mode Home is called Servers, but its id
  // remains "home".
  const base::TextId title =
      applet == Applet::Home && !desktop ? base::TextId::ServersTitle : row.title;
  return {row.id, base::text(title), applet};
}

ResolvedLaunch resolve_launch(std::uint32_t mode_flags, const LaunchRequest& request) {
  // Looked up before the switch, so Servers and Transfers are already fatal here. Pages that do
  // have a row, such as Theme, get past this and stop in the default case.
  const AppletInfo info = applet_info(mode_flags, request.applet);
  ResolvedLaunch resolved;
  switch (request.applet) {
    case Applet::RemoteFiles:
      resolved.title = request.title ? *request.title + " \u00b7 " + std::string(info.title)
                                     : std::string(info.title);
      resolved.content = PageContent{request.applet};
      break;
    // These pages ignore a title set in the request and use the applet's own.
    case Applet::Home:
    case Applet::Containers:
      resolved.title = std::string(info.title);
      resolved.content = PageContent{request.applet};
      break;
    case Applet::Browser:
      resolved.title = std::string(info.title);
      resolved.content = BrowserContent{};
      break;
    case Applet::Terminal:
      if (!request.target) base::fatal("a terminal is launched with what it runs");
      if (const auto* ssh = std::get_if<SshLaunch>(&*request.target)) {
        // An SSH target can be present and still hold a null pointer. It has to be caught here,
        // because the plan is dereferenced below for its endpoint label.
        if (!*ssh) base::fatal("a terminal is launched with what it runs");
        // Copies the pointer, not the plan, so the session shares the request's SshTarget.
        resolved.content = *ssh;
        resolved.is_ssh = true;
      } else {
        resolved.content = std::get<session::ShellKind>(*request.target);
      }
      // The label is set only from the request's own title, so an empty label tells the caller
      // that the title was derived from the endpoint or the shell.
      if (request.title) {
        resolved.title = *request.title;
        resolved.label = *request.title;
      } else if (resolved.is_ssh) {
        resolved.title = ssh_client::ssh_endpoint_label(*std::get<SshLaunch>(resolved.content));
      } else {
        resolved.title = session::session_kind_title(std::get<session::ShellKind>(resolved.content));
      }
      break;
    default:
      page_never_resolved();
  }
  return resolved;
}

LaunchRequest resolve_shell_choice(const std::optional<std::string>& last_shell,
                                   std::span<const session::ShellKind> shells) {
  LaunchRequest request;
  // The untouched default request is the Home request with no target.
  if (shells.empty()) return request;
  // The first shell is the fallback, kept when there is no last shell or it is no longer offered.
  // If two shells share a label, the earlier one wins.
  const session::ShellKind* picked = &shells.front();
  if (last_shell) {
    for (const session::ShellKind& shell : shells) {
      if (session::session_kind_label(shell) == *last_shell) {
        picked = &shell;
        break;
      }
    }
  }
  request.target = *picked;
  request.applet = Applet::Terminal;
  return request;
}

std::vector<LauncherEntry> new_tab_entries(std::span<const session::ShellKind> shells, bool browser,
                                           bool containers, std::uint64_t running_forwards) {
  std::vector<LauncherEntry> entries;
  for (const session::ShellKind& shell : shells) {
    LaunchRequest request;
    request.target = shell;
    request.applet = Applet::Terminal;
    // WSL shells are grouped as distributions but keep their place in the order of the given span.
    const bool distribution = std::holds_alternative<session::WslShell>(shell);
    entries.push_back({session::session_kind_title(shell), std::move(request),
                       distribution ? LauncherGroup::Distribution : LauncherGroup::Local});
  }
  const auto entry = [&](std::string title, Applet applet, LauncherGroup group) {
    LaunchRequest request;
    request.applet = applet;
    entries.push_back({std::move(title), std::move(request), group});
  };
  if (containers)
    entry(base::text_string(base::TextId::ContainersTitle), Applet::Containers,
          LauncherGroup::Local);
  // Servers and Transfers have no row in the applet table, so their titles come straight from the
  // menu texts; asking applet_info for them would be fatal.
  entry(base::text_string(base::TextId::MenuServers), Applet::Servers, LauncherGroup::Remote);
  entry(base::text_string(base::TextId::MenuFiles), Applet::SftpServers, LauncherGroup::Remote);
  entry(base::text_string(base::TextId::Transfers), Applet::Transfers, LauncherGroup::Remote);
  entry(running_forwards == 0 ? base::text_string(base::TextId::PortForwardingTitle)
                              : base::text_format(base::TextId::PortForwardingCountOn,
                                                  {{"count", std::to_string(running_forwards)}}),
        Applet::Forwards, LauncherGroup::Remote);
  if (browser)
    entry(base::text_string(base::TextId::BrowserTitle), Applet::Browser, LauncherGroup::Browser);
  return entries;
}

std::vector<LauncherEntry> settings_entries(std::uint32_t mode_flags, bool browser) {
  std::vector<LauncherEntry> entries;
  for (const Applet applet : {Applet::Theme, Applet::TerminalSettings, Applet::BrowserSettings,
                              Applet::Shortcuts, Applet::About}) {
    if (applet == Applet::BrowserSettings && !browser) continue;
    LaunchRequest request;
    request.applet = applet;
    // The listed applets all have a table row, so applet_info cannot be fatal here. The title is
    // copied because the entry owns its string.
    entries.push_back({std::string(applet_info(mode_flags, applet).title), std::move(request),
                       LauncherGroup::Settings});
  }
  if ((mode_flags & 1U) != 0) {
    // The empty request is what marks quitting, so it must be checked before it is dereferenced.
    entries.push_back({base::text_string(base::TextId::Quit), std::nullopt, LauncherGroup::Exit});
  }
  return entries;
}

}  // namespace vexa::app
