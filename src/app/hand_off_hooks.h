// The App's side of the clipboard's picture hand-off (ClipboardHandOffActions): typing into a
// session, the transfer queue's news for the pages and the frame's redraw.
#pragma once

#include "app/app.h"

namespace vexa::app {

class App::HandOffHooks final : public ClipboardHandOffActions {
 public:
  explicit HandOffHooks(App& app) : app_(app) {}

  void paste_into_session(SessionId id, const std::string& text) override;
  void offer_transfer_update() override;
  void redraw(bool content) override;

 private:
  App& app_;
};

}  // namespace vexa::app
