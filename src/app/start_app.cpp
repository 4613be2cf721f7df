#include "app/start_app.h"

#include "app/app_core.h"
#include "app/app_parts.h"
#include "app/model/dock_tree.h"
#include "app/model/launcher.h"
#include "app/model/settings.h"
#include "app/pages/settings_pages.h"
#include "app/session_open.h"
#include "app/ssh/forwards_page.h"
#include "app/ssh/known_hosts_page.h"
#include "app/ssh/remote_files_opener.h"
#include "app/ssh/server_list_pages.h"
#include "app/ssh/ssh_keys_page.h"
#include "app/ssh/ssh_servers_page.h"
#include "app/ssh/transfers_page.h"
#include "render/renderer.h"
#include "render/scene_assembly.h"
#include "render/theme.h"
#include "transport/ssh_services.h"

namespace vexa::app {

transport::SshEventSink ssh_event_sink(AppEventSender sender) {
  return [sender = std::move(sender)](transport::SshEvent event) {
    push_app_event(sender, AppEvent::Ssh{std::move(event)});
  };
}

void register_ssh_pages(AppCore& app) {
  std::shared_ptr<transport::SshServices> services = app.ssh_services();
  if (!services) return;
  // Without a home folder the catalog says so on the page; the path is then only a hint.
  const std::filesystem::path config =
      services->ssh_dir() ? *services->ssh_dir() / "config" : std::filesystem::path("~/.ssh/config");
  app.set_page_opener(Applet::Servers, [services, config](const LaunchRequest&) -> std::unique_ptr<Page> {
    return std::make_unique<ServersPage>(services, config);
  });
  app.set_page_opener(Applet::SftpServers, [services](const LaunchRequest&) -> std::unique_ptr<Page> {
    return std::make_unique<FilesPage>(services);
  });
  // In desktop mode the home page only points at the new-tab button.
  const bool plain = app.window_state().desktop_mode;
  app.set_page_opener(Applet::Home, [services, plain](const LaunchRequest&) -> std::unique_ptr<Page> {
    return std::make_unique<HomePage>(services, plain);
  });
}

std::expected<std::unique_ptr<App>, std::string> start_app(StartupArguments args) {
  const StartupFlags flags = args.platform->startup_flags();
  const bool desktop = flags.desktop;
  // Settings that cannot be loaded give the defaults; the store keeps the unreadable file.
  const Settings settings =
      args.platform->preferences_store().load().value_or(Settings::defaults(desktop));
  const render::Theme theme(settings.appearance(), desktop);
  const render::UiPalette& palette = theme.palette();
  args.platform->set_window_background(palette);
  // The browser commands exist only where browser panes do.
  ShortcutBindings shortcuts = new_shortcut_bindings(
      static_cast<KeyboardStyle>(flags.keyboard_style), args.platform->browser_platform() != nullptr);
  load_shortcut_overrides(shortcuts, settings.shortcut_overrides);

  const PixelSize size = args.window->inner_size();
  const double scale = args.window->scale_factor();
  auto backend = args.window->create_surface(
      {palette.font_family, palette.font_weight, size.width, size.height, scale, !desktop});
  if (!backend) return std::unexpected(backend.error());
  auto renderer = std::make_unique<render::Renderer>(std::move(*backend), size.width, size.height,
                                                     scale, args.clock, palette);

  // The saved forwards live beside the settings file. The hub's events reach the UI thread as
  // application events.
  const std::filesystem::path settings_folder =
      args.platform->preferences_store().path().parent_path();
  std::optional<std::filesystem::path> forwards_file;
  if (!settings_folder.empty()) forwards_file = settings_folder / "ssh-forwards.db";
  auto ssh_services = transport::SshServices::create(ssh_event_sink(args.sender), std::move(forwards_file));
  ssh_services->set_secret_store(args.platform->secret_store());
  ssh_services->forwards().start_saved_forwards();

  const FontSizes fonts = font_sizes(*renderer, palette);

  auto app = std::make_unique<AppCore>(
      AppParts{std::move(args.clock), std::move(args.sender), std::move(args.window),
               std::move(args.platform), std::move(shortcuts), std::move(renderer), settings,
               palette, fonts},
      std::move(ssh_services));
  app->set_page_opener(Applet::Forwards, forwards_page_opener(app->ssh_services()));
  app->set_page_opener(Applet::KnownHosts, known_hosts_page_opener(app->ssh_services()));
  app->set_page_opener(Applet::SshKeys, ssh_keys_page_opener(app->ssh_services()));
  register_settings_pages(*app);
  register_transfers_page(*app);
  WindowState& state = app->window_state();
  state.desktop_mode = desktop;
  state.client_width = size.width;
  state.client_height = size.height;
  app->relayout();
  register_ssh_pages(*app);
  app->set_page_opener(Applet::RemoteFiles, remote_folder_opener(app->ssh_services(), app->clock()));
  // The first session: the shell used last, else the first offered.
  PlatformServices& platform = app->platform();
  const std::vector<session::ShellKind> shells = platform.local_shells();
  app->open_initial_session(resolve_shell_choice(settings.last_shell, shells));
  app->enable_text_input();
  return std::make_unique<App>(std::move(app));
}

}  // namespace vexa::app
