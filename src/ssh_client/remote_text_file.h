// RemoteTextFile: a remote file read whole as text for the viewer.
#pragma once

#include <cstdint>
#include <string>

namespace vexa::ssh_client {

struct RemoteTextFile {
  std::string path;
  std::string name;
  std::string text;  // UTF-8, without the byte-order mark
  std::uint64_t size = 0;
  friend bool operator==(const RemoteTextFile&, const RemoteTextFile&) = default;
};

}  // namespace vexa::ssh_client
