#include "app/toast_hooks.h"

namespace vexa::app {

bool App::ToastHooks::press_download_notice(const DownloadNotice& notice, std::uint8_t part) {
  return app_.browser_tabs_.press_download_notice(notice, part);
}

std::pair<float, render::CellMetrics> App::ToastHooks::text_metrics() const {
  return app_.page_text_metrics(false);
}

render::PixelRect App::ToastHooks::content_rect() const { return app_.content_rect(); }

std::optional<std::string> App::ToastHooks::shortcut_label(CommandId command) const {
  return app_.shortcut_label(command);
}

}  // namespace vexa::app
