// progress: a program's progress report (OSC 9;4), as the terminal hands it out.
#pragma once

#include <cstdint>
#include <optional>

namespace vexa::vt {

struct Progress {
  enum class State : std::uint8_t { remove, normal, error, indeterminate, paused };
  State state = State::remove;
  // 0 to 100; only the normal, error and paused states carry one.
  std::optional<std::uint8_t> percent;
  friend bool operator==(const Progress&, const Progress&) = default;
};

}  // namespace vexa::vt
