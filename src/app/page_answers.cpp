// What pages ask of the App: a page's answer (an AppAction) carried out, the work a page
// requests (a PageRequest), and a background result on its way to the pages. These reach every
// part of the App (prompts, menus, sessions, transfers, containers, settings), so they stay here
// while the pages themselves live in PageStacks.
#include <variant>

#include "app/app_core.h"
#include "app/app_core_features.h"
#include "base/overloaded.h"

namespace vexa::app {

using base::Overloaded;

// A page that is showing gets the text, and its result is final: if the page refuses the insert,
// the text does not fall through to the terminal beneath it. Only with no current page does the
// active session receive it as a paste.
bool AppCore::insert_into_focused_target(const std::string& text) {
  if (current_page() != nullptr) return f().pages_.insert_text(text);
  // With an empty dock layout there is no session to paste into, so this test comes before
  // active_session() is asked.
  if (f().window_state_.dock_layout.empty()) return false;
  paste_into_session(f().window_state_.active_session().id, text);
  return true;
}

// Carries out one answer by moving its payload out of the by-value action. The payload lives in
// this call, not in the page that gave it, so it stays valid even when a handler closes that page.
// A new AppAction alternative needs a handler here before the visit compiles.
bool AppCore::perform_action(AppAction action) {
  assert_ui_thread();
  // A tab a page opens goes beside the focused tab, never in its place.
  const auto beside_focused_tab = [&](LaunchRequest request) {
    // Only a FocusedDock target is replaced, by the path focused at this moment; a request that
    // names another dock keeps its own target.
    if (std::holds_alternative<FocusedDock>(request.dock_target))
      request.dock_target = f().window_state_.focused_path;
    return request;
  };
  return std::visit(
      Overloaded{
          [](AppAction::None&) { return false; },
          [&](AppAction::PushPage& push) {
            // A page joins the active session's stack only if docks exist, no app page is open and
            // that session already has an entry in session_pages(). With one app page open, for
            // example, the new page goes through push_page even when the active session has pages
            // of its own.
            if (!f().window_state_.dock_layout.empty() && f().pages_.app_stack().empty()) {
              const SessionId active = f().window_state_.active_session().id;
              if (f().pages_.session_pages().contains(active)) {
                return push_session_page(active, std::move(push.page));
              }
            }
            return push_page(std::move(push.page));
          },
          [&](AppAction::ClosePage& close) {
            // with_tab closes the whole tab only when the page is the last one on the active
            // session. With two pages stacked, size() is 2 and only the top page closes; the same
            // happens while an app page is open or when the session has no tab in the dock tree.
            if (close.with_tab && f().pages_.app_stack().empty() &&
                !f().window_state_.dock_layout.empty()) {
              const SessionId active = f().window_state_.active_session().id;
              const auto stack = f().pages_.session_pages().find(active);
              const auto tab = find_session_path(f().window_state_.dock_root, active);
              // Asked first, as every close of a tab is.
              if (tab && stack != f().pages_.session_pages().end() && stack->second.size() == 1) {
                return confirm_close_tab(tab->first, tab->second);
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
            // Field and row rectangles move with the scrolled content, so their lookups take this
            // offset, overscroll included. The footer, subtitle and banner lookups do without it.
            const float shown = render::rubber_offset(record->scroll, record->overscroll);
            std::optional<render::PixelRect> anchor;
            switch (record->anchor) {
              case AnchorKind::FooterButton:
                anchor = record->layout->rect_d(record->anchor_id);
                break;
              case AnchorKind::Subtitle:
                anchor = record->layout->subtitle_picker;
                break;
              case AnchorKind::Field:
                anchor = record->layout->rect_c(record->anchor_id, shown);
                break;
              case AnchorKind::RowMenu:
                anchor = record->layout->rect_a(record->anchor_id, shown);
                break;
              case AnchorKind::Banner:
                anchor = record->layout->banner_action;
                break;
              case AnchorKind::None:
                break;
            }
            // Reached for AnchorKind::None and also when a lookup found no rectangle: the menu
            // then opens from a zero-sized rectangle at the card's top left corner.
            if (!anchor)
              anchor = render::PixelRect{record->layout->card.x, record->layout->card.y, 0, 0};
            return open_menu(*anchor, menu_entries_for(open.entries, record->focused_row, record->serial));
          },
          [&](AppAction::InsertText& insert) { return insert_into_focused_target(insert.text); },
          [&](AppAction::TakeText&) {
            PageRecord* record = current_page();
            if (record == nullptr) return false;
            std::string text;
            // Without a focused field, or when the page has no text field under that number, the
            // text stays empty and accept_text still runs with it.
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
            f().platform_->open_url(open.url);
            return false;
          },
          [&](AppAction::CopyText& copy) {
            return f().clipboard_ != nullptr && f().clipboard_->write_text(copy.text);
          },
          [&](AppAction::PasteToPage&) {
            PageRecord* record = current_page();
            if (record == nullptr || f().clipboard_ == nullptr) return false;
            // The callback keeps a copy of the sender and the page's serial, not the record
            // pointer, so it does not depend on the page still being open when the text arrives.
            // The text comes back as an app event, and a read that yields nothing is posted as an
            // empty string.
            f().clipboard_->read_text([sender = f().sender_,
                                       page = record->serial](std::optional<std::string> text) {
              push_app_event(sender, AppEvent::PageFieldPaste{page, std::nullopt, text.value_or(std::string())});
            });
            return true;
          },
          [&](AppAction::Request& request) { return run_page_request(std::move(request.request)); },
          [&](AppAction::Launch& launch_request) {
            // A tab a page opens is shown: the pages over the docks make way.
            if (launch_request.request.target || launch_request.request.applet == Applet::Browser)
              close_all_pages();
            return launch(beside_focused_tab(std::move(launch_request.request)));
          },
          [&](AppAction::CloseThen& then) {
            // The page closes before its follow-up runs, so a request or launch meets the stack
            // without it.
            close_current_page();
            if (auto* request = std::get_if<PageRequest>(&then.next))
              return run_page_request(std::move(*request));
            // next is taken to hold a LaunchRequest if it is not a PageRequest; std::get throws on
            // anything else, so a third alternative would need its own branch before this line.
            return launch(beside_focused_tab(std::move(std::get<LaunchRequest>(then.next))));
          },
          [&](AppAction::ChangeSettings& change) {
            return perform_settings_action(std::move(change.action));
          },
      },
      action.value);
}

// Lets the App's own bookkeeping see a result before the pages do. An empty return means it was
// consumed; otherwise the return value is whatever the page stacks hand back.
std::optional<PageEvent> AppCore::deliver_page_result(PageEvent event) {
  assert_ui_thread();
  if (const auto* job = std::get_if<ContainerJobResult>(&event)) {
    // A listing claimed here ends its journey: no page sees it, and forget_gone_containers does
    // not run for it.
    if (f().containers_.take_quit_listing(*job)) return std::nullopt;
    f().containers_.forget_gone_containers(*job);
  }
  if (const auto* files = std::get_if<RemoteFilesTaskResult>(&event))
    f().remote_requests_.result_delivered(*files);
  // The move has to come last, because job and files point into event.
  return f().pages_.deliver(std::move(event));
}

// Hands each kind of request to the part that does the work and passes on that part's result.
// Handlers whose call gives no result to pass on return false, which therefore does not signal a
// failure.
bool AppCore::run_page_request(PageRequest request) {
  return std::visit(
      Overloaded{
          [&](PageRequest::ReconnectSession& reconnect) {
            return reconnect_session(reconnect.session);
          },
          [&](PageRequest::RemoteFiles& files) {
            return f().remote_requests_.run(std::move(files));
          },
          [&](PageRequest::EnqueueTransfers& jobs) {
            return f().remote_requests_.enqueue(std::move(jobs));
          },
          [&](PageRequest::PickLocal& pick) { return f().remote_requests_.pick_local(pick); },
          [&](PageRequest::AnswerTransfer& answer) {
            f().remote_files_.transfers.answer(answer.job, answer.answer);
            return false;
          },
          [&](PageRequest::ShowTransferDetails& show) {
            return f().remote_requests_.show_transfer_details(show.job);
          },
          [&](PageRequest::PickFiles& pick) { return f().platform_->pick_files(pick.request); },
          [&](PageRequest::PickFolder& pick) { return f().platform_->pick_folder(pick.request); },
          [&](PageRequest::RevealSettingsFile&) {
            f().platform_->reveal_settings_file();
            return false;
          },
          [&](PageRequest::RunContainerJob& run) {
            return f().containers_.run_job(run.request, std::move(run.job));
          },
          [&](PageRequest::CancelContainerJob& cancel) {
            return f().containers_.cancel_job(cancel.request);
          },
          [&](PageRequest::OpenTab& open) {
            // Any target already in the request is overwritten, unlike in perform_action, where
            // only FocusedDock is resolved.
            open.request.dock_target = f().window_state_.focused_path;
            return launch(std::move(open.request));
          },
          [&](PageRequest::PasteIntoTerminal& paste) {
            return paste_into_active_terminal(paste.text);
          },
          [&](PageRequest::ServerSaved& saved) {
            return f().session_commands_.follow_saved_server(saved);
          },
          [&](PageRequest::ServerRemoved& removed) {
            return f().session_commands_.forget_saved_server(removed.id);
          },
      },
      request.value);
}

}  // namespace vexa::app
