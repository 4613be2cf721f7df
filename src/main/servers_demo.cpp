// The program with the servers page opened over its first tab, as the launcher's servers entry
// opens it, for tests that drive the SSH pages in the real window.
#include <memory>

#include "app/launcher.h"
#include "app/start_app.h"
#include "host/lsan_suppressions.h"
#include "main/run_main.h"

VEXA_HOST_LSAN_SUPPRESSIONS

int main(int argc, char** argv) {
  return vexa::main::run_main(argc, argv, [](vexa::app::StartupArguments args) {
    auto started = vexa::app::start_app(std::move(args));
    if (started) {
      vexa::app::LaunchRequest servers;
      servers.applet = vexa::app::Applet::Servers;
      (*started)->launch(servers);
    }
    return started;
  });
}
