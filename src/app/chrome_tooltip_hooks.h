// The App's side of the chrome's tooltips (ChromeTooltipActions).
#pragma once

#include "app/app_core.h"

namespace vexa::app {

// Being nested in AppCore gives it access to AppCore's non-public members, which the method bodies
// read directly.
class AppCore::ChromeTooltipHooks final : public ChromeTooltipActions {
 public:
  explicit ChromeTooltipHooks(AppCore& app) : app_(app) {}

  bool modal_open() const override;
  std::uint8_t find_bar_hovered() const override;
  bool chrome_hover_allowed() const override;
  const std::vector<std::pair<DockPath, render::TabBarLayout>>& tab_layouts() const override;
  std::string tab_title(const Session& session) const override;
  std::optional<std::string> shortcut_label(CommandId command) const override;
  std::pair<float, render::CellMetrics> text_metrics() const override;
  render::PixelRect window_area() const override;
  SessionPreview session_preview(const Session& session) override;

 private:
  // Not owned: the AppCore must outlive this object, as every method goes through this reference.
  AppCore& app_;
};

}  // namespace vexa::app
