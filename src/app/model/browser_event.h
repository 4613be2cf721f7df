// BrowserEvent: what a browser pane reports to the application, inside AppEvent::Browser.
// Texts read from the engine are absent rather than blank.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "app/model/shortcut_registry.h"

namespace vexa::app {

// Straight-alpha RGBA rows, top to bottom, stride width * 4; shared read-only across threads.
using SnapshotPixels = std::shared_ptr<const std::vector<std::uint8_t>>;

struct ContextMenuInfo {
  std::optional<std::string> page_uri;
  std::optional<std::string> frame_uri;  // the child frame's, when the page could tell
  std::optional<std::string> link_uri;
  std::optional<std::string> link_text;
  std::optional<std::string> source_uri;
  std::optional<std::string> selection_text;
  bool is_editable = false;
  bool is_main_frame = true;
  std::uint8_t kind = 0;  // 0 page, 1 image, 2 selected text, 3 audio, 4 video, 5 other
  std::uint64_t pane_id = 0;
  std::int32_t x = 0;
  std::int32_t y = 0;
  bool can_go_back = false;
  bool can_go_forward = false;
  bool loading = false;
};

struct BrowserSnapshot {
  SnapshotPixels pixels;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint64_t pane_id = 0;
  std::uint64_t token = 0;
  std::uint32_t view_x = 0;
  std::uint32_t view_y = 0;
  std::uint32_t view_width = 0;
  std::uint32_t view_height = 0;
};

struct BrowserPreview {
  SnapshotPixels pixels;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// Failed: the transfer broke; NotSaved: its file could not be made or written; Cancelled: only
// when the user cancelled it.
enum class DownloadState : std::uint8_t { Running, Done, Failed, NotSaved, Cancelled };

namespace browser_event {
struct NavigationState {
  std::optional<std::string> source;
  std::optional<std::string> title;
  std::optional<std::uint32_t> web_error_status;
  std::optional<std::uint32_t> process_failure_kind;
  bool can_go_back = false;
  bool can_go_forward = false;
  bool loading = false;
  double progress = 0.0;  // the engine's estimate of the load, 0 to 1
  std::uint64_t pane_id = 0;
};
struct NavigationCompleted { std::uint64_t pane_id = 0; };
struct FocusChanged { std::uint64_t pane_id = 0; bool focused = false; };
struct MoveFocusRequested { std::uint64_t pane_id = 0; bool backward = false; };
struct BrowsingDataCleared { std::optional<std::string> error; };
struct Snapshot {
  std::uint64_t pane_id = 0;
  std::uint64_t token = 0;
  std::variant<BrowserSnapshot, std::string> result;
};
struct PagePreview {
  std::uint64_t pane_id = 0;
  std::variant<BrowserPreview, std::string> result;
};
struct ContextMenu { ContextMenuInfo info; };
struct PermissionRequested {
  std::string question;
  std::string message;
  std::uint64_t request_id = 0;
};
struct NewWindowRequested { std::string uri; std::uint64_t pane_id = 0; };
struct PaneReady { std::uint64_t host_tag = 0; };
struct HostError { std::string message; std::uint64_t host_tag = 0; };
struct ProcessFailed { std::uint64_t host_tag = 0; std::uint32_t kind = 0; };
// A download's state: sent when it starts (Running, nothing received), as it goes (each new
// percent) and once when it ends.
struct Download {
  std::uint64_t download_id = 0;
  std::uint64_t pane_id = 0;  // 0 when no pane started it
  std::string path;           // where it is saved
  std::uint64_t received = 0;
  std::optional<std::uint64_t> total;  // none when the server did not say
  DownloadState state = DownloadState::Running;
  std::string error;  // NotSaved: why, in the system's words
};
struct AcceleratorCommand {
  std::uint64_t host_tag = 0;
  std::uint64_t pane_id = 0;
  CommandId command = CommandId::AddressFocus;
};
}  // namespace browser_event

using BrowserEvent =
    std::variant<browser_event::NavigationState, browser_event::NavigationCompleted,
                 browser_event::FocusChanged, browser_event::MoveFocusRequested,
                 browser_event::BrowsingDataCleared, browser_event::Snapshot,
                 browser_event::PagePreview, browser_event::ContextMenu,
                 browser_event::PermissionRequested, browser_event::NewWindowRequested,
                 browser_event::PaneReady, browser_event::HostError,
                 browser_event::ProcessFailed, browser_event::AcceleratorCommand,
                 browser_event::Download>;

}  // namespace vexa::app
