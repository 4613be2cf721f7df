#include "main/run_main.h"

#include "app/model/preferences_store.h"
#include "base/free_heap.h"
#include "base/text.h"
#include "host/app_instance.h"
#include "host/host_window.h"
#include "host/image_decoding.h"
#include "host/machine/machine_identity.h"
#include "host/machine/machine_leaver.h"
#include "host/machine/machine_session.h"
#include "host/text/font_check.h"
#include "main/app_icon.h"
#include "main/command_line.h"
#include "main/window_loop.h"
#include "render/theme.h"
#include "vt/kitty_graphics_image.h"

#include <glib.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace vexa::main {

namespace {

void write_all(std::FILE* stream, const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stream);
  std::fflush(stream);
}

}  // namespace

int run_main(int argc, char** argv, Driver::StartApp start) {
  // A quitting instance started this process to stop the machine after it: no window.
  if (const auto left = host::machine::run_machine_leaver(argc, argv)) return *left;
  base::configure_heap();
  std::vector<std::string> args(argv + 1, argv + argc);
  const char* scale_variable = std::getenv(std::string(kScaleVariable).c_str());
  const CommandLineOutcome outcome = parse_command_line(
      args, scale_variable ? std::optional<std::string_view>(scale_variable) : std::nullopt);
  if (const auto* error = std::get_if<CommandLineError>(&outcome)) {
    write_all(stderr, std::string(kProductName) + ": " + error_text(*error) + "\n");
    return 2;
  }
  if (std::holds_alternative<ShowHelp>(outcome)) {
    write_all(stdout, usage_text());
    return 0;
  }
  if (std::holds_alternative<ShowVersion>(outcome)) {
    write_all(stdout, version_text());
    return 0;
  }
  const CommandLine& line = std::get<CommandLine>(outcome);
  // Files go to the running program when there is one: this start then ends without a window.
  // A start without files runs a window of its own, as it always has.
  host::AppInstance instance{std::string(base::kApplicationId)};
  std::vector<std::string> files = host::AppInstance::absolute_paths(line.files);
  if (instance.remote() && !files.empty()) return instance.open_in_owner(files) ? 0 : 1;
  // Before the toolkit starts: it names the window's class (WM_CLASS on X11, the app id on
  // Wayland) after the program, which window managers and taskbars look windows up by.
  const std::string name(kProductName);
  g_set_prgname(name.c_str());
  g_set_application_name(name.c_str());
  std::future<bool> font_found = host::text::look_for_primary_family();
  // Before any terminal exists.
  vt::install_png_decoder(&host::decode_terminal_png);
  const IconPixels icon = draw_app_icon();
  auto window = host::HostWindow::create({line.scale, icon, kIconSize, std::string(kProductName)});
  if (!font_found.get()) {
    // Nothing can be drawn: the window goes before the message shows.
    if (window) window->reset();
    host::text::report_missing_primary_family();
  }
  if (!window) {
    const std::string display_error =
        base::text_format(base::TextId::DisplayNotOpened, {{"error", window.error()}});
    write_all(stderr, "failed to open a window: " + display_error + "\n");
    return 101;
  }
  // The saved theme's background shows until the first frame.
  const app::Settings settings = app::load_startup_preferences().value_or(app::Settings::defaults(true));
  const render::Theme theme(settings.appearance(), true);
  const render::Rgb8 background = theme.palette().window_background.rgb;
  (*window)->set_native_background({background.r, background.g, background.b});
  // The saved [containers] settings decide how a machine started from a tab runs and whether
  // it stays on after the last instance.
  host::machine::set_machine_settings(settings.containers);
  std::optional<std::filesystem::path> browser_data;
  if (line.browser_user_data_dir) browser_data = *line.browser_user_data_dir;
  const char* phone = std::getenv(std::string(kPhoneVariable).c_str());
  run_window_loop(std::move(*window), std::move(start), std::move(browser_data),
                  phone != nullptr && std::string_view(phone) == "1",
                  instance.remote() ? nullptr : &instance, std::move(files));
  host::machine::close_containers_at_exit();
  return 0;
}

}  // namespace vexa::main
