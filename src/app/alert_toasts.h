// The in-window alert toasts: one card per session that wants attention, at most four live at
// a time, each counting its display time down (standing still while the mouse rests on any
// toast) and fading out over 200 ms when dismissed, expired or pushed out by a fifth.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "app/model/browser_event.h"
#include "app/model/session.h"
#include "base/clock.h"
#include "render/alert_toast.h"
#include "render/overlay_layer.h"

namespace vexa::app {

inline constexpr render::OverlayLayer kToastLayer = render::OverlayLayer::Toasts;
inline constexpr std::size_t kMaxLiveToasts = 4;
inline constexpr base::Duration kToastFade = base::Duration::from_millis(200);

// A download's notice, shown as a toast in place of a session's alert: Cancel while it runs,
// Open and Show in folder once it is saved.
struct DownloadNotice {
  std::uint64_t id = 0;
  std::string path;
  std::uint64_t received = 0;
  std::optional<std::uint64_t> total;
  DownloadState state = DownloadState::Running;
};

// What the notice says: the progress, where the file was saved, or how it ended.
[[nodiscard]] std::string download_notice_text(const DownloadNotice& notice);
// Cancel while running, Open once saved, none after a failure.
[[nodiscard]] std::optional<std::string_view> download_notice_show_label(const DownloadNotice& notice);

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
  std::optional<DownloadNotice> download;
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
  // Running downloads whose notice the user closed: shown again only when they end.
  std::set<std::uint64_t> closed_downloads;

  [[nodiscard]] std::size_t live_count() const;
  // The earliest fade end or expiry.
  [[nodiscard]] std::optional<base::Instant> deadline(base::Instant now) const;
};

}  // namespace vexa::app
