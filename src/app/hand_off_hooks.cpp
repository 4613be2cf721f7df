#include "app/hand_off_hooks.h"

namespace vexa::app {

void App::HandOffHooks::paste_into_session(SessionId id, const std::string& text) {
  app_.paste_into_session(id, text);
}

void App::HandOffHooks::offer_transfer_update() { app_.offer_transfer_update(); }

}  // namespace vexa::app
