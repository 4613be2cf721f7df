#include "host/image_decoding.h"

#include "host/glib_ptr.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <cstring>

namespace vexa::host {

namespace {

struct SizeCheck {
  uint64_t cap = 0;
  std::optional<FitBox> fit;
  bool refused = false;
};

void on_size_prepared(GdkPixbufLoader* loader, int width, int height, gpointer data) {
  auto* check = static_cast<SizeCheck*>(data);
  if (width <= 0 || height <= 0 || uint64_t(width) * uint64_t(height) > check->cap) {
    check->refused = true;
    // The loader allocates its pixels right after this: keep them tiny for an image that will
    // be refused anyway.
    gdk_pixbuf_loader_set_size(loader, 1, 1);
    return;
  }
  if (check->fit) {
    const auto [w, h] = fit_size(uint32_t(width), uint32_t(height), *check->fit);
    // Scaled while it decodes, so a large picture never exists at full size.
    if (w != uint32_t(width) || h != uint32_t(height)) gdk_pixbuf_loader_set_size(loader, int(w), int(h));
  }
}

std::expected<vt::RgbaPixels, std::string> decode_with(GdkPixbufLoader* loader, std::span<const uint8_t> bytes,
                                                       SizeCheck check) {
  SignalHandler sized(loader, "size-prepared", G_CALLBACK(on_size_prepared), &check);
  GError* raw = nullptr;
  const bool written = gdk_pixbuf_loader_write(loader, bytes.data(), bytes.size(), &raw);
  GErrorPtr write_error(raw);
  raw = nullptr;
  // Closing is always needed; its failure (a cut-off image) counts like a write failure.
  const bool closed = gdk_pixbuf_loader_close(loader, &raw);
  GErrorPtr close_error(raw);
  if (check.refused) return std::unexpected("the picture is larger than " + std::to_string(check.cap) + " pixels");
  if (!written || !closed) {
    const GError* error = write_error ? write_error.get() : close_error.get();
    return std::unexpected(error != nullptr ? std::string(error->message) : std::string("not a picture"));
  }
  GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader);
  if (pixbuf == nullptr || gdk_pixbuf_get_bits_per_sample(pixbuf) != 8 ||
      gdk_pixbuf_get_colorspace(pixbuf) != GDK_COLORSPACE_RGB) {
    return std::unexpected("unsupported picture format");
  }
  const int width = gdk_pixbuf_get_width(pixbuf);
  const int height = gdk_pixbuf_get_height(pixbuf);
  const int channels = gdk_pixbuf_get_n_channels(pixbuf);
  const int stride = gdk_pixbuf_get_rowstride(pixbuf);
  if (width <= 0 || height <= 0 || (channels != 3 && channels != 4)) return std::unexpected("unsupported picture format");
  const uint8_t* pixels = gdk_pixbuf_read_pixels(pixbuf);
  vt::RgbaPixels out;
  out.width = static_cast<uint32_t>(width);
  out.height = static_cast<uint32_t>(height);
  out.rgba.resize(size_t{out.width} * out.height * 4);
  for (int y = 0; y < height; ++y) {
    const uint8_t* src = pixels + static_cast<size_t>(y) * stride;
    uint8_t* dst = out.rgba.data() + static_cast<size_t>(y) * out.width * 4;
    for (int x = 0; x < width; ++x) {
      std::memcpy(dst + x * 4, src + x * channels, 3);
      dst[x * 4 + 3] = channels == 4 ? src[x * channels + 3] : 255;
    }
  }
  return out;
}

}  // namespace

std::pair<uint32_t, uint32_t> fit_size(uint32_t width, uint32_t height, FitBox box) {
  if (width <= box.max_width && height <= box.max_height) return {width, height};
  const double ratio = std::min(double(box.max_width) / width, double(box.max_height) / height);
  const auto scaled = [&](uint32_t side) { return std::max<uint32_t>(1, uint32_t(std::lround(side * ratio))); };
  return {scaled(width), scaled(height)};
}

std::optional<vt::RgbaPixels> decode_png_capped(std::span<const uint8_t> png, uint64_t cap) {
  GError* raw = nullptr;
  auto loader = GObjectPtr<GdkPixbufLoader>::adopt(gdk_pixbuf_loader_new_with_type("png", &raw));
  GErrorPtr error(raw);
  if (!loader) return std::nullopt;
  auto decoded = decode_with(loader.get(), png, SizeCheck{cap, std::nullopt});
  if (!decoded) return std::nullopt;
  return std::move(*decoded);
}

std::expected<vt::RgbaPixels, std::string> decode_image(std::span<const uint8_t> bytes, std::optional<FitBox> fit) {
  if (bytes.empty()) return std::unexpected("the file is empty");
  // The format comes from the leading bytes, never from a name.
  auto loader = GObjectPtr<GdkPixbufLoader>::adopt(gdk_pixbuf_loader_new());
  return decode_with(loader.get(), bytes, SizeCheck{kPicturePixelCap, fit});
}

std::optional<vt::RgbaPixels> decode_terminal_png(std::span<const uint8_t> png) {
  return decode_png_capped(png, kPngPixelCap);
}

}  // namespace vexa::host
