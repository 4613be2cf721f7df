// The product's name, as the window title, notifications and the command line show it.
#pragma once

#include <string_view>

namespace vexa::base {

inline constexpr std::string_view kProductName = "vexa";

}  // namespace vexa::base
