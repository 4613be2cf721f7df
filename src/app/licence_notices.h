// What this build is made of: the program's version and the components by other makers it links,
// with the versions the build found and their licences (generated when the build is set up).
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

namespace vexa::app {

struct LicenceNotice {
  std::string_view name;
  std::string_view version;  // empty when the build could not tell
  std::string_view licence;  // an SPDX licence expression
};

[[nodiscard]] std::string_view app_version();
[[nodiscard]] std::span<const LicenceNotice> licence_notices();
// The libraries those components link in turn.
[[nodiscard]] std::size_t further_dependency_count();

}  // namespace vexa::app
