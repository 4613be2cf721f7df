/*
 * Turns a scrollbar's redraw notice into the App's pending redraw flag.
 */
#include "app/scrollbar_hooks.h"

namespace vexa::app {

void App::ScrollbarHooks::note_redraw() { app_.redraw_requested_ = true; }

}  // namespace vexa::app
