/*
 * Compiles AppEvent's special members and its queue's push and drain functions.
 */
#include "app/model/app_event.h"

#include <type_traits>

namespace vexa::app {

static_assert(std::is_nothrow_move_constructible_v<AppEvent::Value> &&
              std::is_nothrow_move_assignable_v<AppEvent::Value>);

// Copying strings and vectors allocates, so copies can throw.
AppEvent::AppEvent(const AppEvent&) = default;
AppEvent::AppEvent(AppEvent&&) noexcept = default;
AppEvent& AppEvent::operator=(const AppEvent&) = default;
AppEvent& AppEvent::operator=(AppEvent&&) noexcept = default;
AppEvent::~AppEvent() = default;

// Without these definitions, callers relying on the header's extern declarations could fail to
// link.
template void push_app_event<AppEvent>(const AppEventSender& sender, AppEvent event);
template std::vector<AppEvent> drain_app_events<AppEvent>(const AppEventSender& sender);

}  // namespace vexa::app
