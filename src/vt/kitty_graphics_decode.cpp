// kitty_graphics_decode: the host's PNG decoder, bounded zlib inflation, PNG header checks,
// RGB/RGBA to RGBA.
#include "vt/detail/kitty_graphics_decode.h"

#include <zlib.h>

#include <atomic>

namespace vexa::vt {

namespace {

// Null until a decoder is installed. Being atomic, it can be replaced while another thread is
// decoding.
std::atomic<PngDecoder> installed_png_decoder{nullptr};

// The caller makes sure that four bytes exist at "at". Going through unsigned char stops bytes
// above 127 from being sign-extended where char is signed.
std::uint32_t be32(std::string_view d, std::size_t at) {
  auto b = [&](std::size_t i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(d[at + i])); };
  return b(0) << 24 | b(1) << 16 | b(2) << 8 | b(3);
}

}  // namespace

void install_png_decoder(PngDecoder decoder) { installed_png_decoder.store(decoder); }

// Reads the size from the header alone, so that limits can be applied before any pixel is decoded.
// Zero sizes are returned as found; decode_image refuses them.
std::optional<std::pair<std::uint32_t, std::uint32_t>> png_dimensions(std::string_view d) {
  static constexpr std::string_view signature = "\x89PNG\r\n\x1a\n";
  // Signature, then the IHDR chunk: length, type, width, height.
  if (d.size() < 24 || d.substr(0, 8) != signature || d.substr(12, 4) != "IHDR") {
    return std::nullopt;
  }
  return std::pair{be32(d, 16), be32(d, 20)};
}

std::expected<std::string, KittyError> inflate_bounded(std::string_view data,
                                                       std::uint64_t max_out) {
  // Zeroing the struct leaves the allocator hooks null, which makes zlib use its own defaults.
  z_stream zs{};
  if (inflateInit(&zs) != Z_OK) return std::unexpected("EINVAL:cannot start decompression");
  std::string out;
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  zs.avail_in = static_cast<uInt>(data.size());
  int rc = Z_OK;
  char buf[64 * 1024];
  while (rc != Z_STREAM_END) {
    zs.next_out = reinterpret_cast<Bytef*>(buf);
    zs.avail_out = sizeof buf;
    rc = inflate(&zs, Z_NO_FLUSH);
    if (rc != Z_OK && rc != Z_STREAM_END) break;
    std::size_t got = sizeof buf - zs.avail_out;
    // Tested before appending, so out never grows past max_out and at most one 64 KiB buffer is
    // inflated beyond it. Output of exactly max_out bytes is accepted.
    if (out.size() + got > max_out) {
      inflateEnd(&zs);
      return std::unexpected("EINVAL:decompressed data is larger than expected");
    }
    out.append(buf, got);
    if (rc == Z_OK && got == 0 && zs.avail_in == 0) break;  // input ended early
  }
  inflateEnd(&zs);
  // A truncated stream ends up here as well as a corrupt one, since neither reaches the end
  // marker. Bytes after the marker are ignored.
  if (rc != Z_STREAM_END) return std::unexpected("EINVAL:bad compressed data");
  return out;
}

// Returns how many bytes the data must have once inflated: the exact count for raw pixels, but
// only an upper bound for PNG, whose size is not known yet.
std::expected<std::uint64_t, KittyError> check_declared_size(const ImageFormat& f,
                                                             const KittyGraphicsLimits& limits,
                                                             std::uint64_t max_bytes) {
  if (f.format == 100) return max_bytes;
  if (f.format != 24 && f.format != 32) return std::unexpected("EINVAL:unknown image format");
  if (f.width == 0 || f.height == 0) return std::unexpected("EINVAL:image size not given");
  if (f.width > limits.max_dimension || f.height > limits.max_dimension) {
    return std::unexpected("EINVAL:image dimensions too large");
  }
  std::uint64_t pixels = std::uint64_t{f.width} * f.height;
  // The quota is held against the four bytes per pixel that will be stored, not the bytes sent. A
  // 100 x 50 image in format 24 counts as 20000 here, while 15000 is returned.
  if (pixels * 4 > max_bytes) return std::unexpected("ENOSPC:image is larger than the quota");
  return pixels * (f.format / 8);
}

std::expected<RgbaPixels, KittyError> decode_image(const ImageFormat& f, std::string_view data,
                                                   const KittyGraphicsLimits& limits,
                                                   std::uint64_t max_bytes) {
  auto need = check_declared_size(f, limits, max_bytes);
  if (!need) return std::unexpected(need.error());
  std::string inflated;
  if (f.compressed) {
    std::uint64_t cap = *need;
    // A stated png_size can only lower the cap; 0 counts as not stated.
    if (f.format == 100 && f.png_size != 0) cap = std::min<std::uint64_t>(f.png_size, cap);
    auto r = inflate_bounded(data, cap);
    if (!r) return std::unexpected(r.error());
    inflated = std::move(*r);
    // From here data points into inflated, which must stay alive and unchanged until the pixels
    // have been copied or decoded.
    data = inflated;
  }

  RgbaPixels img;
  if (f.format == 100) {
    auto dims = png_dimensions(data);
    if (!dims) return std::unexpected("EBADPNG:not a PNG image");
    auto [w, h] = *dims;
    // The header's size is checked before the decoder runs, so an image over the limits is refused
    // without the cost of decoding it.
    if (w == 0 || h == 0 || w > limits.max_dimension || h > limits.max_dimension) {
      return std::unexpected("EINVAL:image dimensions too large");
    }
    if (std::uint64_t{w} * h * 4 > max_bytes) {
      return std::unexpected("ENOSPC:image is larger than the quota");
    }
    // Loaded once into a local, so that the null test and the call use the same pointer even if
    // another decoder is installed in between.
    PngDecoder decode = installed_png_decoder.load();
    if (decode == nullptr) return std::unexpected("EBADPNG:no PNG decoder");
    auto pixels = decode({reinterpret_cast<const std::uint8_t*>(data.data()), data.size()});
    // The limits above were applied to the header's size, so a decoder result of any other size is
    // refused. The byte count must match too, as blit indexes frames by width and height alone.
    if (!pixels || pixels->width != w || pixels->height != h ||
        pixels->rgba.size() != std::uint64_t{w} * h * 4) {
      return std::unexpected("EBADPNG:cannot decode the PNG image");
    }
    return std::move(*pixels);
  }

  // Raw data must match the declared size exactly. For compressed input the too-large case was
  // already refused by inflate_bounded, whose cap was this same number.
  if (data.size() < *need) return std::unexpected("ENODATA:insufficient image data");
  if (data.size() > *need) return std::unexpected("EINVAL:image data larger than its size");
  img.width = f.width;
  img.height = f.height;
  if (f.format == 32) {
    img.rgba.assign(data.begin(), data.end());
    return img;
  }
  std::size_t n = std::size_t{f.width} * f.height;
  img.rgba.resize(n * 4);
  const auto* src = reinterpret_cast<const std::uint8_t*>(data.data());
  std::uint8_t* dst = img.rgba.data();
  // Source and destination move at different steps, 3 and 4 bytes, and every pixel is made opaque
  // because format 24 carries no alpha.
  for (std::size_t i = 0; i < n; ++i, src += 3, dst += 4) {
    dst[0] = src[0];
    dst[1] = src[1];
    dst[2] = src[2];
    dst[3] = 255;
  }
  return img;
}

}  // namespace vexa::vt
