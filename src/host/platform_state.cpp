/*
 * Answers the application's requests to the platform through GTK, GIO and the host's own helpers.
 * Construction also brings the desktop entry up to date, on a separate thread where one can be
 * started. The window is shared by the picker, badge, bell, clipboard and browser, which take
 * their GTK window or display from it. Files and links are opened by the desktop's default
 * handlers, and showing a file in its folder is tried over D-Bus first, with the plain folder as
 * the way out. Requests that can fail report it by a false, null or error result, or quietly do
 * nothing.
 */
#include "host/platform_state.h"

#include "app/model/preferences_store.h"
#include "base/product_name.h"
#include "base/runtime_thread.h"
#include "host/browser_module.h"
#include "host/clipboard.h"
#include "host/desktop_entry.h"
#include "host/glib_ptr.h"
#include "host/image_decoding.h"
#include "host/machine/container_service.h"
#include "host/outgoing_file_drag.h"
#include "host/secret_service_store.h"
#include "host/shells/shell_catalogue.h"
#include "session/transport_channels.h"

#include <gio/gio.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <utility>

namespace vexa::host {

namespace {

// Draws the icon and writes the entry where they are missing or differ.
void install_entry(const std::filesystem::path& data_home, const std::filesystem::path& executable,
                   const std::function<std::vector<uint8_t>()>& draw_icon) {
  const std::vector<uint8_t> icon = draw_icon();
  // Four bytes make a pixel and the icon is square: 16384 bytes are 4096 pixels, so the side is
  // 64. Rounding keeps a root that falls just short of a whole number from losing a pixel.
  const auto size = static_cast<std::uint32_t>(std::lround(std::sqrt(icon.size() / 4.0)));
  // A drawing without pixels leaves the existing entry alone.
  if (!icon.empty()) (void)install_desktop_entry(data_home, executable, icon, size);
}

}  // namespace

// Members are initialised in the order the header declares them, and two steps depend on it:
// picker_ reads window_, and it moves the sender away after notifier_ has copied it.
PlatformState::PlatformState(std::shared_ptr<HostWindow> window, asio::any_io_executor runtime,
                             app::AppEventSender sender,
                             std::optional<std::filesystem::path> browser_data,
                             std::function<std::vector<uint8_t>()> desktop_icon, bool phone)
    : window_(std::move(window)),
      runtime_(std::move(runtime)),
      notifier_(sender),
      badge_(std::string(base::kProductName) + ".desktop"),
      picker_(window_->gtk_window(), std::move(sender)),
      browser_data_(std::move(browser_data)),
      phone_(phone) {
  std::error_code error;
  // The link leads to the running executable. With the error code a failure skips the entry
  // instead of throwing out of the constructor.
  const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error || !desktop_icon) return;
  // Beside the start: drawing the icon, encoding it and comparing the files took milliseconds
  // the first frame waited for. Where no thread can start, here as before.
  auto install = [data_home = user_data_home(), executable, draw = std::move(desktop_icon)] {
    // Works on captured copies and on nothing of the object, so it may still be running when the
    // PlatformState is gone.
    install_entry(data_home, executable, draw);
  };
  // The lambda is passed as an lvalue, so it is still whole for the direct call when no thread
  // starts.
  if (!base::start_plain_runtime_thread("desktop-entry", install)) install();
}

std::chrono::milliseconds PlatformState::double_click_time() {
  // Stays at 400 when there are no settings to ask, as without a display.
  int ms = 400;
  if (GtkSettings* settings = gtk_settings_get_default()) g_object_get(settings, "gtk-double-click-time", &ms, nullptr);
  // A setting of 0 or less becomes 1, so callers always get a positive time.
  return std::chrono::milliseconds(std::max(ms, 1));
}

namespace {

// The folder, opened by the desktop's handler for folders.
void open_folder(const std::filesystem::path& folder) {
  GFreePtr<char> uri(g_filename_to_uri(folder.c_str(), nullptr, nullptr));
  // Launch errors are dropped: this is already the last resort of reveal_file, with nothing to
  // fall back to.
  if (uri) g_app_info_launch_default_for_uri(uri.get(), nullptr, nullptr);
}

}  // namespace

void PlatformState::reveal_settings_file() { reveal_file(app::preferences_path()); }

bool PlatformState::open_file(const std::filesystem::path& file) {
  GFreePtr<char> uri(g_filename_to_uri(file.c_str(), nullptr, nullptr));
  // False both for a path that cannot be made a URI, such as a relative one, and for a launch that
  // failed.
  return uri && open_url(uri.get());
}

void PlatformState::reveal_file(const std::filesystem::path& file) {
  std::error_code error;
  // A file that does not exist gives no URI, and its folder is opened instead. That covers a
  // settings file that has not been written yet.
  GFreePtr<char> uri(std::filesystem::exists(file, error) ? g_filename_to_uri(file.c_str(), nullptr, nullptr)
                                                          : nullptr);
  // Waits for the connection to the session bus, and gives null where there is none.
  GObjectPtr<GDBusConnection> bus = GObjectPtr<GDBusConnection>::adopt(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr));
  if (!uri || !bus) {
    open_folder(file.parent_path());
    return;
  }
  // The closing null is needed: "^as" in the call's format reads strings up to it. The array
  // itself is not needed after g_variant_new returns.
  const char* items[] = {uri.get(), nullptr};
  // Answered later: a file manager that is not there makes the call fail, and the folder opens.
  auto answered = +[](GObject* source, GAsyncResult* result, gpointer data) {
    // The callback owns the folder's path and frees it on both ways out. It uses nothing of the
    // PlatformState, so the reply may come after that is gone.
    std::unique_ptr<std::filesystem::path> folder(static_cast<std::filesystem::path*>(data));
    // A null reply is all that has to be known of a failure, so no error is asked for.
    GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, nullptr);
    if (reply != nullptr) {
      g_variant_unref(reply);
      return;
    }
    open_folder(*folder);
  };
  // Returns at once; the path is allocated because the reply arrives after this function's locals
  // are gone. The timeout of -1 is GDBus's default.
  g_dbus_connection_call(bus.get(), "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
                         "org.freedesktop.FileManager1", "ShowItems", g_variant_new("(^ass)", items, ""), nullptr,
                         G_DBUS_CALL_FLAGS_NONE, -1, nullptr, answered, new std::filesystem::path(file.parent_path()));
}

std::shared_ptr<app::BrowserPlatform> PlatformState::browser_platform() {
  // The loaded module is kept and shared by later calls. If loading gave null, the next call tries
  // again.
  if (!browser_) {
    browser_ = load_browser_module(window_, browser_data_);
  }
  return browser_;
}

bool PlatformState::open_url(std::string_view url) {
  GError* raw = nullptr;
  // A string_view need not end in a null character, so it is copied into a string for the C call.
  const bool launched = g_app_info_launch_default_for_uri(std::string(url).c_str(), nullptr, &raw);
  // Held only so that an error set by the launch is freed.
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

session::TransportChannels PlatformState::spawn_shell(uint16_t columns, uint16_t rows,
                                                     const session::ShellKind& kind) {
  return shells::launch_shell(runtime_, columns, rows, kind);
}

std::unique_ptr<app::AppClipboard> PlatformState::open_clipboard() {
  GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window_->gtk_window()));
  // Callers have to expect null: without a display there is no clipboard to wrap.
  if (display == nullptr) return nullptr;
  return std::make_unique<Clipboard>(display);
}

void PlatformState::beep(bool sound, bool) {
  GtkWindow* window = window_->gtk_window();
  // Only `sound` counts: beep(false, true) does nothing, as the second argument is ignored.
  if (!sound || window == nullptr) return;
  if (GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window))) gdk_display_beep(display);
}

void PlatformState::show_toast(const app::ToastRequest& toast) {
  notifier_.show(toast);
  // Rings whether or not the notification could be shown, since no result of show is looked at.
  beep(true, false);
}

void PlatformState::remove_session_toasts(std::uint64_t session) { notifier_.withdraw(session); }

void PlatformState::set_taskbar_badge(const app::TaskbarBadge& badge) { badge_.apply(window_->gtk_window(), badge); }

std::shared_ptr<vexa::machine::ContainerService> PlatformState::container_service(vexa::machine::JobPoster post,
                                                                        vexa::machine::EngineChangePoster changed) {
  // Inside vexa::host the name machine means vexa::host::machine, which is why the types of the
  // other namespace are written out as vexa::machine.
  return machine::container_service_new(std::move(post), std::move(changed));
}

std::shared_ptr<transport::SecretStore> PlatformState::secret_store() {
  // Each call makes a new store; unlike the browser module, none is kept here.
  return std::make_shared<SecretServiceStore>();
}

std::unique_ptr<app::DragRequest> PlatformState::file_drag_source(std::shared_ptr<transport::OutgoingDrag> drag,
                                                                  std::string label) {
  return std::make_unique<OutgoingFileDrag>(std::move(drag), std::move(label));
}

std::expected<terminal::RgbaImage, std::string> PlatformState::decode_picture(std::span<const std::uint8_t> bytes,
                                                                               std::uint32_t max_side) {
  // One limit serves as both width and height of the box.
  auto decoded = decode_image(bytes, FitBox{max_side, max_side});
  if (!decoded) return std::unexpected(std::move(decoded.error()));
  // Width and height are those of the decoded picture, not of the box, and the pixels are moved
  // rather than copied.
  return terminal::RgbaImage{std::move(decoded->rgba), 0, decoded->width, decoded->height};
}

}  // namespace vexa::host
