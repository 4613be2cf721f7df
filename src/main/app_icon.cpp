#include "main/app_icon.h"

namespace vexa::main {

namespace {

// One edge of the chevron polygon, in a 108 x 108 design space with y growing downwards. It
// takes part in the rows whose centre lies in [y0, y1), where its x is x_at + (y - y_ref) * slope.
struct Edge {
  float y0, y1;
  float x_at, y_ref, slope_num, slope_den;
  float x(float y) const { return x_at + (y - y_ref) * slope_num / slope_den; }
};

constexpr Edge kChevron[] = {
    {39, 57, 37, 39, 19, 18},   // (37, 39) to (56, 57)
    {39, 44, 32, 44, -5, 5},    // (37, 39) to (32, 44)
    {44, 57, 46, 57, 14, 13},   // (32, 44) to (46, 57)
    {57, 70, 32, 70, -14, 13},  // (46, 57) to (32, 70)
    {70, 75, 37, 75, 5, 5},     // (32, 70) to (37, 75)
    {57, 75, 56, 57, -19, 18},  // (56, 57) to (37, 75)
};

bool in_chevron(float x, float y) {
  int crossings = 0;
  for (const Edge& e : kChevron) {
    if (y >= e.y0 && y < e.y1 && e.x(y) > x) ++crossings;
  }
  return crossings % 2 == 1;
}

}  // namespace

IconPixels draw_app_icon(uint32_t size) {
  IconPixels pixels(std::size_t{size} * size * 4);
  const float step = 108.0f / static_cast<float>(size);
  for (uint32_t row = 0; row < size; ++row) {
    const float y = (static_cast<float>(row) + 0.5f) * step;
    const bool bar_row = y >= 67.0f && y <= 74.0f;
    for (uint32_t col = 0; col < size; ++col) {
      const float x = (static_cast<float>(col) + 0.5f) * step;
      const bool white = in_chevron(x, y) || (bar_row && x >= 57.0f && x <= 77.0f);
      uint8_t* p = pixels.data() + (std::size_t{row} * size + col) * 4;
      p[0] = p[1] = p[2] = white ? 255 : 0;
      p[3] = 255;
    }
  }
  return pixels;
}

}  // namespace vexa::main
