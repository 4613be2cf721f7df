// Browser edit requests: commands go to the browser host, a title to the tab, and a paste reads
// the clipboard and hands its text to the page as typed text.
#include "app/model/app_event.h"
#include "app/pages/browser_tabs.h"

#include "app/model/app_command.h"
#include "app/model/session_titles.h"
#include "app/model/window_state.h"
#include "base/overloaded.h"

namespace vexa::app {

bool BrowserTabs::run_edit_request(std::uint64_t pane_id, const BrowserEditRequest& request) {
  return std::visit(
      base::Overloaded{
          [&](const browser_edit::Command& command) {
            return panes_.command(pane_id, command.command);
          },
          [&](const browser_edit::Open& open) {
            return panes_.command(pane_id, browser_command::Navigate{open.address});
          },
          [&](const browser_edit::SetTitle& title) {
            Session* session = find_session_by_id_mut(context_.window_state().dock_root, SessionId{pane_id});
            if (session == nullptr) return false;
            if (set_title(*session, title.title)) (void)commands_.send(AppCommand::Retitle{});
            return true;
          },
          [&](const browser_edit::Paste&) {
            AppClipboard* clipboard = peers_.clipboard;
            if (clipboard == nullptr || panes_.host() == nullptr) return false;
            clipboard->read_text([sender = context_.sender(), pane_id](std::optional<std::string> text) {
              // An empty clipboard sends nothing to the page.
              if (text && !text->empty()) push_app_event(sender, AppEvent::PasteText{SessionId{pane_id}, std::move(*text)});
            });
            return true;
          },
      },
      request);
}

}  // namespace vexa::app
