// The touch handles of a selection in read-only text: a finger that lands on one drags that
// end of the selection while the other end stays; the grab offset keeps the handle under the
// finger rather than jumping to it.
#include <algorithm>
#include <cmath>

#include "app/app.h"
#include "render/selection_handles.h"

namespace vexa::app {

bool App::grab_text_selection_handle(double x, double y) {
  if (!window_state_.touch_mode) return false;
  const TextTarget target = text_selection_target();
  const std::optional<TextRange> shown = text_selection_of(target);
  if (!shown || shown->first == shown->second) return false;
  const auto [start, end] = std::minmax(shown->first, shown->second);
  const double scale = std::max(window_->scale_factor(), 1.0);
  const double touch = std::max(44.0, std::round(44.0 * scale));
  struct Hit {
    double distance = 0;
    TextPoint fixed, moving;
    std::array<float, 3> at{};
  };
  std::optional<Hit> best;
  for (const bool is_end : {false, true}) {
    const TextPoint moving = is_end ? end : start;
    const auto at = text_position_rect(target, moving);
    if (!at) continue;
    const double h = (*at)[2];
    const double knob = render::selection_knob_size(float(h));
    const double cy = is_end ? (*at)[1] + h + knob / 2 : (*at)[1] - knob / 2;
    const double reach = std::max(touch / 2, std::isnan(knob) ? 0.0 : knob);
    const double distance = std::hypot(x - (*at)[0], y - cy);
    const bool on_bar = std::abs(x - (*at)[0]) <= reach / 2 && y >= (*at)[1] && y <= (*at)[1] + h;
    if (distance > reach && !on_bar) continue;
    // The start wins a tie: it is tried first.
    if (!best || distance < best->distance) best = Hit{distance, is_end ? start : end, moving, *at};
  }
  if (!best) return false;
  close_dialog();
  store_text_selection(target, TextRange{best->fixed, best->moving});
  const PageRecord* record = target == TextTarget::Page ? current_page() : nullptr;
  const PointPx grab{x - best->at[0], y - (best->at[1] + best->at[2] / 2)};
  text_selections_.drag = TextSelectionDrag{target, record != nullptr ? record->serial : 0,
                                            std::nullopt, PointPx{x, y}, grab};
  return true;
}

}  // namespace vexa::app
