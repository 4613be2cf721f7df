// StandInPlatform: the platform of a feature tested alone. It starts in the desktop layout and
// has no shells, no clipboard and no pickers; what it is asked to show, ring or open goes
// nowhere. A test that needs one of these answers overrides it.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string_view>
#include <vector>

#include "app/model/platform_services.h"
#include "session/transport_channels.h"

namespace vexa::app::testing {

class StandInPlatform : public PlatformServices {
 public:
  StartupFlags startup_flags() override { return {}; }
  ContentArea content_area(std::uint32_t, std::uint32_t) override { return {}; }
  bool open_url(std::string_view) override { return false; }
  PreferencesStore preferences_store() override { return PreferencesStore("", false, false); }
  void set_window_background(const render::UiPalette&) override {}
  std::vector<session::ShellKind> local_shells() override { return {}; }
  session::TransportChannels spawn_shell(std::uint16_t, std::uint16_t,
                                         const session::ShellKind&) override {
    return {};
  }
  std::unique_ptr<AppClipboard> open_clipboard() override { return nullptr; }
  void beep(bool, bool) override {}
  void show_toast(const ToastRequest&) override {}
  void remove_session_toasts(std::uint64_t) override {}
  void set_taskbar_badge(const TaskbarBadge&) override {}
  std::chrono::milliseconds double_click_time() override { return {}; }
  bool pick_files(std::uint64_t) override { return false; }
  bool pick_folder(std::uint64_t) override { return false; }
  void reveal_settings_file() override {}
  void reveal_file(const std::filesystem::path&) override {}
  bool open_file(const std::filesystem::path&) override { return false; }
};

}  // namespace vexa::app::testing
