// The App's side of the prompts (PromptActions): what a prompt's answer does, carried out
// across the App (closing tabs, quitting, links, text, clipboard reads, page actions, host
// keys, transfers, hand-offs, browser permissions), and the keyboard, menu, pages and hit test
// the dialog consults.
#pragma once

#include "app/app_core.h"

namespace vexa::app {

class AppCore::PromptHooks final : public PromptActions {
 public:
  explicit PromptHooks(AppCore& app) : app_(app) {}

  bool carry_out(PromptAction action) override;
  bool keyboard_in_use() const override;
  void close_menu() override;
  std::optional<std::uint64_t> current_page() const override;
  bool page_exists(std::uint64_t serial) const override;
  PressTarget hit_test(float x, float y) override;

 private:
  AppCore& app_;
};

}  // namespace vexa::app
