// DockPath: where a dock sits in the dock tree (dock_tree.h), named apart so that a header
// passing a path along need not read the tree.
#pragma once

#include <cstdint>
#include <vector>

namespace vexa::app {

// One byte per level from the root: 0 selects `first`, 1 `second`. Positional: valid only
// until the tree is restructured.
using DockPath = std::vector<std::uint8_t>;

}  // namespace vexa::app
