// write_storage_file: replaces the whole content of a small file so that readers see the old or
// the new content, never a mixture, even when the program stops half way: the bytes go to a
// temporary file beside the target, which is flushed and then renamed over it.
#pragma once

#include <expected>
#include <filesystem>
#include <string_view>

#include "base/io_error.h"

namespace vexa::base {

// A symbolic link is replaced through (its target gets the content and the link stays). The
// parent folder is created when missing. An existing target keeps its permission bits.
[[nodiscard]] std::expected<void, IoError> write_storage_file(
    const std::filesystem::path& path, std::string_view bytes);

// Creates `path` with the content and exactly that mode (the umask aside), published only when
// nothing has the name by then (EEXIST); no link is followed. A stop half way leaves no file
// under the name.
[[nodiscard]] std::expected<void, IoError> write_new_storage_file(const std::filesystem::path& path,
                                                                  std::string_view bytes,
                                                                  unsigned mode);

// Deletes the temporary files write_storage_file left beside `path` when the process that made
// them is gone (killed during a save); those of live processes stay.
void remove_stale_storage_temporaries(const std::filesystem::path& path);

}  // namespace vexa::base
