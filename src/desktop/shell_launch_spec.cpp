// The variables shells add to their environment.
#include "desktop/shell_launch_spec.h"

#include "base/product_name.h"

namespace vexa::desktop {

std::vector<EnvPair> shell_environment() {
  return {{"COLORTERM", "truecolor"},
          {"TERM_PROGRAM", std::string(base::kProductName)},
          {"TERM_PROGRAM_VERSION", VEXA_VERSION}};
}

}  // namespace vexa::desktop
