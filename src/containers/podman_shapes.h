// Podman's answers in the shapes the record readers take. Its details answer differs from the
// record's: published ports sit under NetworkSettings, a mount's writability is "RW", the
// image's name is under Config (the top-level "Image" is its id), the IPv6 address of a network
// is "GlobalIPv6Address", and a time that never happened is "0001-01-01T00:00:00Z". The tree is
// rewritten in place; values of unexpected kinds are left for the reader to refuse.
#pragma once

#include "containers/json_read.h"

namespace vexa::containers {

inline constexpr std::string_view kNeverTime = "0001-01-01T00:00:00Z";

void adapt_podman_inspect(json::Value& tree);

}  // namespace vexa::containers
