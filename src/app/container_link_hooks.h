// The App's side of the container link (ContainerLinkActions): the pages it reaches, a page's
// answer and request carried out, and the settings it saved.
#pragma once

#include "app/app_core.h"

namespace vexa::app {

class AppCore::ContainerLinkHooks final : public ContainerLinkActions {
 public:
  explicit ContainerLinkHooks(AppCore& app) : app_(app) {}

  void for_each_page(const std::function<void(PageRecord&)>& visit) override;
  bool perform(AppAction action) override;
  bool run_page_request(PageRequest request) override;
  void redraw_pages() override;
  void keep_settings(Settings settings) override;

 private:
  AppCore& app_;
};

}  // namespace vexa::app
