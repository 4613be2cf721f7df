#include "host/platform_state.h"

#include "host/clipboard.h"
#include "host/glib_ptr.h"
#include "host/machine/container_service.h"
#include "host/shells/shell_catalogue.h"

#include <gio/gio.h>

#include <string>

namespace vexa::host {

PlatformState::PlatformState(std::shared_ptr<HostWindow> window,
                             std::optional<std::filesystem::path> browser_data)
    : window_(std::move(window)), browser_data_(std::move(browser_data)) {}

std::shared_ptr<app::BrowserPlatform> PlatformState::browser_platform() {
  if (!browser_) {
    browser_ = std::make_shared<browser::WebBrowserPlatform>(
        window_, browser::native_save_dialog(window_->gtk_window()), browser_data_);
  }
  return browser_;
}

bool PlatformState::open_url(std::string_view url) {
  GError* raw = nullptr;
  const bool launched = g_app_info_launch_default_for_uri(std::string(url).c_str(), nullptr, &raw);
  GErrorPtr error(raw);
  return launched;
}

void PlatformState::set_window_background(const render::UiPalette& palette) {
  const render::Rgb8 rgb = palette.window_background.rgb;
  window_->set_native_background({rgb.r, rgb.g, rgb.b});
}

std::vector<session::ShellKind> PlatformState::local_shells() {
  return shells::local_shells_list();
}

session::TransportChannels PlatformState::spawn_shell(const asio::any_io_executor& runtime,
                                                     uint16_t columns, uint16_t rows,
                                                     const session::ShellKind& kind) {
  return shells::launch_shell(runtime, columns, rows, kind);
}

std::unique_ptr<app::AppClipboard> PlatformState::open_clipboard() {
  GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window_->gtk_window()));
  if (display == nullptr) return nullptr;
  return std::make_unique<Clipboard>(display);
}

void PlatformState::beep(bool sound, bool) {
  GtkWindow* window = window_->gtk_window();
  if (!sound || window == nullptr) return;
  if (GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window))) gdk_display_beep(display);
}

void PlatformState::show_toast(const app::ToastRequest& toast) {
  notifier_.show(toast);
  beep(true, false);
}

void PlatformState::remove_session_toasts(std::uint64_t session) { notifier_.withdraw(session); }

std::shared_ptr<app::ContainerService> PlatformState::container_service(app::JobPoster post,
                                                                        app::EngineChangePoster changed) {
  return machine::container_service_new(std::move(post), std::move(changed));
}

}  // namespace vexa::host
