// Two text maps of a container's details shown as one list: the keys both hold get both values.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace vexa::machine {

using TextMap = std::map<std::string, std::string>;

// The primary map's entries in key order, each value followed by " · " and the secondary map's
// value for the same key when it has one; matched keys are removed from the secondary map, so
// it is left with the keys only it held.
[[nodiscard]] std::vector<std::pair<std::string, std::string>> merge_detail_maps(
    TextMap primary, TextMap& secondary);

// Every key of either map in key order, as merge_detail_maps combines them.
[[nodiscard]] std::vector<std::pair<std::string, std::string>> combined_detail_map(
    TextMap primary, TextMap secondary);

}  // namespace vexa::machine
