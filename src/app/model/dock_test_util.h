// Builders and a text form of dock trees for the docking tests.
#pragma once

#include <initializer_list>
#include <string>

#include "app/model/dock_tree.h"

namespace vexa::app::dock_testing {

inline Session session(uint64_t id) { return Session(SessionId{id}); }

inline DockNode leaf(std::initializer_list<uint64_t> ids, size_t active = 0) {
  DockNode node = new_empty_leaf();
  for (uint64_t id : ids) node.leaf()->sessions.push_back(session(id));
  node.leaf()->active = active;
  return node;
}

inline DockNode side_by_side(DockNode first, DockNode second, float ratio = 0.5f) {
  return new_split(std::move(first), std::move(second), ratio, SplitAxis::SideBySide);
}

inline DockNode stacked(DockNode first, DockNode second, float ratio = 0.5f) {
  return new_split(std::move(first), std::move(second), ratio, SplitAxis::Stacked);
}

// "[1 2* 3]" for a leaf (the active tab starred), "(a | b)" side by side, "(a / b)" stacked.
inline std::string describe(const DockNode& node) {
  if (const DockLeaf* l = node.leaf()) {
    std::string out = "[";
    for (size_t i = 0; i < l->sessions.size(); ++i) {
      if (i > 0) out += ' ';
      out += std::to_string(l->sessions[i].id.value);
      if (i == l->active) out += '*';
    }
    return out + "]";
  }
  const DockSplit* s = node.split();
  return '(' + describe(*s->first) + (s->axis == SplitAxis::SideBySide ? " | " : " / ") +
         describe(*s->second) + ")";
}

}  // namespace vexa::app::dock_testing
