// The App's side of the alert toasts (AlertToastActions): the session a press goes to, the
// download a notice stands for, and the window's text and content area.
#pragma once

#include "app/app_core.h"

namespace vexa::app {

class AppCore::ToastHooks final : public AlertToastActions {
 public:
  explicit ToastHooks(AppCore& app) : app_(app) {}

  bool press_download_notice(const DownloadNotice& notice, std::uint8_t part) override;
  std::pair<float, render::CellMetrics> text_metrics() const override;
  render::PixelRect content_rect() const override;
  std::optional<std::string> shortcut_label(CommandId command) const override;

 private:
  AppCore& app_;
};

}  // namespace vexa::app
