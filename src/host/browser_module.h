// browser_module: the seam to the WebKitGTK browser panes, which live in a module of their own
// (libvexa_webkit.so) loaded on the first use of a browser: WebKitGTK and the hundred libraries
// under it cost a tenth of a second and tens of megabytes at every start otherwise.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>

#include "app/model/browser_host.h"
#include "host/host_window.h"

namespace vexa::host {

// The module's one entry point, looked up by this name: a new platform for the window, with
// the command line's data folder if it named one.
inline constexpr const char* kBrowserModuleEntry = "vexa_make_webkit_platform";
using BrowserModuleEntry = app::BrowserPlatform* (*)(const std::shared_ptr<HostWindow>& window,
                                                     const std::optional<std::filesystem::path>& data_folder);

// The platform of the module, loaded now from beside the program (or where the build put it),
// or why it could not be. The module stays loaded for the life of the process.
std::shared_ptr<app::BrowserPlatform> load_browser_module(const std::shared_ptr<HostWindow>& window,
                                                          const std::optional<std::filesystem::path>& data_folder);

}  // namespace vexa::host
