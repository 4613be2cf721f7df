/*
 * Turns the per-layer counts of a pull into one share for the current phase, and passes on each
 * layer's status text when it changes. The phase is worked out from the counts alone: a layer
 * moves from the fetch map to the unpack map when its counts start over. Both methods remember
 * what they last reported, so one object serves one pull and takes its messages in order.
 */
#include "host/machine/pull_progress.h"

#include <cmath>
#include <limits>

namespace vexa::host::machine {

namespace {

bool complete(const std::pair<std::uint64_t, std::uint64_t>& layer) { return layer.first == layer.second; }

// Sums saturate, so a share never exceeds what each layer allows (at most 1).
std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
  // Compares with the room left above b, since a + b itself would wrap.
  return a > std::numeric_limits<std::uint64_t>::max() - b ? std::numeric_limits<std::uint64_t>::max() : a + b;
}

}  // namespace

std::optional<std::pair<vexa::machine::JobStage, float>> PullProgress::update(const containers::ProgressMessage& message) {
  if (!message.id || message.total == 0) return std::nullopt;
  const std::string& id = *message.id;
  // An overshoot such as 500 of 100 is stored as 100 of 100, which also counts as complete.
  const std::pair<std::uint64_t, std::uint64_t> entry{std::min(message.current, message.total), message.total};
  Layers* target = &fetch_;
  // A layer that reached 100 of 100 and then reports 10 of 40 has begun unpacking. It leaves the
  // fetch map, and its later messages go straight to the unpack map.
  if (unpack_.contains(id)) {
    target = &unpack_;
  } else if (const auto it = fetch_.find(id); it != fetch_.end() && message.current < message.total && complete(it->second)) {
    fetch_.erase(it);
    target = &unpack_;
  }
  (*target)[id] = entry;
  bool all_fetched = true;
  for (const auto& [layer, counts] : fetch_) all_fetched = all_fetched && complete(counts);
  // While one layer is still being fetched, the share stays with the fetch map, even if others
  // already unpack.
  const bool unpacking = !unpack_.empty() && all_fetched;
  const Layers& layers = unpacking ? unpack_ : fetch_;
  std::uint64_t done = 0;
  std::uint64_t total = 0;
  for (const auto& [layer, counts] : layers) {
    done = saturating_add(done, counts.first);
    total = saturating_add(total, counts.second);
  }
  const float fraction = std::min(1.0f, static_cast<float>(done) / static_cast<float>(total == 0 ? 1 : total));
  const float scaled = 100.0f * fraction;
  // Cut to a whole percent for the comparison only: 0.1875 compares as 18 but is reported
  // unrounded.
  const auto percent = std::isnan(scaled) || scaled < 0 ? 0u : static_cast<std::uint32_t>(scaled);
  const vexa::machine::JobStage phase = unpacking ? vexa::machine::JobStage::Unpacking : vexa::machine::JobStage::Fetching;
  // A fall is reported as well, as when a new layer raises the total.
  if (phase_ && *phase_ == phase && last_percent_ == percent) return std::nullopt;
  phase_ = phase;
  last_percent_ = percent;
  return std::pair{phase, fraction};
}

std::optional<vexa::machine::outcomes::LayerStatus> PullProgress::status(const containers::ProgressMessage& message) {
  if (message.status.empty()) return std::nullopt;
  // Messages without an id share one entry of their own.
  auto [it, added] = last_status_.try_emplace(message.id, message.status);
  if (!added) {
    if (it->second == message.status) return std::nullopt;
    it->second = message.status;
  }
  return vexa::machine::outcomes::LayerStatus{message.id, message.status};
}

}  // namespace vexa::host::machine
