#include "app/pages/page_stacks.h"

#include <algorithm>

namespace vexa::app {

PageRecord* PageStacks::current(render::SessionId active) {
  return const_cast<PageRecord*>(std::as_const(*this).current(active));
}

const PageRecord* PageStacks::current(render::SessionId active) const {
  if (!app_stack_.empty()) return &app_stack_.back();
  const auto found = session_pages_.find(active);
  if (found == session_pages_.end() || found->second.empty()) return nullptr;
  return &found->second.back();
}

bool PageStacks::showing(render::SessionId active) const {
  return !app_stack_.empty() || session_pages_.contains(active);
}

PageList* PageStacks::list_of(std::uint64_t serial) {
  const auto holds = [serial](const PageList& list) {
    return std::ranges::any_of(list, [serial](const PageRecord& r) { return r.serial == serial; });
  };
  if (holds(app_stack_)) return &app_stack_;
  for (auto& [id, list] : session_pages_) {
    if (holds(list)) return &list;
  }
  return nullptr;
}

PageRecord* PageStacks::find(std::uint64_t serial) {
  PageList* list = list_of(serial);
  if (list == nullptr) return nullptr;
  return &*std::ranges::find_if(*list, [serial](const PageRecord& r) { return r.serial == serial; });
}

const PageRecord* PageStacks::next_page_wanting_frames(const PageRecord* after) const {
  bool passed = after == nullptr;
  const auto scan = [&](const PageList& list) -> const PageRecord* {
    for (const PageRecord& record : list) {
      if (!passed) {
        passed = &record == after;
        continue;
      }
      if (record.edit_state) return &record;
    }
    return nullptr;
  };
  if (const PageRecord* found = scan(app_stack_)) return found;
  for (const auto& [id, list] : session_pages_) {
    if (const PageRecord* found = scan(list)) return found;
  }
  return nullptr;
}

void PageStacks::for_each(const std::function<void(PageRecord&)>& visit) {
  for (PageRecord& record : app_stack_) visit(record);
  for (auto& [id, list] : session_pages_) {
    for (PageRecord& record : list) visit(record);
  }
}

}  // namespace vexa::app
