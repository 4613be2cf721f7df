// A stand-in for a test that dies: starts an Sshd, prints "SSHD_PID PORT FOLDER" and waits to be
// killed.
#include <unistd.h>

#include <cstdio>

#include "ssh_client/testing/sshd.h"

int main() {
  const vexa::test_support::Sshd sshd;
  if (!sshd.running()) return 1;
  std::printf("%d %u %s\n", static_cast<int>(sshd.pid()), static_cast<unsigned>(sshd.port()), sshd.dir().c_str());
  std::fflush(stdout);
  for (;;) ::pause();
}
