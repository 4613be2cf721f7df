// The App's side of the page input: the calls its PageInputActions list, made on the App's own
// parts (the keys and shortcuts, the clipboard, the hit test, the drags out, the field menus).
#pragma once

#include "app/app_core.h"

namespace vexa::app {

class AppCore::PageHooks final : public PageInputActions {
 public:
  explicit PageHooks(AppCore& app) : app_(app) {}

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
