// What a terminal session runs: a local or container shell, or a shell on an SSH server.
#pragma once

#include <memory>
#include <variant>

#include "session/launch_labels.h"
#include "ssh_client/ssh_target.h"

namespace vexa::app {

// A server's connection plan carries its secrets: requests, their copies and the sessions they
// open share one immutable plan, and each SSH start takes a copy of its own to consume.
using SshLaunch = std::shared_ptr<const ssh_client::SshTarget>;

using LaunchTarget = std::variant<session::ShellKind, SshLaunch>;

}  // namespace vexa::app
