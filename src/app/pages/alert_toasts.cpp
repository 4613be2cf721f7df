/*
 * Keeps a list of toasts whose index doubles as the overlay slot number, so a toast leaves the
 * list and the renderer together. Raising or refreshing marks a toast fresh; drawing lays it out,
 * stacks it and starts its entry. Dismissing merely starts a fade and leaves the toast in place,
 * and a later tick erases it once the fade ends. Hovering drives the shared pause state, which
 * stops both the stored count-down and the renderer's meter. Hit testing and stacking depend on
 * layouts stored by an earlier draw.
 */
#include "app/pages/alert_toasts.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "app/input/shortcut_pages.h"
#include "app/model/session_attention.h"
#include "app/model/transfer_texts.h"
#include "app/model/docks_area.h"
#include "base/markup.h"
#include "base/text.h"

namespace vexa::app {
namespace {

using render::OverlayAnimation;
using Kind = render::OverlayAnimation::Kind;

// Offset values travel in the second component of the target, the other kinds in the first: Offset
// 40 gives {0, 40}, Opacity 1 gives {1, 0}.
OverlayAnimation animation(Kind kind, float value, base::Duration duration,
                           base::Easing easing = base::Easing::Linear) {
  OverlayAnimation a;
  a.kind = kind;
  a.easing = easing;
  a.target = {kind == Kind::Offset ? 0.0f : value, kind == Kind::Offset ? value : 0.0f};
  a.duration = duration;
  return a;
}

// None stays none, which matters for a message: drawing then falls back to the bell text.
std::optional<std::string> defused(std::optional<std::string> text) {
  if (text) text = base::defuse_marks(*text);
  return text;
}

}  // namespace

// Adds the running stretch to the time banked at earlier pauses. With a display of 5 s, 2 s banked
// and 4 s running, 6 s are used and the result is zero, not negative. While paused there is no
// running stretch, so the result stands still.
base::Duration AlertToast::remaining(base::Instant now) const {
  base::Duration used = shown;
  if (running_since) used = used + (now - *running_since);
  // Instants subtract saturating at zero.
  return base::Instant{display.seconds, display.nanos} - base::Instant{used.seconds, used.nanos};
}

std::size_t AlertToasts::live_count() const {
  return static_cast<std::size_t>(std::ranges::count_if(list, &AlertToast::live));
}

// A fading toast contributes its fade end, a running one the moment its time is used up. A paused
// live toast contributes nothing, so a list holding just those yields none.
std::optional<base::Instant> AlertToasts::deadline(base::Instant now) const {
  std::optional<base::Instant> out;
  for (const AlertToast& t : list) {
    std::optional<base::Instant> at = t.dismiss_at;
    if (!at && t.running_since) at = now + t.remaining(now);
    if (at && (!out || *at < *out)) out = at;
  }
  return out;
}

std::string download_notice_text(const DownloadNotice& notice) {
  switch (notice.state) {
    case DownloadState::Running:
      // An unknown or zero total has no percentage, and this test also keeps the division below
      // from dividing by zero.
      if (!notice.total || *notice.total == 0)
        return base::text_string(base::TextId::DownloadRunningUnsized);
      // Integer division rounds down, so 999 of 1000 bytes reads 99. The cap covers more bytes
      // arriving than announced: 150 of 100 reads 100.
      return base::text_format(base::TextId::DownloadRunning,
                               {{"percent", std::to_string(std::min<std::uint64_t>(
                                                100, notice.received * 100 / *notice.total))}});
    case DownloadState::Done:
      return base::text_format(
          base::TextId::DownloadDone,
          {{"folder", std::filesystem::path(notice.path).parent_path().string()}});
    case DownloadState::Failed:
      return base::text_string(base::TextId::DownloadFailed);
    case DownloadState::NotSaved:
      return base::text_format(base::TextId::DownloadNotSaved, {{"reason", notice.error}});
    case DownloadState::Cancelled:
      return base::text_string(base::TextId::DownloadCancelled);
  }
  return {};
}

std::optional<std::string_view> download_notice_show_label(const DownloadNotice& notice) {
  switch (notice.state) {
    case DownloadState::Running:
      return base::text(base::TextId::Cancel);
    case DownloadState::Done:
      return base::text(base::TextId::Open);
    default:
      return std::nullopt;
  }
}

// Only a live toast of the session is refreshed; one already fading is left to finish, and a new
// toast is appended if `create` allows. A refreshed toast keeps its place in the list.
bool AlertToastLayer::raise(SessionId session, std::optional<base::Duration> waited,
                            std::optional<std::string> label, std::optional<std::string> message,
                            bool create, base::Instant now) {
  const Settings& settings = context_.settings();
  if (!settings.toasts) return false;
  const base::Duration display = base::Duration::from_millis(1000ull * settings.toast_seconds);
  // Raised during a pause, the toast starts with its clock stopped; the resume sets its start
  // time.
  const std::optional<base::Instant> running =
      toasts_.paused ? std::nullopt : std::optional<base::Instant>(now);
  auto found = std::ranges::find_if(
      toasts_.list, [&](const AlertToast& t) { return t.live() && t.session == session; });
  if (found == toasts_.list.end()) {
    if (!create) return false;
    toasts_.list.push_back({});
    found = std::prev(toasts_.list.end());
    found->session = session;
  }
  found->waited = waited;
  found->label = defused(std::move(label));
  found->message = defused(std::move(message));
  found->display = display;
  // A refresh gives the full display time again and, through `fresh`, replays the entry at the
  // next draw.
  found->shown = {};
  found->running_since = running;
  found->fresh = true;
  limit_live(now);
  return true;
}

// Ends because each dismissal makes one live toast fade and so lowers the count. The oldest is the
// first live one in the list, so a refreshed toast can still be the one pushed out. The redraw
// happens even when nothing was over the limit.
void AlertToastLayer::limit_live(base::Instant now) {
  while (toasts_.live_count() > kMaxLiveToasts) {
    const auto oldest = std::ranges::find_if(toasts_.list, &AlertToast::live);
    dismiss(static_cast<std::size_t>(oldest - toasts_.list.begin()), now);
  }
  context_.redraw(Redraw::layer(kToastLayer));
}

// Needs a valid index. The list keeps its size here, so callers may go on using their indexes and
// references.
void AlertToastLayer::dismiss(std::size_t index, base::Instant now) {
  AlertToast& toast = toasts_.list[index];
  // A toast already fading keeps its first end time, so dismissing it again does not prolong it.
  if (!toast.dismiss_at) toast.dismiss_at = now + kToastFade;
  if (render::Renderer* renderer = context_.renderer()) {
    renderer->animate_overlay({index, kToastLayer}, animation(Kind::Opacity, 0.0f, kToastFade));
  }
  // The remaining live toasts close the gap. The hover is then looked up again because a fading
  // toast no longer counts as hit, which may end the pause.
  restack();
  update_hover();
}

void AlertToastLayer::dismiss_session(SessionId session, base::Instant now) {
  for (std::size_t i = 0; i < toasts_.list.size(); ++i) {
    if (toasts_.list[i].session == session && toasts_.list[i].live()) dismiss(i, now);
  }
}

// False means the index names no live toast. Otherwise the press is used up, even if the session
// has since gone.
bool AlertToastLayer::press(std::size_t index, std::uint8_t part) {
  if (index >= toasts_.list.size() || !toasts_.list[index].live()) return false;
  const base::Instant now = base::clock_now(context_.clock());
  dismiss(index, now);
  context_.redraw(Redraw::now());
  // Still valid after the dismissal, which marks the toast but erases nothing.
  const AlertToast& toast = toasts_.list[index];
  if (toast.download) return press_download_notice(*toast.download, part);
  DockNode& root = context_.window_state().dock_root;
  const auto found = find_session_path(root, toast.session);
  if (!found) return true;
  Session& session = leaf_at_path(root, found->first)->sessions[found->second];
  if (part == render::kToastDismiss) {
    // Dismiss also clears the session's pending alert, without moving the focus. A toast that
    // tells how long an alert waited has neither effect when pressed elsewhere.
    session.pending_alert.reset();
  } else if (!toast.waited) {
    session.pending_alert.reset();
    context_.focus_session(found->first, found->second);
  }
  return true;
}

// The toast is already dismissed when this runs, so a part without an action here simply closes
// it. The id of a running download is remembered whichever part was pressed, Cancel included.
bool AlertToastLayer::press_download_notice(const DownloadNotice& notice, std::uint8_t part) {
  if (notice.state == DownloadState::Running) toasts_.closed_downloads.insert(notice.id);
  if (part == render::kToastShow && notice.state == DownloadState::Running) {
    if (BrowserHost* host = browser_.host()) host->cancel_download(notice.id);
  } else if (part == render::kToastShow && notice.state == DownloadState::Done) {
    (void)context_.platform().open_file(notice.path);
  } else if (part == render::kToastDismiss && notice.state == DownloadState::Done) {
    // For a saved file the dismiss button carries the Show in folder label, so that part reveals
    // the file.
    context_.platform().reveal_file(notice.path);
  }
  return true;
}

// A press is tested at the sample's own position, but the hover reads the last cursor position in
// the window state, which therefore has to be current before this call.
std::optional<bool> AlertToastLayer::pointer(const PointerSample::Pointer& pointer) {
  if (toasts_.list.empty()) return std::nullopt;
  toasts_.pointer_out = pointer.action == PointerAction::Left;
  if (pointer.action == PointerAction::Pressed && pointer.button.code == 0 && pointer.position) {
    const auto [index, part] =
        at(static_cast<float>(pointer.position->x), static_cast<float>(pointer.position->y));
    if (part != render::kToastOutside) return press(index, part);
  }
  update_hover();
  return std::nullopt;
}

std::pair<std::size_t, std::uint8_t> AlertToastLayer::at(float x, float y) const {
  for (std::size_t i = toasts_.list.size(); i-- > 0;) {
    const AlertToast& t = toasts_.list[i];
    if (!t.live() || !t.layout) continue;
    // Layouts are stored unshifted, so the toast's offset is taken off the point instead: at
    // offset -120, a pointer at y 500 is tested as 620.
    const std::uint8_t part = render::alert_toast_part(*t.layout, x, y - t.offset);
    if (part != render::kToastOutside) return {i, part};
  }
  return {0, render::kToastOutside};
}

// Dismisses first, then erases finished fades. A toast dismissed in the first pass ends its fade
// later than `now`, so it survives the second.
bool AlertToastLayer::tick(base::Instant now) {
  bool changed = false;
  for (std::size_t i = 0; i < toasts_.list.size(); ++i) {
    const AlertToast& t = toasts_.list[i];
    if (!t.live()) continue;
    bool stale = false;
    // An alert toast loses its purpose once its session is gone, muted or no longer waiting, and
    // then goes even during a pause. Waited toasts and download notices end by time alone.
    if (!t.waited && !t.download) {
      const Session* session = find_session_by_id(context_.window_state().dock_root, t.session);
      stale = session == nullptr || !session_waiting(*session) || session->muted;
    }
    if (stale || t.remaining(now) == base::Duration{}) {
      dismiss(i, now);
      changed = true;
    }
  }
  // Runs backwards so that an erase does not shift the indexes still to be visited. The overlay
  // goes with the entry to keep slots and list aligned.
  for (std::size_t i = toasts_.list.size(); i-- > 0;) {
    if (toasts_.list[i].dismiss_at && *toasts_.list[i].dismiss_at <= now) {
      toasts_.list.erase(toasts_.list.begin() + static_cast<std::ptrdiff_t>(i));
      if (render::Renderer* renderer = context_.renderer())
        renderer->remove_overlay(i, kToastLayer);
      changed = true;
    }
  }
  if (changed) {
    // Erasing shifts later toasts down, so the stored hover index may now name a different one.
    update_hover();
    context_.redraw(Redraw::now());
  }
  return changed;
}

// Pausing banks the running stretch and clears its start, so pausing twice adds nothing. Resuming
// overwrites the start, so calling it on a running toast would lose the stretch not yet banked.
void AlertToastLayer::pause(bool paused, base::Instant now) {
  render::Renderer* renderer = context_.renderer();
  for (std::size_t i = 0; i < toasts_.list.size(); ++i) {
    AlertToast& t = toasts_.list[i];
    if (!t.live()) continue;
    if (paused) {
      if (const auto since = std::exchange(t.running_since, std::nullopt)) {
        t.shown = t.shown + (now - *since);
      }
    } else {
      t.running_since = now;
    }
    if (renderer != nullptr) {
      renderer->animate_overlay({i, kToastLayer},
                                animation(paused ? Kind::PauseMeter : Kind::ResumeMeter, 0.0f, {}));
    }
  }
}

void AlertToastLayer::update_hover() {
  const WindowState& state = context_.window_state();
  const auto [index, part] =
      !toasts_.pointer_out
          ? at(static_cast<float>(state.last_cursor_x), static_cast<float>(state.last_cursor_y))
          : std::pair<std::size_t, std::uint8_t>{0, render::kToastOutside};
  // Outside any toast the index has no meaning, so it is left out of the comparison.
  if (part == toasts_.hovered_part &&
      (part == render::kToastOutside || index == toasts_.hovered_index)) {
    return;
  }
  const bool was = toasts_.hovered_part != render::kToastOutside;
  toasts_.hovered_index = index;
  toasts_.hovered_part = part;
  const bool now_hovered = part != render::kToastOutside;
  // Moving from one toast to another changes the highlight but not the pause; only entering or
  // leaving the toasts as a whole does.
  if (was != now_hovered) {
    toasts_.paused = now_hovered;
    pause(now_hovered, base::clock_now(context_.clock()));
  }
  context_.redraw(Redraw::layer(kToastLayer));
}

// The newest live toast sits at offset 0 and older ones stack away from it. With heights of 80 and
// gaps of 10, three toasts get 0, -90 and -180 when stacking up, or 0, 90 and 180 when down.
// Fading toasts keep their last offset and take no room.
void AlertToastLayer::restack() {
  render::Renderer* renderer = context_.renderer();
  float sum = 0.0f;
  const bool up = context_.platform().startup_flags().desktop;
  for (std::size_t i = toasts_.list.size(); i-- > 0;) {
    AlertToast& t = toasts_.list[i];
    if (!t.live()) continue;
    const float target = up ? -sum : sum;
    // A fresh toast gets its offset without a slide, since drawing starts its entry movement.
    if ((target != t.offset || std::isnan(t.offset)) && !t.fresh && renderer != nullptr) {
      renderer->animate_overlay({i, kToastLayer},
                                animation(Kind::Offset, target, base::Duration::from_millis(220),
                                          base::Easing::QuadraticOut));
    }
    t.offset = target;
    if (t.layout) sum += static_cast<float>(t.layout->content.rect.height + t.layout->gap);
  }
}

// Needs a renderer, which the caller has checked. Without a layout the slot is emptied and the
// toast keeps its previous layout; otherwise the layout is moved into the toast last, after both
// renderer calls have read it.
void AlertToastLayer::draw_slot(std::size_t i, const render::AlertToastModel& model,
                                const render::PixelRect& area, float font_px,
                                const render::CellMetrics& cell) {
  render::Renderer& renderer = *context_.renderer();
  std::optional<render::AlertToastLayout> layout = render::draw_alert_toast(
      context_.palette(), model, area, area.height > area.width, font_px, cell);
  renderer.set_overlay(
      i, kToastLayer,
      layout ? std::optional<render::OverlayContent>(layout->content) : std::nullopt);
  if (layout) {
    renderer.set_overlay_meter({i, kToastLayer}, layout->bar);
    toasts_.list[i].layout = std::move(layout);
  }
}

void AlertToastLayer::draw() {
  render::Renderer* renderer = context_.renderer();
  if (renderer == nullptr) return;
  const base::Instant now = base::clock_now(context_.clock());
  const auto [font_px, cell] = interface_text(fonts_, false);
  const render::PixelRect area = docks_area(context_);
  std::optional<std::size_t> newest;
  for (std::size_t i = 0; i < toasts_.list.size(); ++i) {
    // Ends on the last live index, so the shortcut hint appears on the newest live toast alone.
    if (toasts_.list[i].live()) newest = i;
  }
  std::optional<std::string> hint;
  if (context_.settings().menu_shortcuts)
    hint = command_keys_label(shortcuts_, context_.settings().menu_shortcuts, CommandId::FocusNextWaiting);
  const std::string bell(base::text(base::TextId::AlertRangBell));
  for (std::size_t i = 0; i < toasts_.list.size(); ++i) {
    AlertToast& toast = toasts_.list[i];
    const Session* session = find_session_by_id(context_.window_state().dock_root, toast.session);
    std::string title = session ? base::defuse_marks(session->display_title) : std::string();
    // A title of nothing but blanks counts as missing, as does that of a session no longer found.
    if (title.find_first_not_of(" \t\r\n") == std::string::npos) {
      title = base::text_string(base::TextId::Untitled);
    }
    std::optional<std::string> waited;
    if (toast.waited) {
      waited = base::text_format(base::TextId::AlertWaited,
                                 {{"elapsed", format_elapsed(toast.waited->seconds)}});
    }
    render::AlertToastModel model;
    model.title = title;
    model.dismiss_label = base::text(base::TextId::Dismiss);
    std::string download_body;
    if (toast.download) {
      // Its own texts in place of the session's.
      title = std::filesystem::path(toast.download->path).filename().string();
      model.title = title;
      download_body = download_notice_text(*toast.download);
      model.body = download_body;
      model.show_label = download_notice_show_label(*toast.download);
      if (toast.download->state == DownloadState::Done)
        model.dismiss_label = base::text(base::TextId::ShowInFolder);
      model.hovered_button =
          toasts_.hovered_index == i ? toasts_.hovered_part : render::kToastOutside;
      draw_slot(i, model, area, font_px, cell);
      continue;
    }
    if (toast.label) model.subtitle = *toast.label;
    model.body = toast.message ? std::string_view(*toast.message) : std::string_view(bell);
    if (waited) model.detail = *waited;
    if (!toast.waited) model.show_label = base::text(base::TextId::Show);
    if (!toast.waited && newest == i && hint) model.note = *hint;
    model.hovered_button =
        toasts_.hovered_index == i ? toasts_.hovered_part : render::kToastOutside;
    draw_slot(i, model, area, font_px, cell);
  }
  renderer->remove_overlay_range(kToastLayer, toasts_.list.size());
  // Stacking needs the heights just laid out, and must come before the loop below clears `fresh`.
  restack();
  for (std::size_t i = 0; i < toasts_.list.size(); ++i) {
    AlertToast& toast = toasts_.list[i];
    if (!std::exchange(toast.fresh, false)) continue;
    const render::OverlaySlotId slot{i, kToastLayer};
    // Raised and dismissed before its first draw: it is made invisible at once rather than
    // entering.
    if (!toast.live()) {
      renderer->animate_overlay(slot, animation(Kind::Opacity, 0.0f, {}));
      continue;
    }
    const float h = toast.layout ? static_cast<float>(toast.layout->content.rect.height) : 0.0f;
    const bool up = context_.platform().startup_flags().desktop;
    // Jumps half a height away, then slides to its place. At height 80 and offset 0 it starts at
    // 40 when stacking up, at -40 when down.
    renderer->animate_overlay(slot, animation(Kind::Offset, toast.offset + (up ? h : -h) / 2, {}));
    renderer->animate_overlay(
        slot, animation(Kind::Offset, toast.offset, base::Duration::from_millis(260),
                        base::Easing::QuadraticOut));
    renderer->animate_overlay(slot, animation(Kind::Meter, 1.0f, {}));
    // The meter empties over the time left, in step with the expiry that ticking checks.
    renderer->animate_overlay(slot, animation(Kind::Meter, 0.0f, toast.remaining(now)));
    renderer->animate_overlay(slot, animation(Kind::Opacity, 1.0f, {}));
    // Comes after the meter has been started, so that a toast raised during a pause shows a
    // standing bar.
    if (toasts_.paused) renderer->animate_overlay(slot, animation(Kind::PauseMeter, 0.0f, {}));
  }
}

}  // namespace vexa::app
