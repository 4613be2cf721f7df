/*
 * Defaults PageRequest's special members in one place, after a compile-time check on its variant.
 */
#include "app/model/page_request.h"

#include <type_traits>

namespace vexa::app {

// Fails the build when a new alternative could throw while moving, which the noexcept moves below
// rule out.
static_assert(std::is_nothrow_move_constructible_v<PageRequest::Value> &&
              std::is_nothrow_move_assignable_v<PageRequest::Value>);

PageRequest::PageRequest(const PageRequest&) = default;
PageRequest::PageRequest(PageRequest&&) noexcept = default;
PageRequest& PageRequest::operator=(const PageRequest&) = default;
PageRequest& PageRequest::operator=(PageRequest&&) noexcept = default;
PageRequest::~PageRequest() = default;

}  // namespace vexa::app
