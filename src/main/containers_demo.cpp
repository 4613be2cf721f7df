// The program with a Containers tab opened at start, for tests that drive the Containers page in
// the real window (users open it from the launcher).
#include "app/launcher.h"
#include "host/lsan_suppressions.h"
#include "main/run_main.h"

VEXA_HOST_LSAN_SUPPRESSIONS

int main(int argc, char** argv) {
  return vexa::main::run_main(argc, argv, [](vexa::app::StartupArguments args) {
    auto started = vexa::app::start_app(std::move(args));
    if (started) {
      vexa::app::LaunchRequest request;
      request.applet = vexa::app::Applet::Containers;
      (*started)->launch(request);
    }
    return started;
  });
}
