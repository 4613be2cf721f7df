// PlatformState: the PlatformServices of this platform, over GTK and GIO. Made once, on the
// first resume, and owned by the App from then on.
#pragma once

#include "app/platform_services.h"
#include "host/desktop_notifier.h"
#include "host/browser/web_browser.h"
#include "host/host_window.h"

#include <filesystem>
#include <optional>

#include <memory>

namespace vexa::host {

class PlatformState final : public app::PlatformServices {
 public:
  // browser_data: the command line's folder for the browser panes' data.
  explicit PlatformState(std::shared_ptr<HostWindow> window,
                         std::optional<std::filesystem::path> browser_data = std::nullopt);

  // A desktop window with a frame of the application's own and the default shortcut keys.
  app::StartupFlags startup_flags() override { return {true, true, 0}; }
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
  session::TransportChannels spawn_shell(const asio::any_io_executor& runtime,
                                         uint16_t columns, uint16_t rows,
                                         const session::ShellKind& kind) override;
  // The window's display clipboard.
  std::unique_ptr<app::AppClipboard> open_clipboard() override;
  // The display's bell; a desktop has nothing that vibrates.
  void beep(bool sound, bool vibration) override;
  // Through the desktop's notification service, with the bell after it.
  void show_toast(const app::ToastRequest& toast) override;
  void remove_session_toasts(std::uint64_t session) override;
  // WebKitGTK panes with the desktop's save dialog; made on first use.
  std::shared_ptr<app::BrowserPlatform> browser_platform() override;
  // The per-user Podman machine's service.
  std::shared_ptr<app::ContainerService> container_service(app::JobPoster post,
                                                           app::EngineChangePoster changed) override;

 private:
  std::shared_ptr<HostWindow> window_;
  DesktopNotifier notifier_;
  std::optional<std::filesystem::path> browser_data_;
  std::shared_ptr<browser::WebBrowserPlatform> browser_;
};

}  // namespace vexa::host
