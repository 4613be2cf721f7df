// The App's side of the page classes: the calls the page stacks' PageStackActions and the page
// input's PageInputActions list, made on the App's own parts (the action dispatch, the keys and
// shortcuts, the clipboard, the docks, the hit test, the focus list, the interface font).
#pragma once

#include "app/app_core.h"

namespace vexa::app {

class AppCore::PageHooks final : public PageStackActions, public PageInputActions {
 public:
  explicit PageHooks(AppCore& app) : app_(app) {}

  bool perform(AppAction action) override;
  bool keyboard_in_use() const override;
  void pages_redrawn() override;
  std::pair<float, render::CellMetrics> text_metrics(bool plain) const override;
  render::PixelRect window_area() const override;

  std::uint32_t modifiers() const override;
  const ShortcutBindings& shortcuts() const override;
  AppClipboard* clipboard() override;
  bool run_page_shortcut(const KeyEvent& event, std::uint32_t mods) override;
  PressTarget hit_test(float x, float y) override;
  bool follow_drag_out(double x, double y) override;
  bool open_text_field_menu(std::size_t field, double x, double y) override;

 private:
  AppCore& app_;
};

}  // namespace vexa::app
