// Browser downloads in the window: each shows as a toast from its start (with Cancel) to its end
// (Open and Show in folder once saved), whatever the alert toast setting, since a download
// otherwise happens unseen.
#include "app/pages/browser_tabs.h"

#include <algorithm>

#include "app/model/settings.h"

namespace vexa::app {

void BrowserTabs::take_download(const browser_event::Download& download) {
  const base::Instant now = base::clock_now(context_.clock());
  auto found = std::ranges::find_if(peers_.toasts.state().list, [&](const AlertToast& t) {
    return t.live() && t.download && t.download->id == download.download_id;
  });
  const bool ended = download.state != DownloadState::Running;
  // A notice closed while it ran comes back for the end, unless the user cancelled it.
  const bool closed = ended ? peers_.toasts.state().closed_downloads.erase(download.download_id) > 0
                            : peers_.toasts.state().closed_downloads.contains(download.download_id);
  if (found == peers_.toasts.state().list.end()) {
    if ((closed && !ended) || (closed && download.state == DownloadState::Cancelled)) return;
    peers_.toasts.state().list.push_back({});
    found = std::prev(peers_.toasts.state().list.end());
    found->session = SessionId{download.pane_id};
    found->fresh = true;
  }
  found->download = DownloadNotice{download.download_id, download.path,  download.received,
                                   download.total,       download.state, download.error};
  found->display = base::Duration::from_millis(1000ull * context_.settings().toast_seconds);
  // A running download's notice stays; an ended one counts down from now.
  found->shown = {};
  found->running_since =
      ended && !peers_.toasts.state().paused ? std::optional<base::Instant>(now) : std::nullopt;
  peers_.toasts.limit_live(now);
}

}  // namespace vexa::app
