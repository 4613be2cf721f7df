// Launches: what a launch request opens. A page applet's page is built by the opener
// registered for that applet and pushed on the App's stack (an applet without one opens
// nothing); any other request opens a session in the dock it names. A container shell without
// a shell of its own starts the one chosen for that container, and the last local shell
// launched is recorded in the settings. Launches owns the openers.
#pragma once

#include <map>
#include <memory>

#include "app/model/app_context.h"
#include "app/model/launcher.h"
#include "app/model/page.h"
#include "app/pages/page_opener.h"

namespace vexa::app {

// What the launches ask of the App beyond the shared context.
class LaunchActions {
 public:
  // Opens a session for the request in the dock it names; false when the request names no place.
  virtual bool open_session(const LaunchRequest& request) = 0;
  // The settings with the new last shell: they replace the App's.
  virtual void keep_settings(Settings settings) = 0;

 protected:
  LaunchActions() = default;
  LaunchActions(const LaunchActions&) = default;
  LaunchActions& operator=(const LaunchActions&) = default;
  ~LaunchActions() = default;
};

class Launches {
 public:
  Launches(AppContext& context, LaunchActions& actions) : context_(context), actions_(actions) {}

  bool launch(LaunchRequest request);
  // The opener for launches of that page applet, replacing any before it.
  void set_opener(Applet applet, PageOpener opener);
  bool has_opener(Applet applet) const { return openers_.contains(applet); }
  // The applet's page for the request; none without an opener or when it builds none.
  std::unique_ptr<Page> open_page(const LaunchRequest& request) const;

 private:
  AppContext& context_;
  LaunchActions& actions_;
  std::map<Applet, PageOpener> openers_;
};

}  // namespace vexa::app
