// The opener of the remote folder browser: a launch of the remote-files applet that names an SSH
// server opens the browser for it at the server's home folder.
#pragma once

#include <memory>

#include "app/pages/page_opener.h"
#include "base/clock.h"

#include "transport/transfer_job.h"

namespace vexa::app {

[[nodiscard]] PageOpener remote_folder_opener(std::shared_ptr<transport::SshServices> services, base::Clock clock);

// The server of the target as file transfers reach it, under that label.
[[nodiscard]] std::shared_ptr<transport::TransferServer> transfer_server(const ssh_client::SshTarget& target,
                                                                         std::string label,
                                                                         std::shared_ptr<transport::SshServices> services);

}  // namespace vexa::app
