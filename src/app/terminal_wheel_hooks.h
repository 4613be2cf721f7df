// The App's side of the terminals' wheel (TerminalWheelActions).
#pragma once

#include "app/app_core.h"

namespace vexa::app {

class AppCore::TerminalWheelHooks final : public TerminalWheelActions {
 public:
  explicit TerminalWheelHooks(AppCore& app) : app_(app) {}

  std::uint32_t modifiers() const override;
  bool report_mouse(std::uint8_t action, std::uint8_t button, double x, double y) override;
  bool report_wheel(std::int32_t notches) override;

 private:
  AppCore& app_;
};

}  // namespace vexa::app
