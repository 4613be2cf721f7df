/*
 * Compiles AppCommand's moves and destructor, rejecting alternatives whose moves could throw.
 */
#include "app/model/app_command.h"

#include <type_traits>

namespace vexa::app {

// A throw inside the noexcept moves below would call std::terminate.
static_assert(std::is_nothrow_move_constructible_v<AppCommand::Value> &&
              std::is_nothrow_move_assignable_v<AppCommand::Value>);

AppCommand::AppCommand(AppCommand&&) noexcept = default;
AppCommand& AppCommand::operator=(AppCommand&&) noexcept = default;
AppCommand::~AppCommand() = default;

}  // namespace vexa::app
