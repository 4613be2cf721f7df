/*
 * Carries out what the SSH events ask by passing each call straight to the AppCore it refers to,
 * which must therefore outlive these hooks.
 */
#include "app/ssh_event_hooks.h"

#include <utility>

namespace vexa::app {

bool AppCore::SshEventHooks::perform(AppAction action) {
  return app_.perform_action(std::move(action));
}

bool AppCore::SshEventHooks::reconnect_session(SessionId id) { return app_.reconnect_session(id); }

void AppCore::SshEventHooks::run_pending_page_effect() { app_.run_pending_page_effect(); }

void AppCore::SshEventHooks::deliver_page_result(PageEvent event) {
  app_.deliver_page_result(std::move(event));
}

}  // namespace vexa::app
