/*
 * Holds LogicalKey's defaulted members and checks at build time that its variant moves without
 * throwing.
 */
#include "app/model/key_event.h"

#include <type_traits>

namespace vexa::app {

// The noexcept moves below would end the program if the variant threw while moving.
static_assert(std::is_nothrow_move_constructible_v<LogicalKey::Value> &&
              std::is_nothrow_move_assignable_v<LogicalKey::Value>);

LogicalKey::LogicalKey() = default;
LogicalKey::LogicalKey(const LogicalKey&) = default;
LogicalKey::LogicalKey(LogicalKey&&) noexcept = default;
LogicalKey& LogicalKey::operator=(const LogicalKey&) = default;
LogicalKey& LogicalKey::operator=(LogicalKey&&) noexcept = default;
LogicalKey::~LogicalKey() = default;

bool LogicalKey::operator==(const LogicalKey&) const = default;

}  // namespace vexa::app
