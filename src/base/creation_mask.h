// The process's file mode creation mask, read without changing it: umask(2) can only be read by
// setting it, which races every other thread that creates a file meanwhile.
#pragma once

#include <sys/types.h>

#include <filesystem>

namespace vexa::base {

// The mask from the status file's "Umask:" line; 077 (nothing for group and others) when the
// line cannot be read, so that a file given a mode by hand is never more open than asked.
[[nodiscard]] mode_t creation_mask(const std::filesystem::path& status = "/proc/self/status");

}  // namespace vexa::base
