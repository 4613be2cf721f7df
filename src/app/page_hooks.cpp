#include "app/page_hooks.h"

namespace vexa::app {

bool App::PageHooks::perform(AppAction action) { return app_.perform_action(std::move(action)); }

bool App::PageHooks::keyboard_in_use() const { return app_.keys_.keyboard_in_use(); }

void App::PageHooks::pages_redrawn() {
  // A page's preview beside the focus list may read differently now.
  const std::optional<FocusList::State>& list = app_.focus_list_.state();
  if (list && list->preview && app_.pages_.session_pages().contains(list->preview->session)) {
    app_.focus_list_.note_preview_output(list->preview->session, base::clock_now(app_.clock_));
  }
}

std::pair<float, render::CellMetrics> App::PageHooks::text_metrics(bool plain) const {
  return app_.page_text_metrics(plain);
}

render::PixelRect App::PageHooks::window_area() const { return app_.window_area(); }

}  // namespace vexa::app
