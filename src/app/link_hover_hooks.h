// The App's side of the web links under the pointer (LinkHoverActions).
#pragma once

#include "app/app_core.h"

namespace vexa::app {

class AppCore::LinkHoverHooks final : public LinkHoverActions {
 public:
  explicit LinkHoverHooks(AppCore& app) : app_(app) {}

  std::uint32_t modifiers() const override;
  std::optional<PaneCell> terminal_cell_at(double x, double y) const override;
  bool page_shown(SessionId id) const override;
  bool pointer_held() const override;
  bool open_prompt(std::string title, std::string message, std::string button,
                   PromptAction action) override;

 private:
  AppCore& app_;
};

}  // namespace vexa::app
