// PageStacks: where open pages live. One application-wide stack, whose top page covers the
// content area, and one stack per session (keyed by the session's identity), whose top page
// fills that session's pane. The current page (the one input acts on) is the top of the
// application-wide stack, else the top of the active session's stack.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "app/model/page_record.h"
#include "render/session_id.h"

namespace vexa::app {

using PageList = std::vector<PageRecord>;

class PageStacks {
 public:
  PageList& app_stack() { return app_stack_; }
  const PageList& app_stack() const { return app_stack_; }
  // In the order of the sessions' identities.
  std::map<render::SessionId, PageList>& session_pages() { return session_pages_; }
  const std::map<render::SessionId, PageList>& session_pages() const { return session_pages_; }

  // The top of the application-wide stack, else the top of the session's stack.
  [[nodiscard]] PageRecord* current(render::SessionId active);
  [[nodiscard]] const PageRecord* current(render::SessionId active) const;
  // Whether a page covers the active session's place: the application-wide stack holds one, or
  // the session has a stack (even an empty one).
  [[nodiscard]] bool showing(render::SessionId active) const;
  // The record with that serial on any stack.
  [[nodiscard]] PageRecord* find(std::uint64_t serial);
  // The list that holds the record with that serial.
  [[nodiscard]] PageList* list_of(std::uint64_t serial);

  // The page records that edit a field's text (and so want frames): the application-wide stack
  // first, then every session's stack; the walk goes on from the record after `after`.
  [[nodiscard]] const PageRecord* next_page_wanting_frames(
      const PageRecord* after = nullptr) const;

  // Every record, the application-wide stack first.
  void for_each(const std::function<void(PageRecord&)>& visit);

  // How many session panes showed pages in the last frame.
  std::size_t panes_drawn = 0;
  // Whether some page edits a field's text, as last told to the window.
  bool wants_frames = false;

 private:
  PageList app_stack_;
  std::map<render::SessionId, PageList> session_pages_;
};

}  // namespace vexa::app
