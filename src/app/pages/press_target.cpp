/*
 * Gives PressTarget its defaulted special members and comparison, once its variant is known to
 * move without throwing.
 */
#include "app/pages/press_target.h"

#include <type_traits>

namespace vexa::app {

// The moves below are declared noexcept, so an exception from the variant would end the program.
static_assert(std::is_nothrow_move_constructible_v<PressTarget::Value> &&
              std::is_nothrow_move_assignable_v<PressTarget::Value>);

PressTarget::PressTarget() = default;
PressTarget::PressTarget(const PressTarget&) = default;
PressTarget::PressTarget(PressTarget&&) noexcept = default;
PressTarget& PressTarget::operator=(const PressTarget&) = default;
PressTarget& PressTarget::operator=(PressTarget&&) noexcept = default;
PressTarget::~PressTarget() = default;

bool PressTarget::operator==(const PressTarget&) const = default;

}  // namespace vexa::app
