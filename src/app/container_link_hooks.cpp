/*
 * Carries out what the container link asks by forwarding to the AppCore held by reference.
 */
#include "app/container_link_hooks.h"

#include <utility>

namespace vexa::app {

void AppCore::ContainerLinkHooks::for_each_page(const std::function<void(PageRecord&)>& visit) {
  app_.pages_.for_each(visit);
}

bool AppCore::ContainerLinkHooks::perform(AppAction action) {
  return app_.perform_action(std::move(action));
}

bool AppCore::ContainerLinkHooks::run_page_request(PageRequest request) {
  return app_.run_page_request(std::move(request));
}

void AppCore::ContainerLinkHooks::redraw_pages() { app_.redraw_pages(); }

// Replaces the app's settings in memory and writes nothing to the store.
void AppCore::ContainerLinkHooks::keep_settings(Settings settings) {
  app_.settings_ = std::move(settings);
}

}  // namespace vexa::app
