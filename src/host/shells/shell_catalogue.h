// The local shells offered on this platform and how each is started: the user's login shell
// (SHELL when it names an executable, else the password database's, else /bin/sh) and
// PowerShell when pwsh is on PATH. A start that fails still yields a session, whose tab shows
// why.
#pragma once

#include <asio/any_io_executor.hpp>
#include <cstdint>
#include <string>
#include <vector>

#include "desktop/shell_launch_spec.h"
#include "session/launch_labels.h"
#include "session/transport_channels.h"
#include "session/transport_session.h"

namespace vexa::host::shells {

// The program of the Login kind.
[[nodiscard]] std::string login_shell_path();

// Login first, then PowerShell when "pwsh" is found on PATH. Read afresh on every call.
[[nodiscard]] std::vector<session::ShellKind> local_shells_list();

// What a local kind starts with: the programs, arguments and the shells' variables plus
// TERM=xterm-256color, which programs on a Unix terminal rely on. Cmd and Wsl keep their
// Windows programs, which are never found here.
[[nodiscard]] desktop::ShellLaunchSpec shell_launch_spec(const session::ShellKind& kind);

// The started shell's channels, or a failed session holding the error text. The container kinds
// belong to the container service, which this platform does not offer; being handed one is a
// programming error.
[[nodiscard]] session::TransportChannels launch_shell(const asio::any_io_executor& runtime,
                                                      std::uint16_t cols, std::uint16_t rows,
                                                      const session::ShellKind& kind);

}  // namespace vexa::host::shells
