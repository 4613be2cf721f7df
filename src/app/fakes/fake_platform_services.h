// FakePlatformServices: PlatformServices for tests. Public fields set the answers and record
// the calls.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/model/launcher.h"
#include "app/model/platform_services.h"
#include "session/transport_channels.h"

namespace vexa::app {

class FakePlatformServices : public PlatformServices {
 public:
  StartupFlags flags;
  bool accept_urls = true;
  // A soft keyboard this high is up: the content area ends above it.
  std::optional<std::uint32_t> soft_keyboard_height;

  // Where preferences_store() reads and writes; missing, it loads the defaults. The default
  // can never be created, not even by root: a test that saves must name a folder of its own,
  // or one test's saved settings would change the next one's defaults.
  std::filesystem::path preferences_file = "/dev/null/vexa-fake/vexa.ini";

  std::vector<std::string> opened_urls;
  std::vector<render::Rgb8> window_backgrounds;
  // The channels spawn_shell answers; without it, channels with every end absent.
  std::function<session::TransportChannels(std::uint16_t columns, std::uint16_t rows,
                                           const session::ShellKind& kind)>
      shells;
  struct ShellStart {
    std::uint16_t columns = 0;
    std::uint16_t rows = 0;
    session::ShellKind kind;
  };
  std::vector<ShellStart> shell_starts;
  std::vector<session::ShellKind> shells_offered{session::LoginShell{"/bin/sh"}};
  // What open_clipboard answers; without it, no clipboard.
  std::function<std::unique_ptr<AppClipboard>()> clipboard;
  struct Beep {
    bool sound = false;
    bool vibration = false;
    friend bool operator==(const Beep&, const Beep&) = default;
  };
  std::vector<Beep> beeps;
  std::vector<ToastRequest> toasts;
  std::vector<std::uint64_t> toast_removals;
  std::vector<TaskbarBadge> badges;  // each change
  std::chrono::milliseconds double_click{500};
  int reveals = 0;
  struct Pick {
    std::uint64_t request = 0;
    bool folder = false;
    friend bool operator==(const Pick&, const Pick&) = default;
  };
  std::vector<Pick> picks;
  // Runs as each picker is asked for (a test answers it with FileDialogResult events).
  std::function<void(const Pick&)> on_pick;
  // What container_service answers; without it, no container service.
  std::function<std::shared_ptr<machine::ContainerService>(machine::JobPoster, machine::EngineChangePoster)> containers;

  StartupFlags startup_flags() override;
  // The whole client area, as a desktop window has it.
  ContentArea content_area(std::uint32_t width, std::uint32_t height) override;
  bool open_url(std::string_view url) override;
  PreferencesStore preferences_store() override;
  void set_window_background(const render::UiPalette& palette) override;
  std::vector<session::ShellKind> local_shells() override { return shells_offered; }
  session::TransportChannels spawn_shell(std::uint16_t columns, std::uint16_t rows,
                                         const session::ShellKind& kind) override;
  std::unique_ptr<AppClipboard> open_clipboard() override {
    return clipboard ? clipboard() : nullptr;
  }
  void beep(bool sound, bool vibration) override { beeps.push_back({sound, vibration}); }
  void show_toast(const ToastRequest& toast) override { toasts.push_back(toast); }
  void remove_session_toasts(std::uint64_t session) override { toast_removals.push_back(session); }
  void set_taskbar_badge(const TaskbarBadge& badge) override {
    if (badges.empty() || badges.back() != badge) badges.push_back(badge);
  }
  std::chrono::milliseconds double_click_time() override { return double_click; }
  void reveal_settings_file() override { ++reveals; }
  void reveal_file(const std::filesystem::path& file) override { revealed_files.push_back(file); }
  bool open_file(const std::filesystem::path& file) override {
    opened_files.push_back(file);
    return true;
  }
  std::vector<std::filesystem::path> revealed_files;
  std::vector<std::filesystem::path> opened_files;
  bool pick_files(std::uint64_t request) override {
    picks.push_back({request, false});
    if (on_pick) on_pick(picks.back());
    return true;
  }
  bool pick_folder(std::uint64_t request) override {
    picks.push_back({request, true});
    if (on_pick) on_pick(picks.back());
    return true;
  }
  std::shared_ptr<machine::ContainerService> container_service(machine::JobPoster post, machine::EngineChangePoster changed) override {
    return containers ? containers(std::move(post), std::move(changed)) : nullptr;
  }
  // The drags out the App asked for, with their labels; each gets a plain request.
  std::vector<std::pair<std::shared_ptr<transport::OutgoingDrag>, std::string>> drags_out;
  std::unique_ptr<DragRequest> file_drag_source(std::shared_ptr<transport::OutgoingDrag> drag,
                                                std::string label) override {
    drags_out.emplace_back(std::move(drag), std::move(label));
    return std::make_unique<DragRequest>();
  }
};

// A terminal launch of the login shell the fake offers.
LaunchRequest fake_shell_request();

}  // namespace vexa::app
