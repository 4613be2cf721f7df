// The App's side of the clipboard's picture hand-off (ClipboardHandOffActions): typing into a
// session and the transfer queue's news for the pages.
#pragma once

#include "app/app_core.h"

namespace vexa::app {

class AppCore::HandOffHooks final : public ClipboardHandOffActions {
 public:
  explicit HandOffHooks(AppCore& app) : app_(app) {}

  void paste_into_session(SessionId id, const std::string& text) override;
  void offer_transfer_update() override;

 private:
  AppCore& app_;
};

}  // namespace vexa::app
