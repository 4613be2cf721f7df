// The App's side of the page classes: the calls the page stacks' PageStackActions list, made on
// the App's own parts (the action dispatch, the keys, the focus list, the interface font).
#pragma once

#include "app/app.h"

namespace vexa::app {

class App::PageHooks final : public PageStackActions {
 public:
  explicit PageHooks(App& app) : app_(app) {}

  bool perform(AppAction action) override;
  bool keyboard_in_use() const override;
  void pages_redrawn() override;
  std::pair<float, render::CellMetrics> text_metrics(bool plain) const override;
  render::PixelRect window_area() const override;

 private:
  App& app_;
};

}  // namespace vexa::app
