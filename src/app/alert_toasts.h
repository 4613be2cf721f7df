// The in-window alert toasts: one card per session that wants attention, at most four live at
// a time, each counting its display time down (standing still while the mouse rests on any
// toast) and fading out over 200 ms when dismissed, expired or pushed out by a fifth.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/model/session.h"
#include "base/clock.h"
#include "render/alert_toast.h"
#include "render/overlay_layer.h"

namespace vexa::app {

inline constexpr render::OverlayLayer kToastLayer = render::OverlayLayer::Toasts;
inline constexpr std::size_t kMaxLiveToasts = 4;
inline constexpr base::Duration kToastFade = base::Duration::from_millis(200);

struct AlertToast {
  std::optional<render::AlertToastLayout> layout;
  std::optional<std::string> label;
  std::optional<std::string> message;  // none: the bell rang
  base::Duration display;
  base::Duration shown;
  // Raised when a session whose alert waited came to the front: how long it waited.
  std::optional<base::Duration> waited;
  std::optional<base::Instant> running_since;  // none while paused
  std::optional<base::Instant> dismiss_at;     // set: fading out until then
  SessionId session;
  float offset = 0.0f;
  bool fresh = true;  // its entry has not been started yet

  [[nodiscard]] bool live() const { return !dismiss_at; }
  [[nodiscard]] base::Duration remaining(base::Instant now) const;
};

struct AlertToasts {
  std::vector<AlertToast> list;  // oldest first; toast i in slot i of the layer
  std::size_t hovered_index = 0;
  std::uint8_t hovered_part = render::kToastOutside;
  bool paused = false;
  bool pointer_out = false;  // the pointer left the window

  [[nodiscard]] std::size_t live_count() const;
  // The earliest fade end or expiry.
  [[nodiscard]] std::optional<base::Instant> deadline(base::Instant now) const;
};

}  // namespace vexa::app
