/*
 * Defaults MenuAction's special members and checks its variant's moves at compile time.
 */
#include "app/model/menu_action.h"

#include <type_traits>

namespace vexa::app {

// The moves below are noexcept, so an alternative whose move threw would end in std::terminate.
static_assert(std::is_nothrow_move_constructible_v<MenuAction::Value> &&
              std::is_nothrow_move_assignable_v<MenuAction::Value>);

MenuAction::MenuAction(const MenuAction&) = default;
MenuAction::MenuAction(MenuAction&&) noexcept = default;
MenuAction& MenuAction::operator=(const MenuAction&) = default;
MenuAction& MenuAction::operator=(MenuAction&&) noexcept = default;
MenuAction::~MenuAction() = default;

}  // namespace vexa::app
