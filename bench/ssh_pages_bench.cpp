// SSH pages benchmark: the known hosts page over a known_hosts file of 10,000 entries, read and
// made into rows (what each reload and redraw of the page costs). Needs ssh-keygen for the key.
// Prints "name value" lines.
//   ssh_pages_bench [--quick]
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/ssh/known_hosts_page.h"
#include "base/testing/temp_dir.h"
#include "ssh_client/testing/sshd.h"
#include "transport/ssh_services.h"

int main(int argc, char** argv) {
  using namespace vexa;
  using Clock = std::chrono::steady_clock;
  const bool quick = argc > 1 && std::strcmp(argv[1], "--quick") == 0;
  test_support::TempDir home;
  const std::string key = test_support::public_line(test_support::make_key(home.path(), "key"));
  std::string entries;
  for (int i = 0; i < 10'000; ++i) entries += "host" + std::to_string(i) + ".example.com " + key + "\n";
  home.write(".ssh/known_hosts", entries);
  auto services = transport::SshServices::create_with_home(home.path(), "me", nullptr);
  const int repeats = quick ? 3 : 20;
  std::size_t rows = 0;
  const auto start = Clock::now();
  for (int i = 0; i < repeats; ++i) {
    app::KnownHostsPage page(services);
    rows += page.list_items().size();
  }
  const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count() / repeats;
  if (rows != 10'000u * repeats) std::printf("# listed %zu rows\n", rows);
  std::printf("known_hosts_page.reload_10k.ms %.2f\n", ms);
  return 0;
}
