/*
 * Defines PromptAction's special members as defaults and checks at compile time that its variant
 * moves without throwing.
 */
#include "app/model/prompt_action.h"

#include <type_traits>

namespace vexa::app {

// A move that threw inside the noexcept members below would call std::terminate.
static_assert(std::is_nothrow_move_constructible_v<PromptAction::Value> &&
              std::is_nothrow_move_assignable_v<PromptAction::Value>);

PromptAction::PromptAction(const PromptAction&) = default;
PromptAction::PromptAction(PromptAction&&) noexcept = default;
PromptAction& PromptAction::operator=(const PromptAction&) = default;
PromptAction& PromptAction::operator=(PromptAction&&) noexcept = default;
PromptAction::~PromptAction() = default;

}  // namespace vexa::app
