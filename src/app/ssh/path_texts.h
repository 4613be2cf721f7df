// How a local path reads: the whole path and its last name as UTF-8, every byte that is not
// valid UTF-8 shown as U+FFFD.
#pragma once

#include <filesystem>
#include <string>

namespace vexa::app {

struct PathTexts {
  std::string path;
  // The last normal component; the whole path for a root or a path ending in "..".
  std::string name;
};

[[nodiscard]] PathTexts path_and_name_text(const std::filesystem::path& path);

}  // namespace vexa::app
