// The program with the test page pushed over its first tab, for tests that drive pages in the
// real window. VEXA_TEST_PAGE_LOG names the file the page writes its events to, and
// VEXA_TEST_PAGE_ROWS its number of rows.
#include <cstdlib>
#include <memory>
#include <string>

#include "app/testing/test_page.h"
#include "host/lsan_suppressions.h"
#include "main/run_main.h"

VEXA_HOST_LSAN_SUPPRESSIONS

int main(int argc, char** argv) {
  vexa::app::testing::TestPageOptions options;
  if (const char* log = std::getenv("VEXA_TEST_PAGE_LOG")) options.log_path = log;
  if (const char* rows = std::getenv("VEXA_TEST_PAGE_ROWS")) options.rows = std::stoul(rows);
  return vexa::main::run_main(argc, argv, [options](vexa::app::StartupArguments args) {
    auto started = vexa::app::start_app(std::move(args));
    if (started) (*started)->push_page(std::make_unique<vexa::app::testing::TestPage>(options));
    return started;
  });
}
