// kitty_graphics_media: reading image data the program left in a file, a temporary file or
// a POSIX shared memory object. The name comes from the program, so these media are read only
// when allowed (programs on this machine), only regular files are read (never a device, FIFO
// or socket, nor a link to one), and only the protocol's temporary files are deleted.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "vt/detail/kitty_graphics_decode.h"

namespace vexa::vt {

struct MediaRead {
  char medium = 'f';       // f file, t temporary file, s shared memory
  std::string_view name;   // the decoded payload: a path or a shared memory name
  std::uint64_t offset = 0;  // O
  std::uint64_t size = 0;    // S; 0 reads to the end
  std::uint64_t max_bytes = 0;
  bool local_media_allowed = false;  // f, t and s: the program runs on this machine
};

std::expected<std::string, KittyError> read_media(const MediaRead& request);

// Whether a temporary file may be deleted after reading: a regular file at an absolute path
// without "." or ".." components or links, in a temporary directory (/tmp, /dev/shm or
// $TMPDIR), whose own name holds "tty-graphics-protocol".
bool is_protocol_temp_file(std::string_view path);

}  // namespace vexa::vt
