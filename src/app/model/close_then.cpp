#include "app/model/close_then.h"
#include "app/model/app_action.h"

#include <utility>

namespace vexa::app {

// GCC 12 at -O3 warns here that the launch request this action never holds may be used
// uninitialized (a false positive of its variant moves).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
AppAction close_then(PageRequest request) { return AppAction::CloseThen{std::move(request)}; }
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

}  // namespace vexa::app
