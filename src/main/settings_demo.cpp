// The program with one page applet opened over its first tab, as the launcher opens it, for
// tests that drive the settings pages in the real window. VEXA_TEST_APPLET names the applet by
// its number.
#include <cstdlib>
#include <string>

#include "app/launcher.h"
#include "host/lsan_suppressions.h"
#include "main/run_main.h"

VEXA_HOST_LSAN_SUPPRESSIONS

int main(int argc, char** argv) {
  vexa::app::LaunchRequest request;
  if (const char* applet = std::getenv("VEXA_TEST_APPLET")) {
    request.applet = static_cast<vexa::app::Applet>(std::stoi(applet));
  }
  return vexa::main::run_main(argc, argv, [request](vexa::app::StartupArguments args) {
    auto started = vexa::app::start_app(std::move(args));
    if (started) (*started)->launch(request);
    return started;
  });
}
