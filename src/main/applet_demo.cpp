// The program with one launcher applet opened over its first tab, for tests that drive the pages
// that applets open in the real window. VEXA_TEST_APPLET names the applet by its number.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/model/launcher.h"
#include "host/lsan_suppressions.h"
#include "main/run_main.h"

VEXA_HOST_LSAN_SUPPRESSIONS

int main(int argc, char** argv) {
  const char* applet = std::getenv("VEXA_TEST_APPLET");
  const auto kind = static_cast<vexa::app::Applet>(applet != nullptr ? std::stoul(applet) : 0);
  return vexa::main::run_main(argc, argv, [kind](vexa::app::StartupArguments args) {
    auto started = vexa::app::start_app(std::move(args));
    if (started) {
      vexa::app::LaunchRequest request;
      request.applet = kind;
      (void)(*started)->launch(std::move(request));
    }
    return started;
  });
}
