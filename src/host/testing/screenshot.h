// Screenshot: the whole screen of a test display as RGB pixels, with the counts and boxes the
// display tests probe it by.
#pragma once

#include <functional>
#include <string>

#include "host/testing/test_display.h"

namespace vexa::host::testing {

using PixelTest = std::function<bool(int r, int g, int b)>;

// The box of the pixels that pass a test, edges inclusive; left is -1 when none passed.
struct PixelBox {
  int left = -1;
  int top = -1;
  int right = -1;
  int bottom = -1;
  [[nodiscard]] bool empty() const { return left < 0; }
};

struct Pixel {
  int r = 0, g = 0, b = 0;
};

struct Screenshot {
  int width = 0;
  int height = 0;
  std::string rgb;  // three bytes a pixel, rows top to bottom

  // Black outside the screen.
  [[nodiscard]] Pixel at(int x, int y) const;

  // Pixels whose colour passes the test, in all or within [x0, x1) x [y0, y1).
  [[nodiscard]] int count(const PixelTest& test) const { return count_in(0, 0, width, height, test); }
  [[nodiscard]] int count_in(int x0, int y0, int x1, int y1, const PixelTest& test) const;
  // The RGB bytes within [x0, x1) x [y0, y1), row by row, clipped to the screen: what a part of
  // the screen showed, to tell whether that part changed.
  [[nodiscard]] std::string pixels_in(int x0, int y0, int x1, int y1) const;
  // Rows and columns with fewer than min_per_line passing pixels are left out, so that stray
  // pixels of text in the same colour do not widen a band.
  [[nodiscard]] PixelBox box(const PixelTest& test, int min_per_line = 1) const;
};

[[nodiscard]] Screenshot take_screenshot(const TestDisplay& display);

// Writes the screen to <name>.png in $VEXA_SCREENSHOT_DIR, else the build tree's screenshots
// folder, for a person to look at.
void save_screenshot(const TestDisplay& display, const std::string& name);

// A colour within a few steps of each channel of (r, g, b).
[[nodiscard]] PixelTest near_color(int r, int g, int b, int tolerance = 4);

}  // namespace vexa::host::testing
