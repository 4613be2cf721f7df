/*
 * Passes each file page request straight to the AppCore it was built with, and hands back that
 * call's own result unchanged.
 */
#include "app/remote_files_hooks.h"

#include <utility>

namespace vexa::app {

bool AppCore::RemoteFilesHooks::perform(AppAction action) {
  return app_.perform_action(std::move(action));
}

bool AppCore::RemoteFilesHooks::run_page_request(PageRequest request) {
  return app_.run_page_request(std::move(request));
}

void AppCore::RemoteFilesHooks::follow_hand_offs(const TransferUpdate& update) {
  app_.follow_hand_offs(update);
}

}  // namespace vexa::app
