/*
 * Keeps the state of the browser panes by pane id and drives one host at a time. Calls such as
 * open, command and focus go down to the host, while what happens in the pages comes back through
 * take_event, which fills the maps that page, preview and snapshot read. sync runs with the
 * layout: it forgets closed panes, asks for previews, starts and ends covers and drops the host
 * with the last tab. The snapshots and previews are pruned against pages_. The tag rises with
 * every host made, so a late event of an earlier host can be told apart.
 */
#include "app/browser/browser_panes.h"

#include "app/model/app_event.h"
#include "base/overloaded.h"

#include <algorithm>
#include <utility>

namespace vexa::app {

std::optional<BrowserCommand> browser_command_for(CommandId command) {
  namespace bc = browser_command;
  switch (command) {
    case CommandId::NavigationBack: return bc::Back{};
    case CommandId::NavigationForward: return bc::Forward{};
    case CommandId::NavigationReload: return bc::Reload{};
    case CommandId::NavigationStop: return bc::Stop{};
    case CommandId::BrowserZoomIn: return bc::ZoomIn{};
    case CommandId::BrowserZoomOut: return bc::ZoomOut{};
    case CommandId::BrowserZoomReset: return bc::ZoomReset{};
    default: return std::nullopt;
  }
}

BrowserPanes::BrowserPanes(std::shared_ptr<BrowserPlatform> platform, AppEventSender sender,
                           BrowserOptions options)
    : platform_(std::move(platform)), sender_(std::move(sender)), options_(std::move(options)) {}

void BrowserPanes::set_shortcuts(std::vector<std::pair<KeyCombo, CommandId>> table) {
  if (platform_) platform_->set_browser_shortcuts(std::move(table));
}

// Returns the running host or makes one. tag_ and host_language_ change only once the platform has
// delivered, so after a failed attempt the next one asks with the same tag again.
BrowserHost* BrowserPanes::ensure_host() {
  if (host_) return host_.get();
  if (!platform_) return nullptr;
  std::uint64_t next = tag_ + 1;
  // Zero is what tag_ holds before any host, so a wrap past the largest 64-bit value goes on at 1.
  if (next == 0) next = 1;
  auto made = platform_->create_browser_host(sender_, options_, next);
  if (!made) return nullptr;
  tag_ = next;
  host_ = std::move(*made);
  // set_options may replace options_ while this host runs; the copy keeps what the host was really
  // given.
  host_language_ = options_.language;
  return host_.get();
}

BrowserResult BrowserPanes::open(std::uint64_t pane_id, const std::string& address) {
  // The pane is recorded before a host is sure, so its bar has the address even when this call
  // fails.
  BrowserPageState& page = pages_[pane_id];
  page.address = address;
  page.crashed = false;
  BrowserHost* host = ensure_host();
  if (host == nullptr) return std::unexpected(std::string("no browser host"));
  return host->open_pane(pane_id, address);
}

void BrowserPanes::sync(const std::vector<std::uint64_t>& pane_ids, std::vector<BrowserView> views,
                        const std::set<std::uint64_t>& covered) {
  // pages_ is pruned first because the erasures below test against it: pane_ids {1, 2} with pages_
  // {1, 2, 3} drops page 3, then its snapshot, its preview and its preview marks.
  std::erase_if(pages_, [&](const auto& entry) {
    return std::find(pane_ids.begin(), pane_ids.end(), entry.first) == pane_ids.end();
  });
  std::erase_if(snapshots_, [&](const auto& entry) { return !pages_.contains(entry.first); });
  std::erase_if(previews_, [&](const auto& entry) { return !pages_.contains(entry.first); });
  std::erase_if(preview_requests_, [&](std::uint64_t pane) { return !pages_.contains(pane); });
  std::erase_if(preview_failures_, [&](std::uint64_t pane) { return !pages_.contains(pane); });
  if (focused_ && !pages_.contains(*focused_)) focused_.reset();
  std::set<std::uint64_t> shown;
  for (const BrowserView& view : views) shown.insert(view.pane_id);
  const std::set<std::uint64_t> left = std::exchange(shown_, std::move(shown));
  if (pane_ids.empty()) {
    // A running clearing needs its host; the BrowsingDataCleared handler drops it when no page is
    // left.
    if (clearing_) return;
    // The host ends with the last browser tab; its panes' questions are denied as it goes.
    host_.reset();
    end_covers();
    views_.clear();
    permissions_.clear();
    restarts_ = 0;
    return;
  }
  // Asked while the page is still shown: the picture is what the user last saw of it.
  for (const std::uint64_t pane : left) {
    // With {1, 2} shown before and {2, 3} now, only pane 1 gets past this test. A pane closed by
    // this same sync has also left the screen, but it is out of pages_ and is not pictured.
    if (shown_.contains(pane) || !pages_.contains(pane)) continue;
    preview_failures_.erase(pane);
    request_preview(pane);
  }
  if (host_) {
    // Must come before sync_views: cover sets the suppressed flag on the very views the host is
    // then given, and views_ keeps them with it.
    cover(views, covered);
    (void)host_->sync_views(pane_ids, views);
  }
  views_ = std::move(views);
}

std::optional<BrowserView> BrowserPanes::shown_view(std::uint64_t pane_id) const {
  const auto found = std::ranges::find(views_, pane_id, &BrowserView::pane_id);
  if (found == views_.end()) return std::nullopt;
  return *found;
}

// Needs host_, which sync checks. Going from {1} covered to {1, 2} keeps the token, so only pane 2
// is newly pictured. Going on to {2} means pane 1 left: the token rises, the taken marks go and
// pane 2 is pictured again. Ids in covered that are not among the views are ignored.
void BrowserPanes::cover(std::vector<BrowserView>& views, const std::set<std::uint64_t>& covered) {
  std::vector<BrowserView> to_picture;
  for (const BrowserView& view : views) {
    if (covered.contains(view.pane_id)) to_picture.push_back(view);
  }
  std::set<std::uint64_t> now;
  for (const BrowserView& view : to_picture) now.insert(view.pane_id);
  // A pane that leaves the cover ends it for all: the next one starts afresh.
  const bool left = std::ranges::any_of(covered_, [&](std::uint64_t pane) { return !now.contains(pane); });
  if (left) {
    for (const std::uint64_t pane : covered_) {
      // Only panes that still owe a picture are cancelled, under the old token, so this has to run
      // before the token rises.
      if (!cover_taken_.contains(pane)) host_->cancel_snapshot(pane, cover_token_);
    }
    cover_taken_.clear();
    cover_pictures_ = {.clear = true, .fresh = {}};
    // With no pane covered the token may stay: take_event then turns late pictures away because
    // covered_ is empty, and the next cover raises it in the branch below.
    if (!now.empty()) ++cover_token_;
  } else if (covered_.empty() && !now.empty()) {
    ++cover_token_;
  }
  covered_ = std::move(now);
  if (to_picture.empty()) return;
  // The host pictures each pane once per token, so this asks only for the newly covered.
  host_->capture_snapshot(to_picture, cover_token_);
  // A view is suppressed at the first sync after its picture or failure came; until then the page
  // itself stays visible.
  for (BrowserView& view : views) {
    if (cover_taken_.contains(view.pane_id)) view.suppressed = true;
  }
}

void BrowserPanes::end_covers() {
  // With no cover to end, a clear still waiting for take_cover_pictures is left as it is.
  if (covered_.empty() && cover_taken_.empty()) return;
  covered_.clear();
  cover_taken_.clear();
  cover_pictures_ = {.clear = true, .fresh = {}};
}

std::size_t BrowserPanes::running_downloads(std::uint64_t pane_id) const {
  return static_cast<std::size_t>(
      std::ranges::count(downloads_, pane_id, [](const auto& entry) { return entry.second; }));
}

// Empties the store, so each picture is handed over once. When clear is set, the pictures beside
// it came after it: clear applies first, then fresh.
BrowserPanes::CoverPictures BrowserPanes::take_cover_pictures() { return std::exchange(cover_pictures_, {}); }

std::shared_ptr<const terminal::RgbaImage> BrowserPanes::preview(std::uint64_t pane_id) const {
  const auto found = previews_.find(pane_id);
  return found == previews_.end() ? nullptr : found->second;
}

// True means only that the picture was asked for; it comes later as a PagePreview event, which
// also takes the pending mark away.
bool BrowserPanes::request_preview(std::uint64_t pane_id) {
  // As large as a preview card gets on a wide window; the card scales it down.
  constexpr std::uint32_t kMaxWidth = 1280;
  constexpr std::uint32_t kMaxHeight = 800;
  if (!host_ || !pages_.contains(pane_id) || preview_failures_.contains(pane_id)) return false;
  if (!host_->page_preview(pane_id, kMaxWidth, kMaxHeight)) {
    preview_failures_.insert(pane_id);
    return false;
  }
  preview_requests_.insert(pane_id);
  return true;
}

// A Navigate address is recorded before the host answers, so the bar shows it even when the host
// refuses.
bool BrowserPanes::command(std::uint64_t pane_id, const BrowserCommand& command) {
  if (!host_) return false;
  if (const auto* navigate = std::get_if<browser_command::Navigate>(&command)) {
    pages_[pane_id].address = navigate->address;
  }
  return host_->editing_command(pane_id, command).has_value();
}

void BrowserPanes::focus(std::optional<std::uint64_t> pane_id) {
  if (pane_id == focused_) return;
  if (!pane_id || !host_) {
    // The window takes the keyboard back from the pane.
    if (focused_ && host_) host_->activate_window();
    focused_.reset();
    return;
  }
  // A pane not made yet takes focus on a later call.
  const auto took = host_->focus(*pane_id, 0);
  // An error and a plain no both leave focused_ unchanged, so the next call with this pane tries
  // again.
  if (took && *took) focused_ = pane_id;
}

// True means the event belongs to the present state, not that something changed. The generic
// handler at the end takes the event types not named here.
bool BrowserPanes::take_event(const BrowserEvent& event) {
  return std::visit(
      base::Overloaded{
          [&](const browser_event::NavigationState& state) {
            const auto found = pages_.find(state.pane_id);
            if (found == pages_.end()) return false;
            BrowserPageState& page = found->second;
            // Without a source the address last asked for stays in the bar.
            if (state.source) page.address = *state.source;
            page.title = state.title;
            page.error = state.web_error_status;
            page.can_go_back = state.can_go_back;
            page.can_go_forward = state.can_go_forward;
            page.loading = state.loading;
            page.progress = state.progress;
            page.crashed = state.process_failure_kind.has_value();
            return true;
          },
          [&](const browser_event::PaneReady& ready) {
            if (ready.host_tag != tag_) return false;
            restarts_ = 0;
            return true;
          },
          [&](const browser_event::HostError& error) {
            // If host 4 was replaced by host 5, a late error tagged 4 must not bring down host 5.
            if (error.host_tag != tag_) return false;
            on_host_lost(error.host_tag);
            return true;
          },
          [&](const browser_event::PermissionRequested& request) {
            permissions_.push_back({request.request_id, request.question, request.message});
            return true;
          },
          [&](const browser_event::Snapshot& snapshot) {
            // Null for a failure. A picture is kept for the tab whatever its token, but only the
            // current token counts for the cover. In the condition below the insert stands before
            // the null test so that a failure marks the pane too, and its second member lets a
            // repeated event add no second picture.
            const auto* taken = std::get_if<BrowserSnapshot>(&snapshot.result);
            if (taken != nullptr && pages_.contains(snapshot.pane_id)) snapshots_[snapshot.pane_id] = *taken;
            // A failed picture hides the pane all the same: the overlay must show.
            if (snapshot.token == cover_token_ && covered_.contains(snapshot.pane_id) &&
                cover_taken_.insert(snapshot.pane_id).second && taken != nullptr) {
              cover_pictures_.fresh.push_back(*taken);
            }
            return true;
          },
          [&](const browser_event::PagePreview& taken) {
            if (host_) host_->cancel_page_preview(taken.pane_id);
            preview_requests_.erase(taken.pane_id);
            const auto* picture = std::get_if<BrowserPreview>(&taken.result);
            // Four bytes a pixel: 1280 by 800 must hold 4,096,000 bytes. Widening the width first
            // keeps the product out of 32-bit arithmetic.
            const bool whole = picture != nullptr && picture->pixels &&
                               picture->pixels->size() == std::size_t{picture->width} * picture->height * 4;
            if (!whole) {
              preview_failures_.insert(taken.pane_id);
              return true;
            }
            if (!pages_.contains(taken.pane_id)) return true;
            auto image = std::make_shared<terminal::RgbaImage>();
            image->pixels = *picture->pixels;
            image->width = picture->width;
            image->height = picture->height;
            // One counter serves all panes, so two pictures differ in generation even when their
            // sizes match.
            image->generation = ++preview_generation_;
            previews_[taken.pane_id] = std::move(image);
            return true;
          },
          [&](const browser_event::BrowsingDataCleared&) {
            if (host_) host_->release_pending();
            clearing_ = false;
            // A host made only to clear goes with it.
            if (host_ && pages_.empty()) host_.reset();
            return true;
          },
          [&](const browser_event::ProcessFailed& failed) { return failed.host_tag == tag_; },
          [&](const browser_event::AcceleratorCommand& accelerator) {
            return accelerator.host_tag == tag_;
          },
          [&](const browser_event::Download& download) {
            if (download.state == DownloadState::Running) {
              downloads_[download.download_id] = download.pane_id;
            } else {
              downloads_.erase(download.download_id);
            }
            return true;
          },
          [&](const browser_event::FocusChanged& changed) {
            // A loss counts only for the pane on record: if pane 2 gained focus before the loss of
            // pane 1 is reported, pane 2 stays focused.
            if (changed.focused) focused_ = changed.pane_id;
            else if (focused_ == changed.pane_id) focused_.reset();
            return true;
          },
          [](const auto&) { return true; },
      },
      event);
}

void BrowserPanes::on_host_lost(std::uint64_t tag) {
  if (tag != tag_ || !host_) return;
  // Fetched before the reset, since the host itself supplies the panes and addresses to reopen.
  const std::vector<std::pair<std::uint64_t, std::string>> panes = host_->pane_ids();
  host_.reset();
  end_covers();
  focused_.reset();
  permissions_.clear();
  clearing_ = false;
  // Losses one to three in a row bring a new host. A fourth, with no PaneReady between to reset
  // the count, does not; a later open or clear_data can still make one.
  if (restarts_ >= kMaxRestarts) return;
  ++restarts_;
  // The first open makes the new host under the next tag and the others find it running.
  for (const auto& [id, address] : panes) (void)open(id, address);
}

// The pointer stays good while other panes come and go, until sync drops this one.
const BrowserPageState* BrowserPanes::page(std::uint64_t pane_id) const {
  const auto found = pages_.find(pane_id);
  return found == pages_.end() ? nullptr : &found->second;
}

bool BrowserPanes::answer_permission(std::uint64_t request_id, bool allow) {
  const auto found = std::find_if(permissions_.begin(), permissions_.end(),
                                  [&](const auto& p) { return p.request_id == request_id; });
  if (found == permissions_.end()) return false;
  // Taken off the list before the platform is told, so a second answer to the same request returns
  // false.
  permissions_.erase(found);
  return platform_ && platform_->answer_permission_request(request_id, allow);
}

std::optional<std::optional<std::string>> BrowserPanes::running_language() const {
  if (!host_) return std::nullopt;
  return host_language_;
}

BrowserResult BrowserPanes::set_preferences(const BrowserPreferences& preferences) {
  // Stored first, so that a host made later gets them even if none runs now.
  options_.preferences = preferences;
  if (!host_) return {};
  return host_->set_preferences(preferences);
}

BrowserResult BrowserPanes::clear_data() {
  BrowserHost* host = ensure_host();
  if (host == nullptr) return std::unexpected(std::string("no browser host"));
  BrowserResult started = host->clear_browsing_data();
  // Set after a refusal, the flag would make sync hold on to the host for a clearing that never
  // began.
  clearing_ = started.has_value();
  return started;
}

const BrowserSnapshot* BrowserPanes::snapshot(std::uint64_t pane_id) const {
  const auto found = snapshots_.find(pane_id);
  return found == snapshots_.end() ? nullptr : &found->second;
}

}  // namespace vexa::app
