// PlatformState: the PlatformServices of this platform, over GTK and GIO. Made once, on the
// first resume, and owned by the App from then on.
#pragma once

#include "app/model/platform_services.h"
#include "host/desktop_notifier.h"
#include "host/file_picker.h"
#include "host/host_window.h"
#include "host/taskbar_badge.h"
#include "session/transport_channels.h"

#include <asio/any_io_executor.hpp>
#include <filesystem>
#include <functional>
#include <optional>

#include <memory>

namespace vexa::host {

class PlatformState final : public app::PlatformServices {
 public:
  // browser_data: the command line's folder for the browser panes' data; desktop_icon: draws
  // the RGBA pixels of the square icon the desktop entry names. The desktop entry, which the
  // notification service and file managers name the program by, is brought up to date on a
  // thread of its own; a failed write leaves the program as it is.
  // Pickers post their outcome through the sender.
  PlatformState(std::shared_ptr<HostWindow> window, asio::any_io_executor runtime,
                app::AppEventSender sender,
                std::optional<std::filesystem::path> browser_data = std::nullopt,
                std::function<std::vector<uint8_t>()> desktop_icon = {}, bool phone = false);

  // A window with a frame of the application's own and the default shortcut keys, in the
  // desktop layout unless started as a phone.
  app::StartupFlags startup_flags() override { return {!phone_, true, 0}; }
  // The whole client area.
  app::ContentArea content_area(uint32_t width, uint32_t height) override {
    return {0, 0, width, height, false};
  }
  // Hands the link to the desktop's default handler; whether it took it.
  bool open_url(std::string_view url) override;
  app::PreferencesStore preferences_store() override { return app::preferences_store_new(true, true); }
  void set_window_background(const render::UiPalette& palette) override;
  std::vector<session::ShellKind> local_shells() override;
  // A shell on a pseudo-terminal.
  session::TransportChannels spawn_shell(uint16_t columns, uint16_t rows,
                                         const session::ShellKind& kind) override;
  // The window's display clipboard.
  std::unique_ptr<app::AppClipboard> open_clipboard() override;
  // The display's bell; a desktop has nothing that vibrates.
  void beep(bool sound, bool vibration) override;
  // Through the desktop's notification service, with the bell after it.
  void show_toast(const app::ToastRequest& toast) override;
  void remove_session_toasts(std::uint64_t session) override;
  // The urgency hint and the launcher entry's count and progress.
  void set_taskbar_badge(const app::TaskbarBadge& badge) override;
  // The desktop's own setting (GtkSettings).
  std::chrono::milliseconds double_click_time() override;
  // The file manager's ShowItems on the session bus, else the folder opened by its handler.
  void reveal_settings_file() override;
  void reveal_file(const std::filesystem::path& file) override;
  bool open_file(const std::filesystem::path& file) override;
  // GtkFileChooserNative, shown over the window.
  bool pick_files(std::uint64_t request) override { return picker_.open(request, false); }
  bool pick_folder(std::uint64_t request) override { return picker_.open(request, true); }
  // gdk-pixbuf, with the 50-megapixel header check.
  std::expected<terminal::RgbaImage, std::string> decode_picture(std::span<const std::uint8_t> bytes,
                                                                  std::uint32_t max_side) override;
  // WebKitGTK panes with the desktop's save dialog; the module that holds them is loaded when
  // the first browser is made.
  std::shared_ptr<app::BrowserPlatform> browser_platform() override;
  std::unique_ptr<app::DragRequest> file_drag_source(std::shared_ptr<transport::OutgoingDrag> drag,
                                                     std::string label) override;
  // The per-user Podman machine's service.
  std::shared_ptr<vexa::machine::ContainerService> container_service(vexa::machine::JobPoster post,
                                                           vexa::machine::EngineChangePoster changed) override;
  // The desktop's secret service through libsecret.
  std::shared_ptr<transport::SecretStore> secret_store() override;

 private:
  std::shared_ptr<HostWindow> window_;
  asio::any_io_executor runtime_;
  DesktopNotifier notifier_;
  TaskbarBadge badge_;
  FilePicker picker_;
  std::optional<std::filesystem::path> browser_data_;
  std::shared_ptr<app::BrowserPlatform> browser_;
  bool phone_ = false;
};

}  // namespace vexa::host
