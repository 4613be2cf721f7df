// run_window_loop: owns the UI thread from the moment the window exists to the end: the clock,
// the wake-up and the app event queue, the driver, the message loop, and the ordered shut-down.
#pragma once

#include "host/app_instance.h"
#include "host/host_window.h"
#include "main/driver.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vexa::main {

// Returns when the application has shut down.
// browser_data: the command line's folder for the browser panes' data; phone: the touch layout;
// instance: the program's instance when it owns the name, which files are handed to from then
// on; files: those handed over at start.
void run_window_loop(std::shared_ptr<host::HostWindow> window, Driver::StartApp start,
                     std::optional<std::filesystem::path> browser_data = std::nullopt,
                     bool phone = false, host::AppInstance* instance = nullptr,
                     std::vector<std::string> files = {});

}  // namespace vexa::main
