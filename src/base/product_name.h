// The product's name, as the window title, notifications and the command line show it.
#pragma once

#include <string_view>

namespace vexa::base {

inline constexpr std::string_view kProductName = "vexa";
// The name the running program is known by on the session bus.
inline constexpr std::string_view kApplicationId = "net.wyst.vexa";

}  // namespace vexa::base
