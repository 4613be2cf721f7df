// The launcher's requests and their resolution: what can be launched (the applet table), the
// request to open one, which dock it opens in, what a new session shows (ResolvedLaunch), and
// the request a plain new tab opens (the last shell used, else the first offered).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "app/model/dock_path.h"
#include "app/model/launch_target.h"
#include "session/launch_labels.h"
#include "ssh_client/ssh_target.h"

namespace vexa::app {

enum class Applet : std::uint8_t {
  Home = 0,
  Servers = 1,
  KnownHosts = 2,
  SshKeys = 3,
  Forwards = 4,
  RemoteFiles = 5,
  SftpServers = 6,
  Transfers = 7,
  About = 8,
  Theme = 9,
  Shortcuts = 10,
  TerminalSettings = 11,
  BrowserSettings = 12,
  Browser = 13,
  Terminal = 14,
  Containers = 15,
};

struct AppletInfo {
  std::string_view id;     // the page identifier
  std::string_view title;  // the UI text
  Applet kind = Applet::Home;
};

// Bit 0 of the mode flags set is desktop mode. Fatal for Servers and Transfers, which open
// pages that carry neither an id nor a title.
[[nodiscard]] AppletInfo applet_info(std::uint32_t mode_flags, Applet applet);

// Where a request opens: the focused dock, nowhere, or the dock at a path.
struct FocusedDock {
  friend bool operator==(const FocusedDock&, const FocusedDock&) = default;
};
struct NoDock {
  friend bool operator==(const NoDock&, const NoDock&) = default;
};
using DockTarget = std::variant<FocusedDock, NoDock, DockPath>;

struct LaunchRequest {
  std::optional<std::string> title;
  DockTarget dock_target = FocusedDock{};
  std::optional<LaunchTarget> target;  // present exactly for terminal launches
  Applet applet = Applet::Home;
  std::optional<std::string> address;  // what a browser tab loads first
};

// What a new session shows.
struct PageContent {
  Applet applet = Applet::Home;  // Home, RemoteFiles or Containers
};
struct BrowserContent {};
using SessionContent = std::variant<session::ShellKind, SshLaunch, PageContent, BrowserContent>;

struct ResolvedLaunch {
  std::string title;
  std::optional<std::string> label;  // a terminal launch's own title (a saved server's name)
  SessionContent content;
  bool is_ssh = false;  // closing asks to disconnect
};

// Fatal for applets that open pages ("a page is never resolved to an applet") and for a
// terminal request without a target ("a terminal is launched with what it runs"). An SSH launch
// without its own title is titled with the server's endpoint label.
[[nodiscard]] ResolvedLaunch resolve_launch(std::uint32_t mode_flags, const LaunchRequest& request);

// The shell whose label equals the last shell used, else the first shell, as a terminal
// request; the Home request when no shell is offered.
[[nodiscard]] LaunchRequest resolve_shell_choice(const std::optional<std::string>& last_shell,
                                                 std::span<const session::ShellKind> shells);

// The launcher's entry groups: local shells and containers, distributions, the remote tools,
// the browser, the settings pages, and the entry that quits.
enum class LauncherGroup : std::uint8_t {
  Local = 0,
  Distribution = 1,
  Remote = 2,
  Browser = 3,
  Settings = 4,
  Exit = 5,
};

struct LauncherEntry {
  std::string title;
  std::optional<LaunchRequest> request;  // none only for the entry that quits
  LauncherGroup group = LauncherGroup::Local;
};

// The new-tab menu: each shell, the containers (when offered), the remote tools (the forwards
// entry counting the running ones), the browser (when there is one).
[[nodiscard]] std::vector<LauncherEntry> new_tab_entries(std::span<const session::ShellKind> shells,
                                                         bool browser, bool containers,
                                                         std::uint64_t running_forwards);
// The settings list: the settings pages and About, then (on the desktop) the entry that quits.
[[nodiscard]] std::vector<LauncherEntry> settings_entries(std::uint32_t mode_flags, bool browser);

}  // namespace vexa::app
