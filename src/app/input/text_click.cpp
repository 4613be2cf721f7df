/*
 * Turns clicks, long presses and drags into selection changes on a text field. TextClickState
 * carries what one call leaves for the next: the time, target and count of the last click, and the
 * anchors a drag works from. A drag has no effect until a click or long press has set dragging.
 */
#include "app/input/text_click.h"

#include <algorithm>

namespace vexa::app {

namespace {

bool within(base::Instant earlier, base::Instant now, std::chrono::milliseconds limit) {
  // Tested before the subtraction: a time before the last click starts a new run.
  if (now < earlier) return false;
  // A negative limit becomes zero before the cast to unsigned. 500 ms gives 500,000,000 ns, and a
  // gap of exactly that still counts.
  const auto limit_ns = static_cast<std::uint64_t>(std::max<std::int64_t>(limit.count(), 0)) * 1'000'000u;
  const base::Duration gap = now - earlier;
  return gap <= base::Duration::from_nanos(limit_ns);
}

void keep_anchors(TextClickState& state, const base::TextField& field, bool word) {
  const std::optional<base::ByteRange> range = base::text_field_selection_range(field);
  state.anchor_start = range ? range->start : 0;
  state.anchor_end = range ? range->end : 0;
  state.word_mode = word && range.has_value();
}

}  // namespace

bool text_field_click(TextClickState& state, base::TextField& field, const TextClick& click) {
  const bool run = state.last_time && state.last_target == click.target &&
                   within(*state.last_time, click.now, click.double_click_time);
  // Runs 1, 2, 3 and back to 1, since 3 % 3 + 1 is 1.
  const std::uint8_t count = run ? static_cast<std::uint8_t>(state.count % 3 + 1) : 1;
  state.last_time = click.now;
  state.last_target = click.target;
  state.count = count;
  state.dragging = count <= 2 && !click.touch;
  field.handles_visible = click.touch;
  if (count == 2) {
    const bool changed = click.word_selects_all ? base::text_field_select_all(field)
                                                : base::text_field_select_word_at(field, click.column);
    keep_anchors(state, field, true);
    return changed;
  }
  state.word_mode = false;
  state.anchor_start = state.anchor_end = 0;
  if (count == 3) return base::text_field_select_all(field);
  return click.extend ? base::text_field_drag_to_column(field, click.column)
                      : base::text_field_click_at(field, click.column);
}

bool text_field_press_select(TextClickState& state, std::uint64_t target, base::TextField& field,
                             std::size_t column, bool select_all, base::Instant now) {
  const bool changed =
      select_all ? base::text_field_select_all(field) : base::text_field_select_word_at(field, column);
  field.handles_visible = true;
  state.last_time = now;
  state.last_target = target;
  // A click on the same field soon after the press therefore counts as the second.
  state.count = 1;
  state.dragging = changed;
  keep_anchors(state, field, changed);
  return changed;
}

bool text_field_drag_extend(TextClickState& state, base::TextField& field, std::size_t column) {
  if (!state.dragging) return false;
  if (!state.word_mode) return base::text_field_drag_to_column(field, column);
  std::size_t start = 0;
  std::size_t end = 0;
  if (const auto word = base::text_field_word_at_column(field, column)) {
    start = word->start;
    end = word->end;
  } else {
    start = end = base::text_field_byte_at_column(field, column);
  }
  // The word first selected always stays inside. With "beta" at 6 to 10 in "alpha beta gamma", a
  // drag onto "alpha" selects from 10 back to 0, and one onto "gamma" from 6 to 16.
  if (start < state.anchor_start) {
    return base::text_field_set_selection(field, state.anchor_end, start);
  }
  return base::text_field_set_selection(field, state.anchor_start, std::max(end, state.anchor_end));
}

}  // namespace vexa::app
