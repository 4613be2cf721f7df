// Launch-choice labels and titles.
#include "session/launch_labels.h"

#include <gtest/gtest.h>

namespace vexa::session {
namespace {

// Runs all six alternatives of ShellKind through both functions and compares the results with a
// table. LoginShell has two rows, with and without a slash, because its title takes a different
// branch for each while its label stays "shell".
TEST(LaunchLabels, LabelsAndTitles) {
  const struct {
    ShellKind kind;
    std::string label;
    std::string title;
  } cases[] = {
      {CmdShell{}, "cmd", "cmd.exe"},
      {PowerShellShell{}, "powershell", "PowerShell"},
      {WslShell{"Debian"}, "wsl:Debian", "Debian"},
      {LoginShell{"/bin/bash"}, "shell", "bash"},
      {LoginShell{"dash"}, "shell", "dash"},
      {ContainerShell{"web", "abc123", "/bin/sh"}, "container-shell:abc123", "web"},
      {ContainerLogs{"db logs", "f00"}, "container-logs:f00", "db logs"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(session_kind_label(c.kind), c.label);
    EXPECT_EQ(session_kind_title(c.kind), c.title);
  }
}

}  // namespace
}  // namespace vexa::session
