/*
 * Captures a test display through command-line tools and probes the pixels in memory.
 * take_screenshot() fills the size and the raw RGB bytes from two separate runs, so the probes
 * check every index against the bytes really there as well as the size. Pixel tests such as
 * near_color() plug into the counts and boxes.
 */
#include "host/testing/screenshot.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <vector>

namespace vexa::host::testing {

Pixel Screenshot::at(int x, int y) const {
  // Three bytes a pixel: with a width of 100, (2, 1) starts at byte (100 + 2) * 3 = 306. The index
  // means nothing for coordinates off the screen, so it is used only after the check.
  const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 3;
  if (x < 0 || y < 0 || x >= width || y >= height || i + 2 >= rgb.size()) return {};
  return {static_cast<unsigned char>(rgb[i]), static_cast<unsigned char>(rgb[i + 1]),
          static_cast<unsigned char>(rgb[i + 2])};
}

int Screenshot::count_in(int x0, int y0, int x1, int y1, const PixelTest& test) const {
  int n = 0;
  for (int y = std::max(y0, 0); y < std::min(y1, height); ++y) {
    for (int x = std::max(x0, 0); x < std::min(x1, width); ++x) {
      const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 3;
      // Indexes only grow from here, so once the bytes run out no later pixel can count.
      if (i + 2 >= rgb.size()) return n;
      n += test(static_cast<unsigned char>(rgb[i]), static_cast<unsigned char>(rgb[i + 1]),
                static_cast<unsigned char>(rgb[i + 2]));
    }
  }
  return n;
}

std::string Screenshot::pixels_in(int x0, int y0, int x1, int y1) const {
  std::string out;
  x0 = std::max(x0, 0);
  x1 = std::min(x1, width);
  // An empty span must leave here, as its negative width would become a huge unsigned length
  // below.
  if (x1 <= x0) return out;
  for (int y = std::max(y0, 0); y < std::min(y1, height); ++y) {
    const std::size_t i = (static_cast<std::size_t>(y) * width + x0) * 3;
    if (i + static_cast<std::size_t>(x1 - x0) * 3 > rgb.size()) break;
    out.append(rgb, i, static_cast<std::size_t>(x1 - x0) * 3);
  }
  return out;
}

// Counts passing pixels per row and per column, then takes the first and last line that has
// enough. Row counts 0, 1, 5, 6, 1 with a minimum of 3 give top 2 and bottom 3.
PixelBox Screenshot::box(const PixelTest& test, int min_per_line) const {
  std::vector<int> rows(static_cast<std::size_t>(std::max(height, 0)));
  std::vector<int> columns(static_cast<std::size_t>(std::max(width, 0)));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 3;
      if (i + 2 >= rgb.size()) break;
      if (test(static_cast<unsigned char>(rgb[i]), static_cast<unsigned char>(rgb[i + 1]),
               static_cast<unsigned char>(rgb[i + 2]))) {
        ++rows[static_cast<std::size_t>(y)];
        ++columns[static_cast<std::size_t>(x)];
      }
    }
  }
  const auto span = [&](const std::vector<int>& counts, int& first, int& last) {
    for (std::size_t i = 0; i < counts.size(); ++i) {
      if (counts[i] == 0 || counts[i] < min_per_line) continue;
      if (first < 0) first = static_cast<int>(i);
      last = static_cast<int>(i);
    }
  };
  PixelBox out;
  span(rows, out.top, out.bottom);
  span(columns, out.left, out.right);
  if (out.top < 0 || out.left < 0) return PixelBox{};
  return out;
}

Screenshot take_screenshot(const TestDisplay& display) {
  Screenshot shot;
  std::istringstream(display.run({program_path("xdotool"), "getdisplaygeometry"}).out) >>
      shot.width >> shot.height;
  shot.rgb = display.run({program_path("convert"), "x:root", "-depth", "8", "rgb:-"}).out;
  return shot;
}

void save_screenshot(const TestDisplay& display, const std::string& name) {
  const char* set = std::getenv("VEXA_SCREENSHOT_DIR");
  // A variable set to nothing counts as unset.
  const std::string dir = set != nullptr && *set != '\0' ? set : VEXA_SCREENSHOT_DIR;
  std::error_code ignored;
  std::filesystem::create_directories(dir, ignored);
  display.run({program_path("import"), "-window", "root", dir + "/" + name + ".png"});
}

PixelTest near_color(int r, int g, int b, int tolerance) {
  return [=](int pr, int pg, int pb) {
    return std::abs(pr - r) <= tolerance && std::abs(pg - g) <= tolerance &&
           std::abs(pb - b) <= tolerance;
  };
}

}  // namespace vexa::host::testing
