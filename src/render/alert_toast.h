// The alert toast: the card that says a session in the background wants attention, with its
// title, what happened, how long it waited, a Show and a Dismiss button, the keys that go to
// the next waiting session, and a countdown bar along its bottom edge. Drawing keeps nothing.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "render/overlay_slots.h"
#include "render/ui_palette.h"

namespace vexa::render {

inline constexpr std::uint8_t kToastShow = 0;
inline constexpr std::uint8_t kToastDismiss = 1;
inline constexpr std::uint8_t kToastBody = 2;
inline constexpr std::uint8_t kToastOutside = 255;

struct AlertToastModel {
  std::string_view title;
  std::string_view dismiss_label;
  std::optional<std::string_view> subtitle;
  std::optional<std::string_view> body;
  std::optional<std::string_view> detail;
  std::optional<std::string_view> show_label;  // no Show button without it
  std::optional<std::string_view> note;        // at the right end of the first button row
  std::uint8_t hovered_button = kToastOutside;
};

struct ToastButton {
  PixelRect rect;
  std::uint8_t kind = kToastShow;
  friend bool operator==(const ToastButton&, const ToastButton&) = default;
};

struct AlertToastLayout {
  OverlayContent content;
  std::vector<ToastButton> buttons;
  PixelRect bar;
  std::uint32_t gap = 0;  // left free below the toast in a stack
  friend bool operator==(const AlertToastLayout&, const AlertToastLayout&) = default;
};

// None when the title is blank. Bottom right in a landscape area, top centre in a portrait one.
[[nodiscard]] std::optional<AlertToastLayout> draw_alert_toast(const UiPalette& palette,
                                                               const AlertToastModel& model,
                                                               const PixelRect& area, bool portrait,
                                                               float font_px,
                                                               const CellMetrics& metrics);

// The part of a drawn toast under a point: a button's kind, kToastBody inside, else kToastOutside.
[[nodiscard]] std::uint8_t alert_toast_part(const AlertToastLayout& layout, float x, float y);

}  // namespace vexa::render
