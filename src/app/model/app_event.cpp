#include "app/model/app_event.h"

namespace vexa::app {

template void push_app_event<AppEvent>(const AppEventSender& sender, AppEvent event);
template std::vector<AppEvent> drain_app_events<AppEvent>(const AppEventSender& sender);

}  // namespace vexa::app
