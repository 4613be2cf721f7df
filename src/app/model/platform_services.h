// PlatformServices: what the application asks of the operating system besides the window
// (start-up flags, the usable content area, opening links, and, as their issues add them,
// shells, stores, notifications, pickers and keyboard helpers). The window host implements it;
// the App owns it and calls it on the UI thread.
#pragma once


#include <chrono>
#include <cstdint>
#include <filesystem>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/model/app_clipboard.h"
#include "app/model/browser_host.h"
#include "app/model/preferences_store.h"
#include "app/model/window_event_handler.h"
#include "machine/container_service.h"
#include "render/ui_palette.h"
#include "session/launch_labels.h"
#include "session/transport_session.h"
#include "terminal/image_placement.h"
#include "transport/local_files.h"
#include "transport/secret_store.h"

namespace vexa::transport {
class OutgoingDrag;
}  // namespace vexa::transport

namespace vexa::app {

struct StartupFlags {
  bool desktop = true;    // false selects the touch (phone) layout
  bool own_frame = true;  // the application draws its own window frame
  std::uint8_t keyboard_style = 0;  // which set of default shortcut keys applies

  friend bool operator==(const StartupFlags&, const StartupFlags&) = default;
};

// The part of the client area the application may use, in client pixels.
struct ContentArea {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  bool soft_keyboard_shown = false;

  friend bool operator==(const ContentArea&, const ContentArea&) = default;
};

// What the window's taskbar entry shows: how many sessions wait (an urgent mark while the window
// is not active) and the focused session's progress.
struct TaskbarBadge {
  std::uint64_t waiting = 0;
  bool urgent = false;
  std::optional<std::uint8_t> progress;  // percent 0..100; none hides it
  friend bool operator==(const TaskbarBadge&, const TaskbarBadge&) = default;
};

// A system notification for a session's alert.
struct ToastRequest {
  std::string title;     // the heading
  std::string subtitle;  // follows the title in the heading when it says more than the body
  std::string body;
  std::uint64_t session = 0;  // the identity of the session it belongs to
  friend bool operator==(const ToastRequest&, const ToastRequest&) = default;
};

class PlatformServices {
 public:
  virtual ~PlatformServices() = default;

  virtual StartupFlags startup_flags() = 0;
  virtual ContentArea content_area(std::uint32_t width, std::uint32_t height) = 0;
  // Whether the system accepted the link.
  virtual bool open_url(std::string_view url) = 0;
  // The store of the settings file, with every section.
  virtual PreferencesStore preferences_store() = 0;
  // What the window shows until the first frame: the palette's window background.
  virtual void set_window_background(const render::UiPalette& palette) = 0;
  // The local shells offered, the user's login shell first.
  virtual std::vector<session::ShellKind> local_shells() = 0;
  // Starts a local shell or container terminal of that size; one that cannot start still
  // answers channels, whose output says why.
  virtual session::TransportChannels spawn_shell(std::uint16_t columns, std::uint16_t rows,
                                                 const session::ShellKind& kind) = 0;
  // The system clipboard; none when the platform has none.
  virtual std::unique_ptr<AppClipboard> open_clipboard() = 0;
  // Rings the bell: a sound, a vibration, or both. Failures are silent.
  virtual void beep(bool sound, bool vibration) = 0;
  // Shows the notification, replacing one shown before for the same session; failures are
  // silent. remove_session_toasts withdraws what is still shown for the session.
  virtual void show_toast(const ToastRequest& toast) = 0;
  virtual void remove_session_toasts(std::uint64_t session) = 0;
  // Applies the badge when it differs from the one applied last; failures are silent and the
  // next call tries again.
  virtual void set_taskbar_badge(const TaskbarBadge& badge) = 0;
  // The longest gap between the clicks of a double click.
  virtual std::chrono::milliseconds double_click_time() = 0;
  // Opens a picker without waiting for it; its outcome comes as AppEvent::FileDialogResult
  // events with the request id. A picker still open when another is asked for closes with a
  // failure message. False when no picker could be opened (no event follows).
  virtual bool pick_files(std::uint64_t request) = 0;
  virtual bool pick_folder(std::uint64_t request) = 0;
  // Shows the settings file in the desktop's file manager (its folder when it is missing).
  virtual void reveal_settings_file() = 0;
  // Shows the file in the desktop's file manager, else opens its folder.
  virtual void reveal_file(const std::filesystem::path& file) = 0;
  // Opens the file in the desktop's application for it; whether one was started.
  virtual bool open_file(const std::filesystem::path& file) = 0;
  // Browser panes; none on a platform without them.
  virtual std::shared_ptr<BrowserPlatform> browser_platform() { return nullptr; }
  // The pixels of a PNG, JPEG, GIF, BMP or WebP picture, told apart by their leading bytes and
  // scaled down to fit max_side x max_side; a header claiming an oversized picture is refused
  // before anything is decoded. The decoder's reason when it cannot.
  virtual std::expected<terminal::RgbaImage, std::string> decode_picture(std::span<const std::uint8_t> /*bytes*/,
                                                                          std::uint32_t /*max_side*/) {
    return std::unexpected(std::string("no picture decoder"));
  }
  // A drag of remote items out of the window, for the window to start: the drag's worker
  // fetches them when the receiver asks. `label` names them beside the pointer. None where
  // files cannot be dragged out.
  virtual std::unique_ptr<DragRequest> file_drag_source(std::shared_ptr<transport::OutgoingDrag> /*drag*/,
                                                        std::string /*label*/) {
    return nullptr;
  }
  // The local disk as transfers and file pages reach it; one shared instance.
  virtual std::shared_ptr<const transport::LocalFileOperations> local_files() { return transport::posix_local_files(); }
  // The container machine's service, posting job outcomes and engine changes through the two
  // posters; asked once. None on a platform without containers.
  virtual std::shared_ptr<machine::ContainerService> container_service(machine::JobPoster /*post*/,
                                                              machine::EngineChangePoster /*changed*/) {
    return nullptr;
  }
  // Where saved servers' passwords are kept between runs; asked once. None on a platform
  // without a secret service.
  virtual std::shared_ptr<transport::SecretStore> secret_store() { return nullptr; }
};

}  // namespace vexa::app
