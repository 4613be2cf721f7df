// kitty_graphics_animation: animation frames (transmitted, edited, composed) and the
// terminal-driven playback with gaps, gapless frames, loops and the loading mode.
#include "vt/detail/kitty_graphics.h"

#include <algorithm>

namespace vexa::vt {

namespace {

// The default gap of a new frame.
constexpr std::int32_t default_gap_ms = 40;

struct Rect {
  std::uint32_t x, y, w, h;
};

// The sums are taken in 64 bits: x = 4294967295 with w = 2 would wrap to 1 in 32 bits and pass for
// a rectangle inside the image.
bool fits(const Rect& r, std::uint32_t width, std::uint32_t height) {
  return std::uint64_t{r.x} + r.w <= width && std::uint64_t{r.y} + r.h <= height;
}

// Puts src (src_width wide) at (sx, sy) onto dst (dst_width wide) at (dx, dy): a straight
// copy, or "over" alpha blending of non-premultiplied RGBA.
void blit(const std::uint8_t* src, std::uint32_t src_width, std::uint32_t sx, std::uint32_t sy,
          std::uint8_t* dst, std::uint32_t dst_width, std::uint32_t dx, std::uint32_t dy,
          std::uint32_t w, std::uint32_t h, bool replace) {
  // Nothing is checked against the buffers here. Callers must have passed the rectangles through
  // fits first, which also means sy + row and dy + row cannot wrap in 32 bits.
  for (std::uint32_t row = 0; row < h; ++row) {
    const std::uint8_t* s = src + (std::size_t{sy + row} * src_width + sx) * 4;
    std::uint8_t* d = dst + (std::size_t{dy + row} * dst_width + dx) * 4;
    if (replace) {
      std::copy(s, s + std::size_t{w} * 4, d);
      continue;
    }
    for (std::uint32_t col = 0; col < w; ++col, s += 4, d += 4) {
      unsigned sa = s[3];
      if (sa == 255) {
        std::copy(s, s + 4, d);
        continue;
      }
      // Leaving here on zero alpha also keeps the division below sound: past this line sa is at
      // least 1, so out_a is at least 255.
      if (sa == 0) continue;
      unsigned da = d[3];
      // Example: sa = 128 over da = 255 gives 32640 + 32385 = 65025, stored as alpha 255. A
      // channel of 200 over 100 then comes to 9799012 / 65025 = 150.
      unsigned out_a = sa * 255 + da * (255 - sa);  // scaled by 255
      for (int c = 0; c < 3; ++c) {
        unsigned v = (s[c] * sa * 255 + d[c] * da * (255 - sa) + out_a / 2) / out_a;
        d[c] = static_cast<std::uint8_t>(std::min(v, 255u));
      }
      d[3] = static_cast<std::uint8_t>((out_a + 127) / 255);
    }
  }
}

}  // namespace

// With r set, the pixels are drawn onto that existing frame in place and no storage is added.
// Without it a new frame is built, from a copy of frame c or a flat colour, and the pixels are
// drawn on top before it is appended.
std::optional<KittyError> KittyGraphics::add_frame(const KittyCommand& cmd, RgbaPixels pixels) {
  KittyImage* img = find_image(cmd);
  if (img == nullptr) return "ENOENT:no such image";
  Rect r{cmd.u32('x'), cmd.u32('y'), pixels.width, pixels.height};
  if (!fits(r, img->width, img->height)) return "EINVAL:frame data outside the image";
  bool replace = cmd.u32('X') == 1;
  std::uint32_t edit = cmd.u32('r');
  std::uint32_t base = cmd.u32('c');
  std::int32_t gap = cmd.i32('z');

  if (edit != 0) {
    if (edit > img->frames.size()) return "ENOENT:no such frame";
    KittyFrame& f = img->frames[edit - 1];
    blit(pixels.rgba.data(), r.w, 0, 0, f.rgba.data(), img->width, r.x, r.y, r.w, r.h, replace);
    // An absent z reads as 0, so 0 keeps the gap the frame has. A negative value makes the frame
    // gapless: playback passes over it at once.
    if (gap != 0) f.gap_ms = gap;
    // Commands count frames from 1 but current counts from 0. The generation moves only when the
    // frame being shown got new pixels.
    if (edit - 1 == img->current) ++img->generation;
    changed();
    return std::nullopt;
  }
  if (base > img->frames.size()) return "ENOENT:no such base frame";
  std::uint64_t bytes = std::uint64_t{img->width} * img->height * 4;
  std::uint32_t id = img->id;
  if (!make_room(bytes, id)) return "ENOSPC:not enough room for the frame";
  // The image is looked up again by the id saved before make_room, so nothing below depends on the
  // earlier pointer still being good after that call.
  img = &images_.at(id);
  KittyFrame f;
  if (base != 0) {
    f.rgba = img->frames[base - 1].rgba;
  } else {
    // The background colour, 0xRRGGBBAA; transparent black by default.
    std::uint32_t bg = cmd.u32('Y');
    f.rgba.resize(bytes);
    // Y = 4278190208 is 0xFF000080, so each pixel becomes red 255, green 0, blue 0, alpha 128.
    for (std::size_t i = 0; i < bytes; i += 4) {
      f.rgba[i] = static_cast<std::uint8_t>(bg >> 24);
      f.rgba[i + 1] = static_cast<std::uint8_t>(bg >> 16);
      f.rgba[i + 2] = static_cast<std::uint8_t>(bg >> 8);
      f.rgba[i + 3] = static_cast<std::uint8_t>(bg);
    }
  }
  blit(pixels.rgba.data(), r.w, 0, 0, f.rgba.data(), img->width, r.x, r.y, r.w, r.h, replace);
  // Unlike an edit, where 0 keeps the old gap, a new frame has none to keep and takes the default.
  // Negative gaps are stored as they are.
  f.gap_ms = gap != 0 ? gap : default_gap_ms;
  img->frames.push_back(std::move(f));
  bytes_used_ += bytes;
  changed();
  return std::nullopt;
}

std::optional<KittyError> KittyGraphics::control_animation(const KittyCommand& cmd) {
  KittyImage* img = find_image(cmd);
  if (img == nullptr) return "ENOENT:no such image";
  if (cmd.has('r') && cmd.u32('r') != 0) {
    std::uint32_t r = cmd.u32('r');
    if (r > img->frames.size()) return "ENOENT:no such frame";
    if (cmd.i32('z') != 0) img->frames[r - 1].gap_ms = cmd.i32('z');
  }
  if (cmd.u32('v') != 0) {
    // v = 1 is stored as -1, which is never counted down and so loops without end. v = 3 is stored
    // as 2: playback returns to the first frame twice, three runs in all.
    img->loops = cmd.u32('v') == 1 ? -1 : std::int64_t{cmd.u32('v')} - 1;
    img->loops_left = img->loops;
  }
  if (cmd.u32('c') != 0) {
    std::uint32_t c = cmd.u32('c');
    if (c > img->frames.size()) return "ENOENT:no such frame";
    if (img->current != c - 1) ++img->generation;
    img->current = c - 1;
    // With no start time, the next advance_animations call counts the chosen frame's gap from its
    // own now_ms.
    img->frame_shown_ms.reset();
  }
  switch (cmd.u32('s')) {
    case 1:
      img->animation = KittyImage::Animation::stopped;
      // Stopping refills the loop count, so a later start gets the full number of loops again.
      img->loops_left = img->loops;
      break;
    case 2:
      img->animation = KittyImage::Animation::loading;
      break;
    case 3:
      img->animation = KittyImage::Animation::running;
      break;
    default:
      break;
  }
  changed();
  return std::nullopt;
}

std::optional<KittyError> KittyGraphics::compose(const KittyCommand& cmd) {
  KittyImage* img = find_image(cmd);
  if (img == nullptr) return "ENOENT:no such image";
  // r is the source frame and X, Y the source corner; c is the frame drawn on and x, y
  // where: as the protocol document's example reads.
  std::uint32_t src = cmd.u32('r');
  std::uint32_t dst = cmd.u32('c');
  // Both frames must be named. Refusing 0, which an absent key also gives, keeps the "- 1" in the
  // indexes below from wrapping.
  if (src == 0 || dst == 0 || src > img->frames.size() || dst > img->frames.size()) {
    return "ENOENT:no such frame";
  }
  std::uint32_t w = cmd.has('w') ? cmd.u32('w') : img->width;
  std::uint32_t h = cmd.has('h') ? cmd.u32('h') : img->height;
  Rect from{cmd.u32('X'), cmd.u32('Y'), w, h};
  Rect to{cmd.u32('x'), cmd.u32('y'), w, h};
  // This has to come before the overlap test, whose sums are in 32 bits: once both rectangles fit,
  // x + w and y + h cannot exceed the image size.
  if (!fits(from, img->width, img->height) || !fits(to, img->width, img->height)) {
    return "EINVAL:rectangle outside the image";
  }
  // Within one frame, blit would read pixels it had already written. Rectangles that only touch
  // are allowed: from.x = 0, w = 10 and to.x = 10 fails 10 < 10.
  if (src == dst && from.x < to.x + w && to.x < from.x + w && from.y < to.y + h &&
      to.y < from.y + h) {
    return "EINVAL:source and destination overlap";
  }
  blit(img->frames[src - 1].rgba.data(), img->width, from.x, from.y,
       img->frames[dst - 1].rgba.data(), img->width, to.x, to.y, w, h, cmd.u32('C') == 1);
  if (dst - 1 == img->current) ++img->generation;
  changed();
  return std::nullopt;
}

// Moves each playing image to the frame due at now_ms and returns the earliest time another frame
// change is due, or nothing when no image needs a timer.
std::optional<std::int64_t> KittyGraphics::advance_animations(std::int64_t now_ms) {
  std::optional<std::int64_t> next;
  for (auto& [id, img] : images_) {
    if (img.animation == KittyImage::Animation::stopped || img.frames.size() < 2) continue;
    bool any_gap = std::any_of(img.frames.begin(), img.frames.end(),
                               [](const KittyFrame& f) { return f.gap_ms > 0; });
    // This check is also what lets the loop below end: with no positive gap, due would never pass
    // now_ms, and an endless animation would spin forever.
    if (!any_gap) {
      // Every frame is skipped over: nothing could ever show.
      img.animation = KittyImage::Animation::stopped;
      continue;
    }
    if (!img.frame_shown_ms) img.frame_shown_ms = now_ms;
    bool waiting = false;
    std::size_t steps = 0;
    std::uint32_t before = img.current;
    for (;;) {
      std::int64_t gap = std::max(img.frames[img.current].gap_ms, 0);
      // Time advances from due, not from now_ms, so late ticks do not slow playback. Shown at 1000
      // with gaps of 40, a call at 1100 steps at 1040 and 1080, then stops because 1120 is still
      // ahead.
      std::int64_t due = *img.frame_shown_ms + gap;
      if (due > now_ms) break;
      if (img.current + 1 < img.frames.size()) {
        ++img.current;
      } else if (img.animation == KittyImage::Animation::loading) {
        // The last frame stays until more frames arrive.
        waiting = true;
        break;
      } else if (img.loops_left != 0) {
        // Only positive counts go down; -1 stays as it is and keeps looping.
        if (img.loops_left > 0) --img.loops_left;
        img.current = 0;
      } else {
        // Playback ends on the last frame, with the loop count refilled for the next start.
        img.animation = KittyImage::Animation::stopped;
        img.loops_left = img.loops;
        break;
      }
      img.frame_shown_ms = due;
      // Far behind (the tick stalled): carry on from now rather than replay every frame.
      if (++steps > img.frames.size()) img.frame_shown_ms = now_ms;
    }
    // Several steps in one call count as one change, and a run that comes back to the same frame
    // counts as none.
    if (img.current != before) {
      ++img.generation;
      changed();
    }
    // A loading image waiting on its last frame sets no timer, since only a new command can give
    // it something to show.
    if (img.animation != KittyImage::Animation::stopped && !waiting) {
      std::int64_t due = *img.frame_shown_ms + std::max(img.frames[img.current].gap_ms, 0);
      next = next ? std::min(*next, due) : due;
    }
  }
  return next;
}

}  // namespace vexa::vt
