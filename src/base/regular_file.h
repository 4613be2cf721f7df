// Reading a file whose path comes from outside (a configuration, the known hosts): regular files
// only, never blocking on the open, and never more than a bound into memory.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>

#include "base/io_error.h"

namespace vexa::base {

struct RegularFileRefusal {
  enum class Kind { Missing, NotRegularFile, TooLarge, Unreadable };
  Kind kind = Kind::Unreadable;
  // TooLarge: the size found, at least one byte past the bound (a file can grow while read).
  std::uint64_t size = 0;
  IoError error;  // Unreadable: the system's error
};

// The whole file when it is a regular file of at most `limit` bytes. A device or FIFO is never
// opened (a FIFO's open blocks until a writer comes; opening a device can act on it).
[[nodiscard]] std::expected<std::string, RegularFileRefusal> read_regular_file(
    const std::filesystem::path& path, std::uint64_t limit);

}  // namespace vexa::base
