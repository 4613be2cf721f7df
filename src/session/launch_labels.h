// Launch choices of local and container sessions and their stable labels: the label is what the
// application stores as the last used shell and matches when it restores the choice.
#pragma once

#include <string>
#include <variant>

namespace vexa::session {

struct CmdShell {
  friend bool operator==(const CmdShell&, const CmdShell&) = default;
};
struct PowerShellShell {
  friend bool operator==(const PowerShellShell&, const PowerShellShell&) = default;
};
struct WslShell {
  std::string distribution;
  friend bool operator==(const WslShell&, const WslShell&) = default;
};
struct LoginShell {
  std::string shell;  // the program's path
  friend bool operator==(const LoginShell&, const LoginShell&) = default;
};
struct ContainerShell {
  std::string title;
  std::string id;
  std::string shell;
  friend bool operator==(const ContainerShell&, const ContainerShell&) = default;
};
struct ContainerLogs {
  std::string title;
  std::string id;
  friend bool operator==(const ContainerLogs&, const ContainerLogs&) = default;
};

using ShellKind =
    std::variant<CmdShell, PowerShellShell, WslShell, LoginShell, ContainerShell, ContainerLogs>;

// "cmd", "powershell", "wsl:<distribution>", "shell", "container-shell:<id>",
// "container-logs:<id>".
[[nodiscard]] std::string session_kind_label(const ShellKind& kind);

// "cmd.exe", "PowerShell", the distribution, the login shell's file name, or the container title.
[[nodiscard]] std::string session_kind_title(const ShellKind& kind);

}  // namespace vexa::session
