/*
 * Passes what the alert toasts ask for on to the app: a notice press goes to the browser tabs, the
 * rest to the app's text metrics, content area and shortcut labels.
 */
#include "app/toast_hooks.h"

namespace vexa::app {

bool AppCore::ToastHooks::press_download_notice(const DownloadNotice& notice, std::uint8_t part) {
  return app_.browser_tabs_.press_download_notice(notice, part);
}

std::pair<float, render::CellMetrics> AppCore::ToastHooks::text_metrics() const {
  return app_.page_text_metrics(false);
}

render::PixelRect AppCore::ToastHooks::content_rect() const { return app_.content_rect(); }

std::optional<std::string> AppCore::ToastHooks::shortcut_label(CommandId command) const {
  return app_.shortcut_label(command);
}

}  // namespace vexa::app
