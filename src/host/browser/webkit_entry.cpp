// The entry point of the WebKitGTK module (see host/browser_module.h).
#include "host/browser/web_browser.h"
#include "host/browser_module.h"

extern "C" __attribute__((visibility("default"))) vexa::app::BrowserPlatform* vexa_make_webkit_platform(
    const std::shared_ptr<vexa::host::HostWindow>& window, const std::optional<std::filesystem::path>& data_folder) {
  using namespace vexa::host::browser;
  return new WebBrowserPlatform(window, default_downloads_folder(), data_folder);
}
