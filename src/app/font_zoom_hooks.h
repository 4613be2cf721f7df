// The App's side of font zoom (FontZoomActions).
#pragma once

#include "app/app_core.h"

namespace vexa::app {

class AppCore::FontZoomHooks final : public FontZoomActions {
 public:
  explicit FontZoomHooks(AppCore& app) : app_(app) {}

  float base_size(const Session& session) const override;
  void relayout_terminals() override;
  void redraw_all() override;
  std::uint32_t modifiers() const override;

 private:
  AppCore& app_;
};

}  // namespace vexa::app
