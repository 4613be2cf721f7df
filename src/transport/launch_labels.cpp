// Labels and titles of launch choices.
#include "transport/launch_labels.h"

#include "base/overloaded.h"
#include "ssh_client/ssh_target.h"

namespace vexa::transport {

using base::Overloaded;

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
                          const std::size_t slash = login.shell.rfind('/');
                          return slash == std::string::npos ? login.shell
                                                            : login.shell.substr(slash + 1);
                        },
                        [](const ContainerShell& shell) { return shell.title; },
                        [](const ContainerLogs& logs) { return logs.title; },
                    },
                    kind);
}

std::string server_entry_address(std::string_view user, std::string_view host,
                                 std::uint16_t port) {
  return ssh_client::ssh_endpoint_label(user, host, port);
}

}  // namespace vexa::transport
