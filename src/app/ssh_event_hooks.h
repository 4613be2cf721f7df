// The App's side of the SSH events (SshEventActions): an answer carried out, a session
// reconnected, and the pages told of forward changes and server listings.
#pragma once

#include "app/app_core.h"

namespace vexa::app {

class AppCore::SshEventHooks final : public SshEventActions {
 public:
  explicit SshEventHooks(AppCore& app) : app_(app) {}

  bool perform(AppAction action) override;
  bool reconnect_session(SessionId id) override;
  void run_pending_page_effect() override;
  void deliver_page_result(PageEvent event) override;

 private:
  AppCore& app_;
};

}  // namespace vexa::app
