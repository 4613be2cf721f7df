// PageOpener: how a launch of a page applet (the server, key and file lists, transfers, about,
// the settings pages) builds its page. The work that builds such a page registers its opener
// with AppCore::set_page_opener; a launch of a page applet that has none opens nothing.
#pragma once

#include <functional>
#include <memory>

#include "app/model/launcher.h"
#include "app/model/page.h"

namespace vexa::app {

// The page for the request, or none when it cannot be built (the opener reports why itself).
using PageOpener = std::function<std::unique_ptr<Page>(const LaunchRequest& request)>;

}  // namespace vexa::app
