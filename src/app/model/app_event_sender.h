// AppEventSender named without AppEvent's definition, for headers that only pass a sender on:
// AppEvent's variant reaches every page's result types, which such a header does not need.
#pragma once

namespace vexa::app {

template <class Event>
class EventSender;
struct AppEvent;
using AppEventSender = EventSender<AppEvent>;

}  // namespace vexa::app
