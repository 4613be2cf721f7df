// The file a clipboard image is handed to a remote session as: a PNG in a private folder of this
// user, under a name no other process can have chosen first.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/clock.h"
#include "transport/transfer_job.h"

namespace vexa::app {

// The display name: the hint's stem (path and extension cut, unsafe characters made "_") and
// ".png"; without a usable hint "clipboard-" and the local time, else "clipboard".
[[nodiscard]] std::string clipboard_image_name(std::optional<std::string_view> hint,
                                               std::optional<base::LocalDateTime> local);

// The folder the images go to: "$XDG_RUNTIME_DIR/vexa", else "clipboard" below `fallback`; made
// 0700 and refused when it is a link or someone else's.
[[nodiscard]] std::optional<std::filesystem::path> private_image_folder(const std::filesystem::path& fallback);

// Writes the bytes to a new "clipboard-{N}.png" there (created exclusively, never through a
// link; N moves on past a name that is taken); a temporary item, none when it cannot be written.
[[nodiscard]] std::optional<transport::LocalItem> clipboard_image_file(std::span<const std::uint8_t> png,
                                                                       std::string name,
                                                                       const std::filesystem::path& folder,
                                                                       std::uint64_t nanos_since_epoch);

}  // namespace vexa::app
