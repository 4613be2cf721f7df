/*
 * Hands commands to the shell through system and popen, blocking until they end.
 */
#include "base/testing/commands.h"

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>

namespace vexa::test_support {

int run(const std::string& command) {
  const int status = std::system(command.c_str());
  // "exit 3" gives 3; a failed system call returns -1, which WIFEXITED rejects.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string run_command(const std::string& command) {
  std::string out;
  FILE* pipe = ::popen(command.c_str(), "r");
  // A failed start looks like a command that printed nothing.
  if (pipe == nullptr) return out;
  char buffer[4096];
  std::size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, got);
  ::pclose(pipe);
  return out;
}

}  // namespace vexa::test_support
