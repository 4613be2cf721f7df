/*
 * Turns window events into samples through one table of live pointers. dispatch sorts events by
 * type; pointer events update the table and add their sample, and wheel turns read the mouse's
 * entry from it. A leave removes one entry, while focus loss or the window's end reports and drops
 * them all. The touch queries count and average whatever the table holds at that moment.
 */
#include "app/input/input_tracker.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <random>

#include "app/input/contact_metrics.h"

namespace vexa::app {

namespace {

std::uint64_t fresh_seed() {
  std::random_device device;
  return (std::uint64_t{device()} << 32) | device();
}

std::optional<PointPx> sane(const std::optional<PointPx>& at) {
  // Finiteness is tested first: clamping would turn an infinity into a plausible edge position,
  // and NaN has no place in a range.
  if (!at || !std::isfinite(at->x) || !std::isfinite(at->y)) return std::nullopt;
  const double limit = InputTracker::kCoordinateLimit;
  return PointPx{std::clamp(at->x, -limit, limit), std::clamp(at->y, -limit, limit)};
}

PointerKey key_of(const PointerEvent& event) {
  const PointerDevice device = event.source.device;
  // Mouse and pen share one entry per device whatever id the event carries; only touch contacts
  // are told apart by id. The event's own id is kept in Tracked::pointer_id for the samples.
  return {device, device == PointerDevice::Touch ? event.source.id : 0};
}

std::optional<PointerButton> button_of(PointerKind kind) {
  switch (kind) {
    case PointerKind::LeftButton: return PointerButton{0, 0};
    case PointerKind::RightButton: return PointerButton{1, 0};
    case PointerKind::MiddleButton: return PointerButton{2, 0};
    case PointerKind::BackButton: return PointerButton{3, 0};
    case PointerKind::ForwardButton: return PointerButton{4, 0};
    default: return std::nullopt;
  }
}

}  // namespace

// Mixes id, device and seed so that neighbouring ids spread over the buckets. The seed must stay
// the same for a table's whole life, or stored keys could no longer be found.
std::size_t InputTracker::KeyHash::operator()(const PointerKey& key) const noexcept {
  // splitmix64 over the seeded key
  std::uint64_t z = seed ^ (key.id * 0x9E3779B97F4A7C15ull) ^ static_cast<std::uint64_t>(key.device);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return static_cast<std::size_t>(z ^ (z >> 31));
}

InputTracker::InputTracker() : pointers_(0, KeyHash{fresh_seed()}) {}

void InputTracker::dispatch(const WindowEvent& event, std::vector<PointerSample>& samples) {
  if (const auto* pointer = std::get_if<PointerEvent>(&event.value)) {
    pointer_event(*pointer, samples);
  } else if (const auto* focused = std::get_if<WindowEvent::Focused>(&event.value)) {
    // Gaining focus makes no sample; pointers reappear with their next event.
    if (!focused->focused) end_all(samples);
  } else if (std::holds_alternative<WindowEvent::Destroyed>(event.value)) {
    end_all(samples);
  } else if (const auto* wheel = std::get_if<WindowEvent::Wheel>(&event.value)) {
    samples.push_back({PointerSample::Wheel{mouse_position(), *wheel, false}});
  } else if (const auto* gesture = std::get_if<GestureRecord>(&event.value)) {
    samples.push_back({*gesture});
  }
}

void InputTracker::pointer_event(const PointerEvent& event, std::vector<PointerSample>& samples) {
  const std::optional<PointPx> at = sane(event.position);
  const PointerKey key = key_of(event);
  const auto sample = [&](PointerAction action, std::optional<PointPx> position,
                          PointerButton button = {}) {
    samples.push_back({PointerSample::Pointer{position, event.source.device, event.source.id,
                                              action, button, event.primary}});
  };
  // Finds or creates the pointer's entry and refreshes everything but held, so a move or press
  // without an earlier Entered is tracked too, and a move keeps the buttons that are down.
  const auto entry = [&]() -> Tracked& {
    Tracked& tracked = pointers_[key];
    tracked.device = event.source.device;
    tracked.pointer_id = event.source.id;
    tracked.primary = event.primary;
    tracked.position = at;
    return tracked;
  };
  if (const std::optional<PointerButton> button = button_of(event.kind)) {
    if (!at) return;
    std::vector<PointerButton>& held = entry().held;
    if (event.released) {
      std::erase(held, *button);
      sample(PointerAction::Released, at, *button);
    } else {
      // A repeated press is still reported but stored once, so a single release is enough to clear
      // it.
      if (std::find(held.begin(), held.end(), *button) == held.end()) held.push_back(*button);
      sample(PointerAction::Pressed, at, *button);
    }
    return;
  }
  switch (event.kind) {
    case PointerKind::Entered:
      if (!at) return;
      // Replaces the whole entry, so buttons held before the pointer entered again are forgotten,
      // unlike on a move.
      pointers_[key] = Tracked{at, event.source.device, event.source.id, {}, event.primary};
      sample(PointerAction::Entered, at);
      return;
    case PointerKind::Moved:
      if (!at) return;
      entry();
      sample(PointerAction::Moved, at);
      return;
    case PointerKind::LeftWindow: {
      std::optional<PointPx> last;
      bool held = false;
      if (auto found = pointers_.find(key); found != pointers_.end()) {
        // Position and held state are copied out before the erase, which destroys the entry they
        // come from.
        last = found->second.position;
        held = !found->second.held.empty();
        pointers_.erase(found);
      }
      // A mouse that leaves with a button down reads as Left; touch or pen in the same state reads
      // as Cancelled. On focus loss, end_all cancels a held mouse as well.
      const bool cancelled = event.source.device != PointerDevice::Mouse && held;
      sample(cancelled ? PointerAction::Cancelled : PointerAction::Left, at ? at : last);
      shrink_when_empty();
      return;
    }
    default:
      return;
  }
}

void InputTracker::end_all(std::vector<PointerSample>& samples) {
  // The table has no defined order, so callers cannot rely on the order of these samples.
  for (const auto& [key, tracked] : pointers_) {
    samples.push_back({PointerSample::Pointer{
        tracked.position, tracked.device, tracked.pointer_id,
        tracked.held.empty() ? PointerAction::Left : PointerAction::Cancelled, {},
        tracked.primary}});
  }
  // A new map rather than clear(): the assignment brings a new hasher with a new seed, possible
  // only because no entries remain, and drops the old bucket array.
  pointers_ = Map(0, KeyHash{fresh_seed()});
}

void InputTracker::shrink_when_empty() {
  // Erasing entries does not shrink the bucket array, so it is done here, and only once the table
  // is empty and has grown past 16 buckets; small tables are left alone.
  if (pointers_.empty() && pointers_.bucket_count() > 16) pointers_.rehash(8);
}

std::optional<PointPx> InputTracker::mouse_position() const {
  // Matches key_of, which gives the mouse id 0.
  const auto found = pointers_.find(PointerKey{PointerDevice::Mouse, 0});
  return found != pointers_.end() ? found->second.position : std::nullopt;
}

std::size_t InputTracker::touch_count() const {
  return static_cast<std::size_t>(std::count_if(pointers_.begin(), pointers_.end(), [](const auto& entry) {
    return entry.second.device == PointerDevice::Touch;
  }));
}

std::optional<PointPx> InputTracker::touch_centroid() const {
  // Ordered by id, so the floating-point sums are added in the same order whatever the hash seed.
  std::map<std::uint64_t, PointPx> contacts;
  for (const auto& [key, tracked] : pointers_) {
    if (key.device == PointerDevice::Touch && tracked.position)
      contacts[key.id] = *tracked.position;
  }
  if (contacts.empty()) return std::nullopt;
  return contact_metrics(contacts).centroid;
}

bool is_left_button(const PointerSample::Pointer& pointer) {
  // The action is checked as well as the code, so a move or leave never counts as a button event.
  return (pointer.action == PointerAction::Pressed || pointer.action == PointerAction::Released) &&
         pointer.button.code == 0;
}

bool is_left_press(const PointerSample::Pointer& pointer) {
  return pointer.action == PointerAction::Pressed && pointer.button.code == 0 &&
         pointer.position.has_value();
}

}  // namespace vexa::app
