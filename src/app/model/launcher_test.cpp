/*
 * Checks the launcher model through its public functions: applet lookup, launch resolution, the
 * shell picked for a plain new tab, and the order of the menu and settings entries. Requests come
 * from a small helper and go straight into the functions, with no user interface involved. Fatal
 * paths are death tests, which run the call in a child process and match its error output against
 * the message. The expected titles are the English texts.
 */
#include "app/model/launcher.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace vexa::app {
namespace {

using session::LoginShell;
using session::PowerShellShell;
using session::ShellKind;
using session::WslShell;
using session::session_kind_title;

// Fills only the fields these tests vary; the dock target stays on the focused dock and the
// address stays empty.
LaunchRequest request(Applet applet, std::optional<std::string> title = std::nullopt,
                      std::optional<LaunchTarget> target = std::nullopt) {
  LaunchRequest r;
  r.applet = applet;
  r.title = std::move(title);
  r.target = std::move(target);
  return r;
}

TEST(Launcher, AppletInfoNamesTheApplet) {
  // 0x000101 sets another bit besides bit 0, which shows that the title depends on bit 0 alone.
  // With the bit clear, the same applet is titled "Servers".
  EXPECT_EQ(applet_info(0x000101, Applet::Home).id, "home");
  EXPECT_EQ(applet_info(0x000101, Applet::Home).title, "Home");
  EXPECT_EQ(applet_info(0x000000, Applet::Home).title, "Servers");
  EXPECT_EQ(applet_info(1, Applet::Browser).id, "browser");
  EXPECT_EQ(applet_info(1, Applet::Browser).title, "Browser");
  EXPECT_EQ(applet_info(1, Applet::RemoteFiles).title, "SFTP");
  EXPECT_EQ(applet_info(1, Applet::SftpServers).title, "Files");
  EXPECT_EQ(applet_info(1, Applet::About).title, "About");
  // The cast to void discards a [[nodiscard]] result that is never produced.
  EXPECT_DEATH((void)applet_info(1, Applet::Transfers), "a page is never resolved to an applet");
}

TEST(Launcher, ResolvesTerminalsPagesAndTheBrowser) {
  LaunchRequest shell = request(Applet::Terminal, std::nullopt, ShellKind{LoginShell{"/bin/bash"}});
  ResolvedLaunch resolved = resolve_launch(1, shell);
  EXPECT_EQ(resolved.title, "bash");
  EXPECT_EQ(resolved.label, std::nullopt);
  // The content and the target are different variants, so the shell is taken out and wrapped in a
  // LaunchTarget before the comparison.
  EXPECT_EQ(LaunchTarget{std::get<ShellKind>(resolved.content)}, shell.target);
  EXPECT_FALSE(resolved.is_ssh);

  // The same request, now with a title, has to fill both the title and the label; before, the
  // label was empty.
  shell.title = "build";
  resolved = resolve_launch(1, shell);
  EXPECT_EQ(resolved.title, "build");
  EXPECT_EQ(resolved.label, "build");

  resolved = resolve_launch(1, request(Applet::RemoteFiles, "prod"));
  EXPECT_EQ(resolved.title, "prod \u00b7 SFTP");
  EXPECT_EQ(std::get<PageContent>(resolved.content).applet, Applet::RemoteFiles);
  EXPECT_EQ(resolve_launch(1, request(Applet::Home)).title, "Home");
  EXPECT_TRUE(
      std::holds_alternative<BrowserContent>(resolve_launch(1, request(Applet::Browser)).content));

  EXPECT_DEATH((void)resolve_launch(1, request(Applet::Terminal)),
               "a terminal is launched with what it runs");
  // Theme has a table row, so this one dies in resolve_launch's default case, not in applet_info
  // as Transfers does.
  EXPECT_DEATH((void)resolve_launch(1, request(Applet::Theme)),
               "a page is never resolved to an applet");
}

// An SSH launch is titled with its endpoint (no "@" for a blank user) unless it has a title of
// its own, and always marked as SSH.
TEST(Launcher, ResolvesSshLaunches) {
  // Kept as a pointer to non-const so the test can edit the plan after the request has been made;
  // the request sees the edits because it holds the same object.
  auto target = std::make_shared<ssh_client::SshTarget>();
  target->host = "h";
  target->user = "  ";
  target->port = 22;
  LaunchRequest ssh = request(Applet::Terminal, std::nullopt, SshLaunch(target));
  ResolvedLaunch resolved = resolve_launch(1, ssh);
  EXPECT_EQ(resolved.title, "h:22");
  EXPECT_EQ(resolved.label, std::nullopt);
  EXPECT_TRUE(resolved.is_ssh);
  // Comparing the pointers proves identity; a copied plan with equal fields would fail.
  EXPECT_EQ(std::get<SshLaunch>(resolved.content), target) << "the plan is shared, not copied";

  // The request is not rebuilt: the new user shows up in the title because the label is computed
  // from the shared plan on each call.
  target->user = "deploy";
  EXPECT_EQ(resolve_launch(1, ssh).title, "deploy@h:22");
  ssh.title = "prod";
  resolved = resolve_launch(1, ssh);
  EXPECT_EQ(resolved.title, "prod");
  EXPECT_EQ(resolved.label, "prod");
  EXPECT_TRUE(resolved.is_ssh);

  // Here the target is present but its pointer is null, a different check from the missing target
  // in the test above.
  EXPECT_DEATH((void)resolve_launch(1, request(Applet::Terminal, std::nullopt, SshLaunch())),
               "a terminal is launched with what it runs");
}

TEST(Launcher, ShellChoiceFollowsTheLastShellByLabel) {
  const ShellKind shells[] = {LoginShell{"/bin/bash"}, PowerShellShell{}};
  EXPECT_EQ(resolve_shell_choice("powershell", shells).target, LaunchTarget{shells[1]});
  // "cmd" matches no offered label, so the first shell is chosen, just as when no last shell is
  // known.
  EXPECT_EQ(resolve_shell_choice("cmd", shells).target, LaunchTarget{shells[0]});
  EXPECT_EQ(resolve_shell_choice(std::nullopt, shells).target, LaunchTarget{shells[0]});
  EXPECT_EQ(resolve_shell_choice("shell", shells).applet, Applet::Terminal);
  // With no shells the last shell's label does not matter, and the result is the default request.
  const LaunchRequest none = resolve_shell_choice("shell", {});
  EXPECT_EQ(none.applet, Applet::Home);
  EXPECT_EQ(none.target, std::nullopt);
}


TEST(Launcher, EntryListsInTheirOrder) {
  const ShellKind shells[] = {LoginShell{"/bin/bash"}, WslShell{"Ubuntu"}};
  // Reduces entries to title and group, which can be compared and printed as pairs.
  const auto titles = [](const std::vector<LauncherEntry>& entries) {
    std::vector<std::pair<std::string, LauncherGroup>> out;
    for (const LauncherEntry& e : entries) out.emplace_back(e.title, e.group);
    return out;
  };
  using G = LauncherGroup;
  // Browser on, containers off and two forwards running, so the counted title appears and
  // Containers does not.
  const std::vector<LauncherEntry> menu = new_tab_entries(shells, true, false, 2);
  EXPECT_EQ(titles(menu), (std::vector<std::pair<std::string, G>>{
                              {session_kind_title(shells[0]), G::Local},
                              {"Ubuntu", G::Distribution},
                              {"Servers", G::Remote},
                              {"Files", G::Remote},
                              {"Transfers", G::Remote},
                              {"Port Forwarding \u00b7 2 on", G::Remote},
                              {"Browser", G::Browser}}));
  EXPECT_EQ(menu[0].request->target, LaunchTarget{shells[0]});
  // Index 5 follows the two shells, Servers, Files and Transfers.
  EXPECT_EQ(menu[5].request->applet, Applet::Forwards);
  const std::vector<LauncherEntry> plain = new_tab_entries(shells, false, true, 0);
  // Containers comes right after the two shells, ahead of the remote tools.
  EXPECT_EQ(plain[2].title, "Containers");
  EXPECT_EQ(plain.back().title, "Port Forwarding");

  // Without a browser its settings page is skipped, which leaves four pages plus Quit.
  EXPECT_EQ(titles(settings_entries(1, false)),
            (std::vector<std::pair<std::string, G>>{{"Theme", G::Settings},
                                                    {"Terminal", G::Settings},
                                                    {"Shortcuts", G::Settings},
                                                    {"About", G::Settings},
                                                    {"Quit", G::Exit}}));
  EXPECT_FALSE(settings_entries(1, true).back().request.has_value());
  // Bit 0 is clear, so the five settings pages, browser settings included, make up the whole list.
  EXPECT_EQ(settings_entries(0, true).size(), 5u) << "no quitting entry on the phone";
}

}  // namespace
}  // namespace vexa::app
