// The bar over a browser tab's page: back, forward and reload (stop while loading) buttons and
// the address field, across the pane's top; with the rectangles the pointer is tested against.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "base/text_field.h"
#include "render/overlay_slots.h"
#include "render/ui_palette.h"

namespace vexa::render {

inline constexpr std::uint8_t kBrowserBarBack = 0;
inline constexpr std::uint8_t kBrowserBarForward = 1;
inline constexpr std::uint8_t kBrowserBarReload = 2;
inline constexpr std::uint8_t kBrowserBarNoButton = 255;

struct BrowserBarView {
  const base::TextField* address = nullptr;
  std::array<bool, 3> enabled{};
  bool loading = false;     // the third button stops instead of reloading
  std::optional<float> progress;  // while loading: the activity bar's share of the bottom edge
  bool field_focused = false;
  std::uint8_t focused = kBrowserBarNoButton;  // the button with the keyboard ring
  std::uint8_t hovered = kBrowserBarNoButton;
};

struct BrowserBarButton {
  PixelRect rect;
  std::uint8_t button = kBrowserBarBack;
  bool enabled = false;
  friend bool operator==(const BrowserBarButton&, const BrowserBarButton&) = default;
};

struct BrowserBarLayout {
  OverlayContent content;
  std::array<BrowserBarButton, 3> buttons{};
  PixelRect field;  // where a click places the caret
  std::uint32_t cell_width = 1;
  friend bool operator==(const BrowserBarLayout&, const BrowserBarLayout&) = default;
};

// The bar's height for the pane's cells; the page is placed below it.
[[nodiscard]] std::uint32_t browser_bar_height(const CellMetrics& metrics);

[[nodiscard]] BrowserBarLayout draw_browser_bar(const BrowserBarView& view, const UiPalette& palette,
                                                const PixelRect& pane, const CellMetrics& metrics,
                                                float font_px);

// The button under a window point (disabled ones too); `touch` grows each rectangle about its
// centre to at least that size.
[[nodiscard]] std::optional<BrowserBarButton> browser_bar_button_at(const BrowserBarLayout& layout,
                                                                    float x, float y,
                                                                    std::uint32_t touch);

}  // namespace vexa::render
