// The App's side of its feature classes: the calls their action interfaces list (the focus
// list's FocusListActions), made on the App's own parts (keys, shortcuts, clipboard, docks,
// pages, prompts).
#pragma once

#include "app/app_core.h"

namespace vexa::app {

// Nested in AppCore, which lets its methods reach the App's private members while feature classes
// see only the FocusListActions interface. A new call for a feature is added to that interface
// first, then overridden here.
class AppCore::FeatureHooks final : public FocusListActions {
 public:
  // Stores the reference and calls nothing on the App, so it can be built while the App is still
  // being constructed.
  explicit FeatureHooks(AppCore& app) : app_(app) {}

  bool keyboard_in_use() const override;
  std::uint32_t modifiers() const override;
  const ShortcutBindings& shortcuts() const override;
  bool run_chord(const KeyEvent& event, std::uint32_t mods) override;
  bool run_command(CommandId command) override;
  // May return null, and the pointer is only borrowed.
  AppClipboard* clipboard() override;
  void set_soft_keyboard(bool visible) override;
  void close_menu_and_dialog() override;
  // A live reference into the App, not a copy; it must not be kept beyond the App's lifetime.
  std::optional<DockSnapshot>& pinned_view() override;
  bool show_all_sessions() override;
  bool pin_only(SessionId id) override;
  bool confirm_close_tab(const DockPath& path, std::size_t index) override;
  bool rename_session(SessionId id, std::string name) override;
  bool show_session_info(SessionId id) override;
  bool asks_session(SessionId id) const override;
  SessionPreview session_preview(const Session& session) override;
  bool browser_available() const override;
  bool has_applet(Applet applet) const override;
  std::vector<LauncherEntry> openable(std::vector<LauncherEntry> entries) const override;
  std::uint64_t running_forward_count() const override;
  bool command_available(CommandId command) const override;
  std::optional<std::string> shortcut_label(CommandId command) const override;
  bool launch(std::optional<LaunchRequest> request) override;
  std::pair<float, render::CellMetrics> text_metrics(bool plain) const override;
  render::PixelRect window_area() const override;
  render::PixelRect anchor() const override;

 private:
  // Not owned: the App has to outlive this object.
  AppCore& app_;
};

}  // namespace vexa::app
