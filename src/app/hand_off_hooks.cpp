/*
 * Passes both hand-off calls on to the AppCore it holds by reference.
 */
#include "app/hand_off_hooks.h"

namespace vexa::app {

void AppCore::HandOffHooks::paste_into_session(SessionId id, const std::string& text) {
  app_.paste_into_session(id, text);
}

void AppCore::HandOffHooks::offer_transfer_update() { app_.offer_transfer_update(); }

}  // namespace vexa::app
