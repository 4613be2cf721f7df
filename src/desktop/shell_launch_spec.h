// What the start of a local shell is given (ShellLaunchSpec), built from the tab's ShellKind
// (session/launch_labels.h), and the variables every shell adds.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace vexa::desktop {

using EnvPair = std::pair<std::string, std::string>;

struct ShellLaunchSpec {
  std::vector<std::string> args;  // after the program
  std::vector<EnvPair> env;       // added to the child's environment; these win
  // Written to the shell's input when it has shown nothing visible 750 ms after the start.
  std::string startup_input;
  std::vector<std::string> programs;  // candidates, tried in order
  bool inherit_directory = false;     // else the shell starts in the environment's HOME
  // argv[0] is "-" and the program's name: the convention by which shells read their login
  // profile.
  bool login_shell = false;
  bool kitty_watch = false;
  std::string display_name;  // {program} when no candidate is found
};

// The variables every local and container shell adds: COLORTERM=truecolor, then
// TERM_PROGRAM=vexa and TERM_PROGRAM_VERSION, the version the build was made as.
[[nodiscard]] std::vector<EnvPair> shell_environment();

}  // namespace vexa::desktop
