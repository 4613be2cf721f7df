// Checks on what the client puts into a request, run before anything is sent: texts and paths
// without NUL (the service's programs would cut them there), and the percent-encoded pieces of a
// request target, refused where a name could step to another path of the API.
#pragma once

#include <expected>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "containers/engine_error.h"

namespace vexa::containers {

inline constexpr std::string_view kNulInString = "a string holds a NUL";
inline constexpr std::string_view kNulInPath = "a path holds a NUL";
inline constexpr std::string_view kNameNotInPath = "a name cannot stand in a request path";

// Invalid "a string holds a NUL" for a text holding a 0 byte.
[[nodiscard]] std::expected<void, EngineError> check_text(std::string_view text);
[[nodiscard]] std::expected<void, EngineError> check_texts(const std::vector<std::string>& texts);
// Invalid "a path holds a NUL" for names and folders.
[[nodiscard]] std::expected<void, EngineError> check_path_text(std::string_view text);

// One segment of a request path: a name that is neither empty, "." nor "..", without "/" or NUL,
// percent-encoded except for letters, digits and "-._~".
[[nodiscard]] std::expected<std::string, EngineError> path_segment(std::string_view name);

// An image name in a request path ("registry/repo:tag"): its "/"-separated parts each by the
// segment rule, joined by "/".
[[nodiscard]] std::expected<std::string, EngineError> image_path(std::string_view name);

// "?a=1&b=2" with every value percent-encoded; empty without parameters.
[[nodiscard]] std::string query(const std::vector<std::pair<std::string_view, std::string>>& parameters);

}  // namespace vexa::containers
