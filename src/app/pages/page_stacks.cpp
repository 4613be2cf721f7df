#include "app/pages/page_stacks.h"
#include "app/input/key_routing.h"
#include "app/model/app_command.h"
#include "app/model/page_event.h"
#include "app/model/window_state.h"

#include <algorithm>
#include <variant>

#include "app/input/printable_text.h"
#include "app/model/dock_layout.h"
#include "app/pages/popup_menu.h"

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

PageRecord* PageStacks::current_page() {
  return const_cast<PageRecord*>(std::as_const(*this).current_page());
}

const PageRecord* PageStacks::current_page() const {
  const WindowState& window = context_.window_state();
  if (window.dock_layout.empty()) return app_stack_.empty() ? nullptr : &app_stack_.back();
  return current(window.active_session().id);
}

bool PageStacks::showing(render::SessionId active) const {
  return !app_stack_.empty() || session_pages_.contains(active);
}

bool PageStacks::showing() const {
  const WindowState& window = context_.window_state();
  if (window.dock_layout.empty()) return !app_stack_.empty();
  return showing(window.active_session().id);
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

std::vector<PageStacks::Pane> PageStacks::panes() const {
  const WindowState& window = context_.window_state();
  std::vector<Pane> panes;
  for (const auto& [path, index] : collect_dock_rects(window.dock_layout, window.dock_root)) {
    const Session& session = leaf_at_path(window.dock_root, path)->sessions[index];
    const auto found = session_pages_.find(session.id);
    if (found == session_pages_.end() || found->second.empty()) continue;
    const render::GridLayout& pane = session.pane_layout;
    panes.push_back({path, index, session.id, {pane.x, pane.y, pane.width, pane.height}});
  }
  return panes;
}

void PageStacks::for_each(const std::function<void(PageRecord&)>& visit) {
  for (PageRecord& record : app_stack_) visit(record);
  for (auto& [id, list] : session_pages_) {
    for (PageRecord& record : list) visit(record);
  }
}

void PageStacks::redraw() {
  context_.redraw(Redraw::layer(render::OverlayLayer::WindowPage));
  commands_.send(AppCommand::PagesRedrawn{});
}

bool PageStacks::push(std::unique_ptr<Page> page) {
  menu_.close();
  app_stack_.emplace_back(std::move(page), keys_.keyboard_in_use());
  redraw();
  carry_out(app_stack_.back().page->open_action());
  return true;
}

bool PageStacks::push_session(render::SessionId session, std::unique_ptr<Page> page) {
  if (!find_session_path(context_.window_state().dock_root, session)) return false;
  menu_.close();
  PageList& list = session_pages_[session];
  list.emplace_back(std::move(page), keys_.keyboard_in_use());
  list.back().entry_direction = 0;
  list.back().first_drawn = true;
  redraw();
  carry_out(list.back().page->open_action());
  return true;
}

void PageStacks::raise(std::uint64_t serial) {
  const auto found = std::ranges::find_if(
      app_stack_, [serial](const PageRecord& r) { return r.serial == serial; });
  if (found == app_stack_.end()) return;
  if (found + 1 != app_stack_.end()) {
    menu_.close();
    std::rotate(found, found + 1, app_stack_.end());
    PageRecord& raised = app_stack_.back();
    raised.applied_scroll.reset();
    raised.focused_button.reset();
    raised.page->on_resume();
  }
  page_row_count(app_stack_.back());
  redraw();
}

bool PageStacks::close_current() {
  const WindowState& window = context_.window_state();
  PageList* list = nullptr;
  if (!app_stack_.empty()) {
    list = &app_stack_;
  } else if (!window.dock_layout.empty()) {
    auto found = session_pages_.find(window.active_session().id);
    if (found != session_pages_.end() && !found->second.empty()) list = &found->second;
  }
  if (list == nullptr) return false;
  PageRecord closed = std::move(list->back());
  list->pop_back();
  const bool app_stack = list == &app_stack_;
  if (!list->empty()) {
    PageRecord& uncovered = list->back();
    if (app_stack) uncovered.entry_direction = 1;
    uncovered.applied_scroll.reset();
    uncovered.focused_button.reset();
    uncovered.page->on_resume();
    page_row_count(uncovered);
  }
  redraw();
  carry_out(closed.page->close_action());
  if (!list->empty() && list_of(list->back().serial) == list) {
    carry_out(list->back().page->resume_action());
  }
  return true;
}

bool PageStacks::close_all() {
  if (app_stack_.empty()) return false;
  PageList closing = std::exchange(app_stack_, {});
  while (!closing.empty()) {
    PageRecord record = std::move(closing.back());
    closing.pop_back();
    carry_out(record.page->close_action());
  }
  if (PageRecord* now_current = current_page()) now_current->page->on_resume();
  redraw();
  return true;
}

bool PageStacks::navigate_back() {
  PageRecord* record = current_page();
  if (record == nullptr) return false;
  AppAction answer = record->page->navigate_back();
  redraw();
  if (answer.is_none()) return true;
  carry_out(std::move(answer));
  return true;
}

bool PageStacks::run_action(const PageAction& action, std::optional<std::size_t> selection) {
  PageRecord* record = current_page();
  if (record == nullptr) return false;
  if (action.is_none()) return true;
  if (action.tag == PageAction::kBack) return navigate_back();
  AppAction answer = record->page->handle_action(action, selection);
  page_row_count(*record);
  redraw();
  carry_out(std::move(answer));
  return true;
}

bool PageStacks::run_command(std::uint8_t command) {
  PageRecord* record = current_page();
  if (record == nullptr) return false;
  const PageAction action = record->page->command_action(command);
  if (action.is_none()) return false;
  record->row_focus_mode = FocusMode::Keyboard;
  return run_action(action, record->focused_row);
}

void PageStacks::run_pending_effect() {
  PageRecord* record = current_page();
  if (record == nullptr) return;
  AppAction answer = record->page->pending_effect();
  page_row_count(*record);
  redraw();
  carry_out(std::move(answer));
}

bool PageStacks::carry_out(AppAction action) {
  if (action.is_none()) return false;
  commands_.send(AppCommand::Perform{std::move(action)});
  return true;
}

bool PageStacks::insert_text(const std::string& text) {
  PageRecord* record = current_page();
  if (record == nullptr || !record->focused_field) return false;
  base::TextField* field = record->page->text_field_mut(*record->focused_field);
  if (field == nullptr) return false;
  const bool changed = base::text_field_insert_text(*field, printable_text(text));
  if (changed) redraw();
  return changed;
}

std::optional<PageEvent> PageStacks::deliver(PageEvent event) {
  const PageRecord* current = current_page();
  const std::uint64_t current_serial = current != nullptr ? current->serial : 0;
  std::optional<PageEvent> slot(std::move(event));
  std::uint64_t taker = 0;
  AppAction answer;
  const auto offer = [&](PageList& list) {
    for (auto record = list.rbegin(); record != list.rend(); ++record) {
      answer = record->page->on_task_result(slot);
      if (slot) continue;
      page_row_count(*record);
      take_page_row_focus(*record);
      taker = record->serial;
      return true;
    }
    return false;
  };
  bool taken = offer(app_stack_);
  for (auto& [id, list] : session_pages_) {
    if (taken) break;
    taken = offer(list);
  }
  if (!taken) return slot;
  redraw();
  // Only the current page's answer is carried out at once; a page below the top keeps its
  // answer but for the work it asks of the App.
  if (taker == current_serial || std::holds_alternative<AppAction::Request>(answer.value)) {
    commands_.send(AppCommand::Perform{std::move(answer)});
  }
  return std::nullopt;
}

}  // namespace vexa::app
