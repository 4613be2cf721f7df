// Registers the openers of the settings and information pages (Terminal, Theme, Shortcuts, About) with the App, so that the
// launcher's and the palette's entries for them open them from the App's current settings.
#pragma once

namespace vexa::app {

class AppCore;

void register_settings_pages(AppCore& app);

}  // namespace vexa::app
