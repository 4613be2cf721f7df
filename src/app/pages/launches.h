// Launches: what a launch request opens. A page applet's page is built by the opener
// registered for that applet and pushed on the App's stack (an applet without one opens
// nothing); any other request goes up as a session to open in the dock it names. A container
// shell without a shell of its own starts the one chosen for that container, and the last local
// shell launched is recorded in the App's settings, which are saved. Launches owns the openers.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "app/model/app_commands.h"
#include "app/model/app_context.h"
#include "app/model/launcher.h"
#include "app/model/page.h"
#include "app/model/settings.h"
#include "app/pages/page_opener.h"

namespace vexa::app {

class Launches {
 public:
  // `settings`: the App's, which the last shell launched changes.
  Launches(AppContext& context, Settings& settings, AppCommands& commands)
      : context_(context), settings_(settings), commands_(commands) {}

  bool launch(LaunchRequest request);
  // The opener for launches of that page applet, replacing any before it.
  void set_opener(Applet applet, PageOpener opener);
  bool has_opener(Applet applet) const { return openers_.contains(applet); }
  // The launcher entries whose page has an opener (tabs always open).
  [[nodiscard]] std::vector<LauncherEntry> openable(std::vector<LauncherEntry> entries) const;
  // The applet's page for the request; none without an opener or when it builds none.
  std::unique_ptr<Page> open_page(const LaunchRequest& request) const;

 private:
  AppContext& context_;
  Settings& settings_;
  AppCommands& commands_;
  std::map<Applet, PageOpener> openers_;
};

}  // namespace vexa::app
