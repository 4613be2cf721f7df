// A file URL for a local path, as the desktop's opener takes it.
#pragma once

#include <filesystem>
#include <string>

namespace vexa::app {

// "file://" and the path, its bytes outside the unreserved set and "/" percent-encoded.
[[nodiscard]] std::string file_url(const std::filesystem::path& path);

}  // namespace vexa::app
