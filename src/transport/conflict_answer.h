// ConflictAnswer: what the user answers to a name conflict of a transfer.
#pragma once

#include <cstdint>

namespace vexa::transport {

enum class ConflictAnswer : std::uint8_t { Replace = 0, ReplaceAll = 1, Skip = 2, SkipAll = 3, Cancel = 4 };

}  // namespace vexa::transport
