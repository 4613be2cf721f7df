// RemoteListing: one remote folder as the browser shows it.
#pragma once

#include <string>
#include <vector>

#include "ssh_client/remote_entry.h"

namespace vexa::ssh_client {

struct RemoteListing {
  std::string path;                  // the checked folder path
  std::vector<RemoteEntry> entries;  // visible items in display order
  friend bool operator==(const RemoteListing&, const RemoteListing&) = default;
};

}  // namespace vexa::ssh_client
