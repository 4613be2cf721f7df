// The opener of the remote folder browser: a launch of the remote-files applet that names an SSH
// server opens the browser for it at the server's home folder.
#pragma once

#include <memory>

#include "app/page_opener.h"
#include "base/clock.h"

namespace vexa::transport {
class SshServices;
}

namespace vexa::app {

[[nodiscard]] PageOpener remote_folder_opener(std::shared_ptr<transport::SshServices> services, base::Clock clock);

// Whether the launch opens the folder browser rather than a session.
[[nodiscard]] bool opens_remote_folder(const LaunchRequest& request);

}  // namespace vexa::app
