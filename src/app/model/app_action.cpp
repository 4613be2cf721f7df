/*
 * Compiles the special members of AppAction, whose default value is None.
 */
#include "app/model/app_action.h"

#include <type_traits>

namespace vexa::app {

// The moves below are noexcept, so a throwing one would end the program; this stops the build
// instead.
static_assert(std::is_nothrow_move_constructible_v<AppAction::Value> &&
              std::is_nothrow_move_assignable_v<AppAction::Value>);

AppAction::AppAction() : value(None{}) {}
AppAction::AppAction(AppAction&&) noexcept = default;
AppAction& AppAction::operator=(AppAction&&) noexcept = default;
AppAction::~AppAction() = default;

}  // namespace vexa::app
