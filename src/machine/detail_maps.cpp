/*
 * Joins two text maps by key; combined_detail_map builds on merge_detail_maps, which empties the
 * secondary map of shared keys.
 */
#include "machine/detail_maps.h"

namespace vexa::machine {

std::vector<std::pair<std::string, std::string>> merge_detail_maps(TextMap primary,
                                                                   TextMap& secondary) {
  std::vector<std::pair<std::string, std::string>> out;
  out.reserve(primary.size());
  for (auto& [key, value] : primary) {
    // extract removes the entry as it finds it, and an empty handle tests false.
    if (auto matched = secondary.extract(key)) {
      value += " \u00B7 ";
      value += matched.mapped();
    }
    // A map's key is const and must be copied; the value can be moved.
    out.emplace_back(key, std::move(value));
  }
  return out;
}

std::vector<std::pair<std::string, std::string>> combined_detail_map(TextMap primary,
                                                                     TextMap secondary) {
  TextMap combined;
  for (auto& [key, value] : merge_detail_maps(std::move(primary), secondary)) {
    combined.emplace(std::move(key), std::move(value));
  }
  // Only unmatched keys remain in secondary, so none collide and the sorted map restores key
  // order.
  combined.merge(secondary);
  return {std::make_move_iterator(combined.begin()), std::make_move_iterator(combined.end())};
}

}  // namespace vexa::machine
