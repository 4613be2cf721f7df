// ShortcutEdits: what a shortcut page's edit does. The live bindings change at once (the next
// key press matches them), the settings file follows when something changed, and every open
// Shortcuts page shows the new keys with one sentence about the edit; a clash changes nothing
// and the open editor says so.
#pragma once

#include "app/input/shortcut_bindings.h"
#include "app/model/app_context.h"
#include "app/model/settings.h"
#include "app/model/settings_action.h"

namespace vexa::app {

class PageStacks;

class ShortcutEdits {
 public:
  // The bindings and the settings are the App's; an edit changes both.
  ShortcutEdits(AppContext& context, ShortcutBindings& bindings, Settings& settings,
                PageStacks& pages)
      : context_(context), bindings_(bindings), settings_(settings), pages_(pages) {}

  // True when a page changed.
  bool apply(SettingsAction::Value edit);

 private:
  AppContext& context_;
  ShortcutBindings& bindings_;
  Settings& settings_;
  PageStacks& pages_;
};

}  // namespace vexa::app
