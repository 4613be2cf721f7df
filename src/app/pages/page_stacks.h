// PageStacks: where open pages live, and what is done with them. One application-wide stack,
// whose top page covers the content area, and one stack per session (keyed by the session's
// identity), whose top page fills that session's pane. The current page (the one input acts on)
// is the top of the application-wide stack, else the top of the active session's stack.
// Pushing, closing and going back, a page's own actions and background results, and drawing
// every shown page into its overlay slots happen here; a page's answer (an AppAction) is carried
// out by the App.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/model/app_commands.h"
#include "app/model/app_context.h"
#include "app/model/dock_path.h"
#include "app/model/page_record.h"
#include "render/pixel_math.h"
#include "render/session_id.h"

namespace vexa::app {

struct AppAction;
struct FontSizes;
class KeyRouting;
class PopupMenu;

using PageList = std::vector<PageRecord>;

class PageStacks {
 public:
  // The laid-out sessions whose pane shows a page of theirs, in dock order.
  struct Pane {
    DockPath path;
    std::size_t index = 0;
    render::SessionId session;
    render::PixelRect rect;
  };

  // A page opened while the keyboard drives the window (`keys`) shows its focus; the pages draw
  // in the interface text of `fonts`. A page's answer, and the pages drawn anew (the focus
  // list's preview of one follows), go up as commands.
  PageStacks(AppContext& context, PopupMenu& menu, const KeyRouting& keys, const FontSizes& fonts,
             AppCommands& commands)
      : context_(context), menu_(menu), keys_(keys), fonts_(fonts), commands_(commands) {}

  PageList& app_stack() { return app_stack_; }
  const PageList& app_stack() const { return app_stack_; }
  // In the order of the sessions' identities.
  std::map<render::SessionId, PageList>& session_pages() { return session_pages_; }
  const std::map<render::SessionId, PageList>& session_pages() const { return session_pages_; }

  // The top of the application-wide stack, else the top of the session's stack.
  [[nodiscard]] PageRecord* current(render::SessionId active);
  [[nodiscard]] const PageRecord* current(render::SessionId active) const;
  // The same for the active session; without docks only the application-wide stack counts.
  [[nodiscard]] PageRecord* current_page();
  [[nodiscard]] const PageRecord* current_page() const;
  // Whether a page covers the active session's place: the application-wide stack holds one, or
  // the session has a stack (even an empty one).
  [[nodiscard]] bool showing(render::SessionId active) const;
  [[nodiscard]] bool showing() const;
  // The record with that serial on any stack.
  [[nodiscard]] PageRecord* find(std::uint64_t serial);
  // The list that holds the record with that serial.
  [[nodiscard]] PageList* list_of(std::uint64_t serial);
  [[nodiscard]] std::vector<Pane> panes() const;


  // Every record, the application-wide stack first.
  void for_each(const std::function<void(PageRecord&)>& visit);

  // Pushing carries out the page's open action; a session's page goes on its own stack, shown
  // in its pane (false when no dock holds the session).
  bool push(std::unique_ptr<Page> page);
  bool push_session(render::SessionId session, std::unique_ptr<Page> page);
  // The page of the application-wide stack with that serial moved to its top, shown again as
  // when the pages over it close, its rows counted anew.
  void raise(std::uint64_t serial);
  bool close_current();
  // Closes every page of the application-wide stack, top first; false when there was none.
  bool close_all();
  bool navigate_back();
  // Runs the current page's own action (Back goes back on the page) and carries out its answer.
  bool run_action(const PageAction& action, std::optional<std::size_t> selection);
  bool run_command(std::uint8_t command);
  // The current page's answer to a change it shows (Page::pending_effect), carried out.
  void run_pending_effect();
  bool carry_out(AppAction action);
  // Typed or pasted text into the current page's focused field; true when it changed.
  bool insert_text(const std::string& text);
  // A background result: the first page (current stack first, top down) that takes the event
  // gets it; an event no page takes comes back.
  std::optional<PageEvent> deliver(PageEvent event);

  void redraw();
  // The page layers: session stacks follow the dock tree, every shown page is drawn into its
  // slots and an open menu stays on the page element it was opened from.
  void draw();
  // Shows the current page's body scrolled to its offset (and its tab strip to its own).
  void apply_scroll(base::Duration duration);
  void apply_tab_strip_scroll(base::Duration duration);

  // How many session panes showed pages in the last frame.
  std::size_t panes_drawn = 0;
 private:
  void draw_page(bool session_page, render::SessionId session, const render::PixelRect& rect,
                 const std::array<render::OverlaySlotId, 7>& slots);
  void follow_menu_anchor();

  AppContext& context_;
  PopupMenu& menu_;
  const KeyRouting& keys_;
  const FontSizes& fonts_;
  AppCommands& commands_;
  PageList app_stack_;
  std::map<render::SessionId, PageList> session_pages_;
};

}  // namespace vexa::app
