// The App's side of the file pages' requests (RemoteFilesRequestActions): a page's answer and
// request carried out, and the handed-off pictures following the queue.
#pragma once

#include "app/app_core.h"

namespace vexa::app {

class AppCore::RemoteFilesHooks final : public RemoteFilesRequestActions {
 public:
  explicit RemoteFilesHooks(AppCore& app) : app_(app) {}

  bool perform(AppAction action) override;
  bool run_page_request(PageRequest request) override;
  void follow_hand_offs(const TransferUpdate& update) override;

 private:
  AppCore& app_;
};

}  // namespace vexa::app
