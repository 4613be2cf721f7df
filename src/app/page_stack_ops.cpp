// The App's page stacks: pushing and closing pages, going back, running a page's actions and
// carrying out what a page answers.
#include <variant>

#include "app/app.h"
#include "app/input/printable_text.h"
#include "app/pages/page_focus.h"
#include "base/overloaded.h"

namespace vexa::app {

// Without docks only the app stack can hold the current page, and active_session() is not asked.
// With docks, PageStacks chooses for the active session. The const overload and page_showing()
// make the same split, so a change to one belongs in all three.
PageRecord* App::current_page() {
  if (window_state_.dock_layout.empty()) return pages_.app_stack().empty() ? nullptr : &pages_.app_stack().back();
  return pages_.current(window_state_.active_session().id);
}

const PageRecord* App::current_page() const {
  if (window_state_.dock_layout.empty()) {
    return pages_.app_stack().empty() ? nullptr : &pages_.app_stack().back();
  }
  return pages_.current(window_state_.active_session().id);
}

bool App::page_showing() const {
  if (window_state_.dock_layout.empty()) return !pages_.app_stack().empty();
  return pages_.showing(window_state_.active_session().id);
}

// Lists the visible sessions that have pages, each with its path, its index in the leaf and its
// pane rectangle. The paths come from the same dock tree they are looked up in, which is why the
// leaf is used without a null test.
std::vector<App::PagePane> App::page_panes() const {
  std::vector<PagePane> panes;
  for (const auto& [path, index] :
       collect_dock_rects(window_state_.dock_layout, window_state_.dock_root)) {
    const Session& session = leaf_at_path(window_state_.dock_root, path)->sessions[index];
    const auto found = pages_.session_pages().find(session.id);
    // Both tests are needed: closing a session's last page empties its list but does not remove
    // its entry from the map.
    if (found == pages_.session_pages().end() || found->second.empty()) continue;
    const render::GridLayout& pane = session.pane_layout;
    panes.push_back({path, index, session.id, {pane.x, pane.y, pane.width, pane.height}});
  }
  return panes;
}

void App::redraw_pages() {
  // One flag is enough for both kinds of page, since draw_overlays handles PanePages and
  // WindowPage in the same step.
  set_redraw_flag(render::OverlayLayer::WindowPage);
  // A page's preview beside the focus list may read differently now.
  const std::optional<FocusList::State>& list = focus_list_.state();
  // Only a preview of a session with an entry in session_pages() is noted; previews of other
  // sessions do not depend on pages.
  if (list && list->preview && pages_.session_pages().contains(list->preview->session)) {
    focus_list_.note_preview_output(list->preview->session, base::clock_now(clock_));
  }
}

// Puts the page on the app stack and then carries out its opening answer. The order matters: an
// opening answer such as ClosePage acts on the top of the stack, so the page must already be
// there.
bool App::push_page(std::unique_ptr<Page> page) {
  assert_ui_thread();
  close_dialog();
  pages_.app_stack().emplace_back(std::move(page), keys_.keyboard_in_use());
  redraw_pages();
  carry_out_page_answer(pages_.app_stack().back().page->open_action());
  return true;
}

// Stacks a page on one session instead of over the whole window. A session without a tab in the
// dock tree is refused before anything changes, so the open dialog stays and the page is destroyed
// with its pointer.
bool App::push_session_page(SessionId session, std::unique_ptr<Page> page) {
  assert_ui_thread();
  if (!find_session_path(window_state_.dock_root, session)) return false;
  close_dialog();
  // The index operator creates the list for a session's first page. From then on perform_action
  // finds the session in session_pages() and sends further pages here while no app page is open.
  PageList& list = pages_.session_pages()[session];
  list.emplace_back(std::move(page), keys_.keyboard_in_use());
  list.back().entry_direction = 0;
  list.back().first_drawn = true;
  redraw_pages();
  carry_out_page_answer(list.back().page->open_action());
  return true;
}

// Closes the top page of the app stack, or of the active session's list when the app stack is
// empty, and returns false if neither has a page. Two answers may follow: the closed page's, then
// the resumed page's.
bool App::close_current_page() {
  assert_ui_thread();
  PageList* list = nullptr;
  if (!pages_.app_stack().empty()) {
    list = &pages_.app_stack();
  } else if (!window_state_.dock_layout.empty()) {
    auto found = pages_.session_pages().find(window_state_.active_session().id);
    if (found != pages_.session_pages().end() && !found->second.empty()) list = &found->second;
  }
  if (list == nullptr) return false;
  // The record is moved out before the pop so that the page object outlives its place in the list;
  // its close_action() is still asked further down.
  PageRecord closed = std::move(list->back());
  list->pop_back();
  const bool app_stack = list == &pages_.app_stack();
  if (!list->empty()) {
    // The uncovered page drops its applied scroll and focused button and hears on_resume() before
    // the redraw, so the next frame is built from its resumed state.
    PageRecord& uncovered = list->back();
    if (app_stack) uncovered.entry_direction = 1;
    uncovered.applied_scroll.reset();
    uncovered.focused_button.reset();
    uncovered.page->on_resume();
    page_row_count(uncovered);
  }
  redraw_pages();
  // Carried out only now, when the closed page is off the stack, so an answer that pushes or
  // closes pages acts on the ones that remain.
  carry_out_page_answer(closed.page->close_action());
  if (!list->empty() && pages_.list_of(list->back().serial) == list) {
    carry_out_page_answer(list->back().page->resume_action());
  }
  return true;
}

bool App::close_all_pages() {
  assert_ui_thread();
  if (pages_.app_stack().empty()) return false;
  // The stack is emptied in one step before any page is asked for its closing answer. A page
  // pushed by such an answer lands on the fresh stack and is not swept away by this loop, which
  // walks only the old pages, top first.
  PageList closing = std::exchange(pages_.app_stack(), {});
  while (!closing.empty()) {
    PageRecord record = std::move(closing.back());
    closing.pop_back();
    carry_out_page_answer(record.page->close_action());
  }
  // The current page may now be a session's page, one pushed by a closing answer, or none at all.
  if (PageRecord* now_current = current_page()) now_current->page->on_resume();
  redraw_pages();
  return true;
}

// Returns true whenever a page is showing, even if it answers None, because the page may have
// stepped back within itself. False means there was no page to ask.
bool App::page_navigate_back() {
  PageRecord* record = current_page();
  if (record == nullptr) return false;
  AppAction answer = record->page->navigate_back();
  redraw_pages();
  if (answer.is_none()) return true;
  carry_out_page_answer(std::move(answer));
  return true;
}

// Runs an action on the current page. An empty action counts as handled without asking the page,
// and kBack is diverted to page_navigate_back(), so handle_action() does not receive it from here.
bool App::run_page_action(const PageAction& action, std::optional<std::size_t> selection) {
  PageRecord* record = current_page();
  if (record == nullptr) return false;
  if (action.is_none()) return true;
  if (action.tag == PageAction::kBack) return page_navigate_back();
  AppAction answer = record->page->handle_action(action, selection);
  page_row_count(*record);
  redraw_pages();
  // The answer comes last because it may close the page, after which record must not be used.
  carry_out_page_answer(std::move(answer));
  return true;
}

// Turns a command number into the page's own action and runs it on the focused row. Here an empty
// action returns false, so the caller learns that the page has no such command; run_page_action()
// would have reported it as handled.
bool App::run_page_command(std::uint8_t command) {
  PageRecord* record = current_page();
  if (record == nullptr) return false;
  const PageAction action = record->page->command_action(command);
  if (action.is_none()) return false;
  record->row_focus_mode = FocusMode::Keyboard;
  return run_page_action(action, record->focused_row);
}

void App::run_pending_page_effect() {
  PageRecord* record = current_page();
  if (record == nullptr) return;
  AppAction answer = record->page->pending_effect();
  page_row_count(*record);
  redraw_pages();
  carry_out_page_answer(std::move(answer));
}

// Reports whether there was an answer to carry out, not whether it succeeded: the result of
// perform_action() is dropped.
bool App::carry_out_page_answer(AppAction action) {
  if (action.is_none()) return false;
  perform_action(std::move(action));
  return true;
}

// Text for a page goes through printable_text() into its focused field, while a session receives
// it as given. With a page showing but no field focused the result is false, and the terminal
// below gets nothing.
bool App::insert_into_focused_target(const std::string& text) {
  if (PageRecord* record = current_page()) {
    if (!record->focused_field) return false;
    base::TextField* field = record->page->text_field_mut(*record->focused_field);
    if (field == nullptr) return false;
    const bool changed = base::text_field_insert_text(*field, printable_text(text));
    if (changed) redraw_pages();
    return changed;
  }
  if (window_state_.dock_layout.empty()) return false;
  paste_into_session(window_state_.active_session().id, text);
  return true;
}

// Dispatches an answer to the method that does the work. Calls can nest: PushPage leads to
// push_page(), whose page may give an opening answer that comes back here through
// carry_out_page_answer().
bool App::perform_action(AppAction action) {
  assert_ui_thread();
  // A tab a page opens goes beside the focused tab, never in its place.
  const auto beside_focused_tab = [&](LaunchRequest request) {
    if (std::holds_alternative<FocusedDock>(request.dock_target)) request.dock_target = window_state_.focused_path;
    return request;
  };
  return std::visit(
      base::Overloaded{
          [](AppAction::None&) { return false; },
          [&](AppAction::PushPage& push) {
            // An app page on the stack sends the new page to the app stack as well, so it opens
            // above what is showing and not on a session underneath.
            if (!window_state_.dock_layout.empty() && pages_.app_stack().empty()) {
              const SessionId active = window_state_.active_session().id;
              if (pages_.session_pages().contains(active)) {
                return push_session_page(active, std::move(push.page));
              }
            }
            return push_page(std::move(push.page));
          },
          [&](AppAction::ClosePage& close) {
            if (close.with_tab && pages_.app_stack().empty() &&
                !window_state_.dock_layout.empty()) {
              const SessionId active = window_state_.active_session().id;
              const auto stack = pages_.session_pages().find(active);
              const auto tab = find_session_path(window_state_.dock_root, active);
              // A size of 1 means that closing the page would leave the session without pages, so
              // the tab goes with it. With more pages only the top one closes.
              if (tab && stack != pages_.session_pages().end() && stack->second.size() == 1) {
                return close_tab(tab->first, tab->second);
              }
            }
            return close_current_page();
          },
          [&](AppAction::Prompt& prompt) {
            return open_prompt(std::move(prompt.title), std::move(prompt.message),
                               std::move(prompt.button), std::move(prompt.action), prompt.cautious);
          },
          [&](AppAction::OpenRowMenu& open) { return open_row_menu(open.row); },
          [&](AppAction::OpenMenu& open) {
            PageRecord* record = current_page();
            if (record == nullptr || !record->layout) return false;
            const float shown = render::rubber_offset(record->scroll, record->overscroll);
            std::optional<render::PixelRect> anchor;
            switch (record->anchor) {
              case AnchorKind::FooterButton: anchor = record->layout->rect_d(record->anchor_id); break;
              case AnchorKind::Subtitle: anchor = record->layout->subtitle_picker; break;
              case AnchorKind::Field: anchor = record->layout->rect_c(record->anchor_id, shown); break;
              case AnchorKind::RowMenu: anchor = record->layout->rect_a(record->anchor_id, shown); break;
              case AnchorKind::Banner: anchor = record->layout->banner_action; break;
              case AnchorKind::None: break;
            }
            if (!anchor) anchor = render::PixelRect{record->layout->card.x, record->layout->card.y, 0, 0};
            return open_menu(*anchor, menu_entries_for(open.entries, record->focused_row, record->serial));
          },
          [&](AppAction::InsertText& insert) { return insert_into_focused_target(insert.text); },
          [&](AppAction::TakeText&) {
            PageRecord* record = current_page();
            if (record == nullptr) return false;
            std::string text;
            if (record->focused_field) {
              if (base::TextField* field = record->page->text_field_mut(*record->focused_field)) {
                text = base::text_field_text(*field);
              }
            }
            record->page->accept_text(std::move(text));
            redraw_pages();
            return true;
          },
          [&](AppAction::OpenUrl& open) {
            platform_->open_url(open.url);
            return false;
          },
          [&](AppAction::CopyText& copy) {
            return clipboard_ != nullptr && clipboard_->write_text(copy.text);
          },
          [&](AppAction::PasteToPage&) {
            PageRecord* record = current_page();
            if (record == nullptr || clipboard_ == nullptr) return false;
            // The page is named by its serial, as the record may be gone by the time the clipboard
            // answers.
            clipboard_->read_text([sender = sender_, page = record->serial](std::optional<std::string> text) {
              push_app_event(sender, AppEvent::PageFieldPaste{page, std::nullopt, text.value_or(std::string())});
            });
            return true;
          },
          [&](AppAction::Request& request) { return run_page_request(std::move(request.request)); },
          [&](AppAction::Launch& launch_request) {
            // A tab a page opens is shown: the pages over the docks make way.
            if (launch_request.request.target || launch_request.request.applet == Applet::Browser) close_all_pages();
            return launch(beside_focused_tab(std::move(launch_request.request)));
          },
          [&](AppAction::CloseThen& then) {
            close_current_page();
            if (auto* request = std::get_if<PageRequest>(&then.next)) return run_page_request(std::move(*request));
            return launch(beside_focused_tab(std::move(std::get<LaunchRequest>(then.next))));
          },
          [&](AppAction::ChangeSettings& change) {
            return perform_settings_action(std::move(change.action));
          },
      },
      action.value);
}

}  // namespace vexa::app
