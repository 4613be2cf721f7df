// apc: how a complete APC body reaches the protocol that owns it (kitty graphics, "G...").
// The parser delivers a body only when it ended with ST within Parser::max_apc bytes.
#pragma once

#include <functional>
#include <string_view>

namespace vexa::vt {

// Called on the feeding thread, in stream order, between the output before the APC and the
// output after it, so a handler that reads the cursor sees it where the program left it.
using ApcHandler = std::function<void(std::string_view body)>;

}  // namespace vexa::vt
