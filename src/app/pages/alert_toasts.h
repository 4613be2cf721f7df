// The in-window alert toasts: one card per session that wants attention, at most four live at
// a time, each counting its display time down (standing still while the mouse rests on any
// toast) and fading out over 200 ms when dismissed, expired or pushed out by a fifth.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/browser/browser_panes.h"
#include "app/input/input_tracker.h"
#include "app/input/shortcut_bindings.h"
#include "app/model/app_context.h"
#include "app/model/browser_event.h"
#include "app/model/dock_tree.h"
#include "app/model/font_sizes.h"
#include "app/model/session.h"
#include "app/model/shortcut_registry.h"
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
  std::string error;  // NotSaved: why
};

// What the notice says: the progress, where the file was saved, or how it ended.
[[nodiscard]] std::string download_notice_text(const DownloadNotice& notice);
// Cancel while running, Open once saved, none after a failure.
[[nodiscard]] std::optional<std::string_view> download_notice_show_label(
    const DownloadNotice& notice);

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

// The toasts' layer: raised from the terminal output step and the downloads, drawn into their
// layer, hovered, pressed and timed out.
class AlertToastLayer {
 public:
  // `fonts` give the interface text, `shortcuts` the keys a hint names; a download's notice
  // cancels its download through `browser`.
  AlertToastLayer(AppContext& context, const FontSizes& fonts, const ShortcutBindings& shortcuts,
                  BrowserPanes& browser)
      : context_(context), fonts_(fonts), shortcuts_(shortcuts), browser_(browser) {}

  [[nodiscard]] const AlertToasts& state() const { return toasts_; }
  // A download's notice is raised into the same list (browser_downloads.cpp).
  AlertToasts& state() { return toasts_; }

  // Raising refreshes the session's live toast, else adds one when `create`; false when toasts
  // are off or nothing was raised.
  bool raise(SessionId session, std::optional<base::Duration> waited,
             std::optional<std::string> label, std::optional<std::string> message, bool create,
             base::Instant now);
  void dismiss_session(SessionId session, base::Instant now);
  // Dismisses the oldest live toasts past the limit and redraws the layer.
  void limit_live(base::Instant now);
  // A press on a toast: Dismiss only dismisses, anywhere else also goes to its session.
  bool press(std::size_t index, std::uint8_t part);
  // The toast and its part under a point, newest first; part kToastOutside for none.
  [[nodiscard]] std::pair<std::size_t, std::uint8_t> at(float x, float y) const;
  // The mouse over the toasts: a left press on one presses it, a move follows the hover (which
  // stands their count-down still); none passes the sample on.
  std::optional<bool> pointer(const PointerSample::Pointer& pointer);
  bool tick(base::Instant now);
  [[nodiscard]] std::optional<base::Instant> deadline(base::Instant now) const {
    return toasts_.deadline(now);
  }
  void draw();

 private:
  void dismiss(std::size_t index, base::Instant now);
  // A press on a download's notice: Cancel while it runs, Open and Show in folder once saved.
  bool press_download_notice(const DownloadNotice& notice, std::uint8_t part);
  void update_hover();
  void pause(bool paused, base::Instant now);
  void restack();
  void draw_slot(std::size_t i, const render::AlertToastModel& model, const render::PixelRect& area,
                 float font_px, const render::CellMetrics& cell);

  AppContext& context_;
  const FontSizes& fonts_;
  const ShortcutBindings& shortcuts_;
  BrowserPanes& browser_;
  AlertToasts toasts_;
};

}  // namespace vexa::app
