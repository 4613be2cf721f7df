// Labels and titles of launch choices.
#include "session/launch_labels.h"

#include "base/overloaded.h"

namespace vexa::session {

using base::Overloaded;

// Maps a launch choice to two strings, an identifying label and a display title, by visiting the
// variant with one lambda per alternative. Neither visit has a catch-all, so an alternative added
// to ShellKind needs a lambda in both. Container labels are built from the id and never the title,
// and a login shell's label leaves out its path.
std::string session_kind_label(const ShellKind& kind) {
  return std::visit(
      Overloaded{
          [](const CmdShell&) { return std::string("cmd"); },
          [](const PowerShellShell&) { return std::string("powershell"); },
          [](const WslShell& wsl) { return "wsl:" + wsl.distribution; },
          [](const LoginShell&) { return std::string("shell"); },
          [](const ContainerShell& shell) { return "container-shell:" + shell.id; },
          [](const ContainerLogs& logs) { return "container-logs:" + logs.id; },
      },
      kind);
}

std::string session_kind_title(const ShellKind& kind) {
  return std::visit(Overloaded{
                        [](const CmdShell&) { return std::string("cmd.exe"); },
                        [](const PowerShellShell&) { return std::string("PowerShell"); },
                        [](const WslShell& wsl) { return wsl.distribution; },
                        [](const LoginShell& login) {
                          // Keeps what follows the last slash: "/bin/bash" gives "bash", and a
                          // bare "dash" comes back whole.
                          const std::size_t slash = login.shell.rfind('/');
                          return slash == std::string::npos ? login.shell
                                                            : login.shell.substr(slash + 1);
                        },
                        [](const ContainerShell& shell) { return shell.title; },
                        [](const ContainerLogs& logs) { return logs.title; },
                    },
                    kind);
}

}  // namespace vexa::session
