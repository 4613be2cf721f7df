// What this build is made of: the program's version and the components by other makers it links,
// with the versions the build found and their licences (generated when the build is set up).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace vexa::app {

struct LicenceNotice {
  std::string_view name;
  std::string_view version;  // empty when the build could not tell
  std::string_view licence;  // an SPDX licence expression
};

// The version text and the release date packed with the year in the low 16 bits, the month
// (1 to 12) in the next byte and the day in the top byte.
struct AppVersion {
  std::string_view version;
  std::uint32_t release_date = 0;
};
[[nodiscard]] AppVersion app_version();
[[nodiscard]] std::span<const LicenceNotice> licence_notices();
// The libraries those components link in turn.
[[nodiscard]] std::size_t further_dependency_count();
// Where the build puts the installed licence texts of the linked packages, relative to the
// program's folder (in the program's data folder).
[[nodiscard]] std::string_view licence_texts_from_program();

}  // namespace vexa::app
