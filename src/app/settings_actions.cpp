// The App's side of the settings pages: a saved terminal page reaches every terminal and the
// settings file, and a theme change (colours and fonts) is shown at once, kept by a save or put
// back on close.
#include "app/app_core.h"
#include "app/app_core_features.h"
#include "app/model/dock_layout.h"
#include "app/model/dock_tree.h"
#include "app/model/file_url.h"
#include "app/terminal_view/clear_color.h"
#include "app/terminal_view/terminal_settings_page.h"
#include "base/overloaded.h"
#include "base/text.h"
#include "render/ui_palette.h"

namespace vexa::app {

namespace {

void store_appearance(const render::AppearanceSettings& a, Settings& s) {
  s.theme_preset = a.preset;
  s.accent = a.accent;
  s.font_weight = a.font_weight;
  s.base_font_size = a.font_size;
  s.terminal_ui_scale = a.terminal_text_scale;
  s.terminal_line_height = a.terminal_line_height;
  s.edge_spacing = a.edge_spacing;
}

}  // namespace

// New font settings give every session new base sizes (font_zoom.h).
void AppCore::follow_font_settings(bool font_changed) {
  if (!f().renderer_) return;
  if (font_changed) f().renderer_->set_font();
  const FontSizes before = f().fonts_;
  f().fonts_ = font_sizes(*f().renderer_, f().palette_);
  f().font_zoom_.follow_base_sizes(before.terminal_px, before.interface_px);
}

bool AppCore::show_appearance(const render::AppearanceSettings& appearance) {
  render::UiPalette next = render::build_ui_palette(appearance, f().window_state_.desktop_mode);
  if (next == f().palette_) return false;
  // The old look, photographed before anything changes, fades out over the new one.
  if (f().renderer_) {
    f().renderer_->start_theme_fade(
        clear_color(f().palette_),
        collect_visible_sessions(f().window_state_.dock_layout, f().window_state_.dock_root));
  }
  const bool font_changed =
      next.font_family != f().palette_.font_family || next.font_weight != f().palette_.font_weight;
  f().palette_ = std::move(next);
  if (f().renderer_) f().renderer_->set_palette(f().palette_);
  f().platform_->set_window_background(f().palette_);
  for_each_session(f().window_state_.dock_root, [&](Session& session) {
    if (session.terminal) session.terminal->set_colors(f().palette_.terminal);
    session.dirty |= dirty::all;
  });
  follow_font_settings(font_changed);
  f().frame_dirty_ |= dirty::all;
  relayout();
  redraw_pages();
  f().window_->request_redraw();
  return true;
}

bool AppCore::perform_settings_action(SettingsAction action) {
  assert_ui_thread();
  return std::visit(
      base::Overloaded{
          [&](SettingsAction::SaveTerminal& save) {
            Settings next = f().settings_;
            copy_terminal_settings(save.values, next);
            const std::expected<void, std::string> saved = apply_terminal_settings(std::move(next));
            if (saved) return close_current_page();
            if (PageRecord* record = current_page()) {
              if (auto* page = dynamic_cast<TerminalSettingsPage*>(record->page.get())) {
                page->set_error(base::text_string(base::TextId::TerminalSettingsNotSaved) + "\n" +
                                saved.error());
              }
            }
            redraw_pages();
            return true;
          },
          [&](SettingsAction::TestBell& bell) {
            ring_bell(bell.sound, bell.vibration);
            return false;
          },
          [&](SettingsAction::ShowSettingsFile&) {
            f().platform_->open_url(
                file_url(f().platform_->preferences_store().path().parent_path()));
            return false;
          },
          [&](SettingsAction::PreviewAppearance& preview) {
            return show_appearance(preview.appearance);
          },
          [&](SettingsAction::SaveAppearance& save) {
            Settings next = f().settings_;
            store_appearance(save.appearance, next);
            const bool shown = show_appearance(next.appearance());
            const std::expected<void, std::string> saved =
                f().platform_->preferences_store().save(next);
            f().settings_ = std::move(next);
            if (!saved) {
              show_dialog(notice_dialog(
                  base::text_string(base::TextId::SettingsNotSaved),
                  base::text_format(
                      base::TextId::SettingsNotSavedDetail,
                      {{"path", f().platform_->preferences_store().path().string()}})));
              return true;
            }
            return close_current_page() || shown;
          },
          [&](SettingsAction::RestoreAppearance&) {
            return show_appearance(f().settings_.appearance());
          },
          [&](SettingsAction::SetShortcut& edit) { return apply_shortcut_edit(std::move(edit)); },
          [&](SettingsAction::RemoveShortcut& edit) { return apply_shortcut_edit(edit); },
          [&](SettingsAction::RestoreShortcut& edit) { return apply_shortcut_edit(edit); },
          [&](SettingsAction::RestoreAllShortcuts& edit) { return apply_shortcut_edit(edit); },
          [&](SettingsAction::SaveMachine& save) {
            return save_machine_settings(std::move(save.settings));
          },
          [&](SettingsAction::RememberContainerShell& shell) {
            return remember_container_shell(std::move(shell.id), std::move(shell.shell));
          },
          [&](SettingsAction::SaveBrowser& save) {
            return f().browser_settings_.save(save.settings);
          },
          [&](SettingsAction::ClearBrowserData&) { return f().browser_settings_.clear_data(); },
      },
      action.value);
}

}  // namespace vexa::app
