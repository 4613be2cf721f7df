/*
 * Defines the five special members that the header only declares, and stops the build unless the
 * variant moves without throwing, as the noexcept moves below promise their callers.
 */
#include "app/model/settings_action.h"

#include <type_traits>

namespace vexa::app {

static_assert(std::is_nothrow_move_constructible_v<SettingsAction::Value> &&
              std::is_nothrow_move_assignable_v<SettingsAction::Value>);

SettingsAction::SettingsAction(const SettingsAction&) = default;
SettingsAction::SettingsAction(SettingsAction&&) noexcept = default;
SettingsAction& SettingsAction::operator=(const SettingsAction&) = default;
SettingsAction& SettingsAction::operator=(SettingsAction&&) noexcept = default;
SettingsAction::~SettingsAction() = default;

}  // namespace vexa::app
