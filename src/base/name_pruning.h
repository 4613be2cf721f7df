// Pruning a name-keyed map kept beside a list that was refreshed from elsewhere: entries whose
// key names no listed item go, the others stay in their order. Keys compare byte for byte.
#pragma once

#include <algorithm>
#include <iterator>
#include <map>

namespace vexa::base {

// name_of gives a listed item's name; an empty list empties the map.
template <class Key, class Value, class List, class NameOf>
void retain_listed_entries(std::map<Key, Value>& entries, const List& listed, NameOf name_of) {
  std::erase_if(entries, [&](const auto& entry) {
    return std::none_of(std::begin(listed), std::end(listed),
                        [&](const auto& item) { return name_of(item) == entry.first; });
  });
}

// Entries whose key is one of the names go; an empty list removes nothing.
template <class Key, class Value, class Names>
void remove_named_entries(std::map<Key, Value>& entries, const Names& names) {
  std::erase_if(entries, [&](const auto& entry) {
    return std::find(std::begin(names), std::end(names), entry.first) != std::end(names);
  });
}

}  // namespace vexa::base
