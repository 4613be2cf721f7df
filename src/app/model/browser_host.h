// BrowserHost: what the application asks of the platform's browser panes. One host per window,
// made on demand through a BrowserPlatform and dropped when no browser tab is left. Every call
// is on the UI thread; what happens later comes back as AppEvent::Browser.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "app/model/app_event_sender.h"
#include "app/model/browser_event.h"
#include "app/model/event_queue.h"
#include "app/model/key_combo.h"
#include "app/model/shortcut_registry.h"

namespace vexa::app {

// The runtime preferences every pane gets, in the settings' order.
struct BrowserPreferences {
  bool accelerator_keys = true;
  bool password_autosave = false;
  bool general_autofill = false;
  bool reputation_checking = true;
  bool close_confirmation = true;  // the application's; the host keeps it and never reads it
  std::uint8_t tracking_prevention = 2;  // 0 none to 3 strict
  friend bool operator==(const BrowserPreferences&, const BrowserPreferences&) = default;
};

struct BrowserOptions {
  std::optional<std::string> language;
  std::optional<std::filesystem::path> user_data_folder;  // the command line's override
  BrowserPreferences preferences;
};

// One pane placed by the application's layout, in window pixels.
struct BrowserView {
  std::uint32_t x = 0;
  std::uint32_t y = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint64_t pane_id = 0;
  bool suppressed = false;  // keep the place and the page, show nothing
  bool passive = false;     // shown without pointer input
  friend bool operator==(const BrowserView&, const BrowserView&) = default;
};

namespace browser_command {
struct Navigate { std::string address; };
struct Back {};
struct Forward {};
struct Stop {};
struct Reload {};
struct ZoomBy { double delta = 0.0; };
struct ZoomIn {};
struct ZoomOut {};
struct ZoomReset {};
struct DeleteSelection {};
struct InsertText { std::string text; };
struct SelectAll {};
struct Cut {};  // the field's selection to the clipboard
}  // namespace browser_command

// The tags are the variant's indices.
using BrowserCommand =
    std::variant<browser_command::Navigate, browser_command::Back, browser_command::Forward,
                 browser_command::Stop, browser_command::Reload, browser_command::ZoomBy,
                 browser_command::ZoomIn, browser_command::ZoomOut, browser_command::ZoomReset,
                 browser_command::DeleteSelection, browser_command::InsertText,
                 browser_command::SelectAll, browser_command::Cut>;

// Keys and buttons held with a forwarded mouse event.
struct MouseState {
  bool shift = false;
  bool control = false;
  bool left = false;
  bool middle = false;
  bool right = false;
};

struct MousePoint {
  std::int32_t x = 0;
  std::int32_t y = 0;
};

// Nothing, or the failure's text.
using BrowserResult = std::expected<void, std::string>;

class BrowserHost {
 public:
  virtual ~BrowserHost() = default;

  // Closes panes whose id is not listed, places the views' panes and hides the others.
  virtual BrowserResult sync_views(const std::vector<std::uint64_t>& pane_ids,
                                   const std::vector<BrowserView>& views) = 0;
  // Outcomes arrive as BrowserEvent::Snapshot; a pane is captured once per token.
  virtual void capture_snapshot(const std::vector<BrowserView>& views, std::uint64_t token) = 0;
  virtual void cancel_snapshot(std::uint64_t pane_id, std::uint64_t token) = 0;
  virtual BrowserResult page_preview(std::uint64_t pane_id, std::uint32_t max_width,
                                     std::uint32_t max_height) = 0;
  virtual void cancel_page_preview(std::uint64_t pane_id) = 0;
  virtual BrowserResult set_preferences(const BrowserPreferences& preferences) = 0;
  // Completion arrives as BrowserEvent::BrowsingDataCleared.
  virtual BrowserResult clear_browsing_data() = 0;
  virtual void release_pending() = 0;
  virtual bool has_panes() const = 0;
  // Every pane with the address it was last told to load ("about:blank" when none).
  virtual std::vector<std::pair<std::uint64_t, std::string>> pane_ids() const = 0;
  virtual BrowserResult parent_moved() = 0;
  // A new pane loads the address; an existing one navigates to it.
  virtual BrowserResult open_pane(std::uint64_t pane_id, const std::string& address) = 0;
  virtual BrowserResult editing_command(std::uint64_t pane_id, const BrowserCommand& command) = 0;
  // Stops a running download (BrowserEvent::Download) and removes what it saved.
  virtual void cancel_download(std::uint64_t download_id) = 0;
  // True when the pane took focus; false when it does not exist yet.
  virtual std::expected<bool, std::string> focus(std::uint64_t pane_id, std::uint8_t reason) = 0;
  virtual void activate_window() = 0;
  virtual void set_capture() = 0;
  virtual BrowserResult release_capture() = 0;
  // The pointer operations answer whether the event reached a pane.
  virtual std::expected<bool, std::string> mouse_move(std::uint64_t pane_id, MousePoint at,
                                                      MouseState state) = 0;
  virtual std::expected<bool, std::string> mouse_leave(std::uint64_t pane_id) = 0;
  virtual std::expected<bool, std::string> mouse_leave_all() = 0;
  virtual std::expected<bool, std::string> mouse_button(std::uint64_t pane_id,
                                                        std::uint8_t button, std::uint8_t action,
                                                        MousePoint at, MouseState state) = 0;
  virtual std::expected<bool, std::string> mouse_wheel(std::uint64_t pane_id, std::uint8_t axis,
                                                       std::uint32_t delta, MousePoint at,
                                                       MouseState state) = 0;
};

// The platform's handle on browser panes: makes hosts and answers permission questions.
class BrowserPlatform {
 public:
  virtual ~BrowserPlatform() = default;
  // host_tag: one more than the last host's, never 0; events of an earlier host carry its tag.
  virtual std::expected<std::unique_ptr<BrowserHost>, std::string> create_browser_host(
      AppEventSender events, BrowserOptions options, std::uint64_t host_tag) = 0;
  // Where the pages' data is kept: the override, else the default folder; none when no
  // folder can be named (the panes then keep nothing on disk).
  virtual std::optional<std::filesystem::path> user_data_folder(
      const std::optional<std::filesystem::path>& override_folder) = 0;
  // The keys a page does not get: the first matching pair wins, and a match is reported as
  // BrowserEvent::AcceleratorCommand.
  virtual void set_browser_shortcuts(std::vector<std::pair<KeyCombo, CommandId>> table) = 0;
  // The user's answer to BrowserEvent::PermissionRequested; false when it was not pending.
  virtual bool answer_permission_request(std::uint64_t request_id, bool allow) = 0;
};

}  // namespace vexa::app
