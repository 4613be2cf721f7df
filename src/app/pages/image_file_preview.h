// The picture of a local image file for a preview: only files named as pictures and at most
// 32 MiB are read, decoded into at most 640 x 640 pixels, and keyed by their path.
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "app/model/page.h"
#include "transport/transfer_job.h"

namespace vexa::app {

inline constexpr std::uint64_t kPreviewFileLimit = 33'554'432;
inline constexpr std::uint32_t kPreviewSide = 640;

using PictureDecoder =
    std::function<std::expected<terminal::RgbaImage, std::string>(std::span<const std::uint8_t>, std::uint32_t)>;

struct LoadedPreview {
  PreviewImage pixels;
  std::uint64_t path_hash = 0;
};

// None for a name without a picture's extension, a recorded or actual size above the limit, a
// file that cannot be read and data the decoder refuses.
[[nodiscard]] std::optional<LoadedPreview> load_image_file(const transport::LocalItem& item,
                                                           const PictureDecoder& decode);

// SipHash-1-3 with zero keys over the path's components, so "/a/./b" and "/a//b" hash alike.
[[nodiscard]] std::uint64_t preview_path_hash(std::string_view path);

}  // namespace vexa::app
