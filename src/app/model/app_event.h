// AppEvent: what other threads and tasks post to the UI thread, and the sender they post with.
// Each producer's issue adds its variant here, with the handler in AppCore::handle_events.
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "app/model/app_event_sender.h"
#include "app/model/browser_event.h"
#include "app/model/event_queue.h"
#include "app/model/page_event.h"
#include "app/model/quit_reason.h"
#include "render/session_id.h"
#include "transport/remote_files_request.h"
#include "transport/ssh_event.h"

namespace vexa::transport {
class OutgoingDrag;
}  // namespace vexa::transport

namespace vexa::app {

struct AppEvent {
  // Asks for the frame step: at once when a frame interval has passed since the last one,
  // else at the end of that interval.
  struct RequestFrame {};
  // Ends the message loop once the batch holding it has been handled.
  struct Quit {
    QuitReason reason = QuitReason::Close;
  };

  // The clipboard's text arrived for a paste into the session.
  struct PasteText {
    render::SessionId session;
    std::string text;
    bool into_find_bar = false;  // for the session's find bar query, not its program
    bool into_focus_list = false;  // for the focus list's field
  };

  // A browser pane or the browser host reported something.
  struct Browser {
    BrowserEvent event;
  };

  // The clipboard's text arrived for a paste into a page: into its text field, or (without
  // one) for the page itself to take.
  struct PageFieldPaste {
    std::uint64_t page = 0;  // the page record's serial
    std::optional<std::size_t> field;
    std::string text;
  };

  // A worker finished a page's task; the page that asked takes it (AppCore::deliver_page_result).
  struct PageTask {
    PageEvent event;
  };

  // The transfer queue changed: a job's progress, question or end.
  struct TransferQueueChanged {};

  // The container machine's engine reported a change; the Containers pages refresh.
  struct ContainerEngineChanged {};

  // An SSH session or the forwards asked something of the user or reported something
  // (AppCore::handle_ssh_event).
  struct Ssh {
    transport::SshEvent event;
  };

  // The clipboard's text arrived for the session's allowed clipboard reads (none: no text).
  struct ClipboardReadText {
    render::SessionId session;
    std::optional<std::string> text;
  };

  // A picker's outcome, for the pages (AppCore::deliver_page_result).
  struct FileDialogResult {
    PickerOutcome outcome;
  };

  // The user clicked the session's system notification: the window and the session come forward.
  struct ActivateSession {
    render::SessionId session;
  };

  // The clipboard's picture arrived as PNG for a hand-off to the SSH session (none: no picture).
  struct ClipboardImage {
    render::SessionId session;
    std::optional<std::vector<std::uint8_t>> png;
  };

  // Where a handed-off picture goes on its server, or the failure's text.
  struct HandOffTarget {
    std::uint64_t hand_off = 0;
    std::expected<transport::HandOffTarget, std::string> target;
  };

  // A program asked for the files of a drag out of the window: their download joins the queue.
  struct DragOutFetch {
    std::weak_ptr<transport::OutgoingDrag> drag;
  };

  using Value = std::variant<RequestFrame, Quit, PasteText, Browser, PageFieldPaste, PageTask, Ssh,
                             TransferQueueChanged, ClipboardReadText, FileDialogResult,
                             ContainerEngineChanged, ActivateSession, ClipboardImage, HandOffTarget, DragOutFetch>;

  // Out of line: the variant's copies, moves and destruction are instantiated once, in
  // its .cpp file, not in every file that includes this header.
  AppEvent(const AppEvent&);
  AppEvent(AppEvent&&) noexcept;
  AppEvent& operator=(const AppEvent&);
  AppEvent& operator=(AppEvent&&) noexcept;
  ~AppEvent();
  template <class T>
    requires(!std::same_as<std::remove_cvref_t<T>, AppEvent> && std::constructible_from<Value, T>)
  AppEvent(T&& event) : value(std::forward<T>(event)) {}  // NOLINT: implicit by design

  Value value;
};

// Compiled once, in app_event.cpp.
extern template void push_app_event<AppEvent>(const AppEventSender& sender, AppEvent event);
extern template std::vector<AppEvent> drain_app_events<AppEvent>(const AppEventSender& sender);

}  // namespace vexa::app
