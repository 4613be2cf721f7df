// RemoteResult: what remote-file work gives, apart from the coroutines that do it.
#pragma once

#include <expected>

#include "ssh_client/remote_files_error.h"

namespace vexa::ssh_client {

template <class T>
using RemoteResult = std::expected<T, RemoteFilesError>;

}  // namespace vexa::ssh_client
