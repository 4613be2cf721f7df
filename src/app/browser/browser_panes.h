// BrowserPanes: the application's side of the browser host. It makes the host on demand with a
// fresh tag, drops it with the last browser tab, replaces it (at most three times) when it is
// lost, keeps what each pane's bar shows, the pane holding keyboard focus, the permission
// questions waiting for the user and the downloads still running. UI thread only.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/model/browser_event.h"
#include "app/model/browser_host.h"
#include "terminal/image_placement.h"

namespace vexa::app {

// What a browser tab's bar shows.
struct BrowserPageState {
  std::string address;  // the page's, else the one last asked for
  std::optional<std::string> title;
  std::optional<std::uint32_t> error;  // the last load's failure
  bool can_go_back = false;
  bool can_go_forward = false;
  bool loading = false;
  double progress = 0.0;  // of the load, 0 to 1
  bool crashed = false;  // the page's process died and was not brought back
  friend bool operator==(const BrowserPageState&, const BrowserPageState&) = default;
};

// What a browser shortcut command asks of the pane; none for the other commands.
[[nodiscard]] std::optional<BrowserCommand> browser_command_for(CommandId command);

struct PendingPermission {
  std::uint64_t request_id = 0;
  std::string question;
  std::string message;
};

class BrowserPanes {
 public:
  static constexpr std::uint8_t kMaxRestarts = 3;

  // No platform: no browser panes exist.
  BrowserPanes(std::shared_ptr<BrowserPlatform> platform, AppEventSender sender,
               BrowserOptions options);

  bool available() const { return platform_ != nullptr; }
  // The keys pages leave to the application.
  void set_shortcuts(std::vector<std::pair<KeyCombo, CommandId>> table);
  BrowserHost* host() const { return host_.get(); }
  std::uint64_t host_tag() const { return tag_; }

  // Records the pane and loads the address in it, making the host when none runs.
  BrowserResult open(std::uint64_t pane_id, const std::string& address);
  // Brings the host in line with the layout: every browser tab's id and the panes shown. With
  // no browser tab left the host goes. A shown pane that an overlay covers (`covered`, by id)
  // is pictured once and, when its picture (or its failure) is in, hidden: the window draws the
  // picture in its place, under the overlay.
  void sync(const std::vector<std::uint64_t>& pane_ids, std::vector<BrowserView> views,
            const std::set<std::uint64_t>& covered = {});
  // The covered panes' pictures that came since the last call, and whether the ones handed
  // before are to go (no pane covered any more, or a cover started again).
  struct CoverPictures {
    bool clear = false;
    std::vector<BrowserSnapshot> fresh;
  };
  [[nodiscard]] CoverPictures take_cover_pictures();
  // Where the last sync placed the pane; none when it is not shown.
  [[nodiscard]] std::optional<BrowserView> shown_view(std::uint64_t pane_id) const;
  // Runs a command on a pane; false without a host or when the host refused it.
  bool command(std::uint64_t pane_id, const BrowserCommand& command);
  // Hands keyboard focus to the pane, once per change of the focused pane.
  void focus(std::optional<std::uint64_t> pane_id);

  // Takes an event's state; false for events of an earlier host. A lost host is replaced here
  // and its panes reopened at their addresses.
  bool take_event(const BrowserEvent& event);

  const BrowserPageState* page(std::uint64_t pane_id) const;
  const std::vector<PendingPermission>& permissions() const { return permissions_; }
  // How many downloads the pane started still run.
  [[nodiscard]] std::size_t running_downloads(std::uint64_t pane_id) const;
  // The user's answer; false when the request was no longer pending.
  bool answer_permission(std::uint64_t request_id, bool allow);
  // The options the next host is made with; a running host keeps the language it has.
  void set_options(BrowserOptions options) { options_ = std::move(options); }
  // The language the running host was made with; none without a host.
  std::optional<std::optional<std::string>> running_language() const;
  // New preferences for the running host; nothing to do without one.
  BrowserResult set_preferences(const BrowserPreferences& preferences);
  // Clears what the browser stored through a host, made for it when none runs (and gone again
  // once the clearing ends, when no tab needs it); the outcome comes as BrowsingDataCleared.
  BrowserResult clear_data();

  // The last snapshot taken of each pane, for its tab preview.
  const BrowserSnapshot* snapshot(std::uint64_t pane_id) const;

  // Session previews: the pane's last picture (none before the first), and whether one was asked
  // for and has not come. A pane that leaves the screen is asked for one, its page being
  // hidden from then on.
  std::shared_ptr<const terminal::RgbaImage> preview(std::uint64_t pane_id) const;
  bool preview_pending(std::uint64_t pane_id) const { return preview_requests_.contains(pane_id); }
  // False without a host, for a pane it does not know, when it refused, or when the last picture
  // of the pane failed (until the pane leaves the screen again).
  bool request_preview(std::uint64_t pane_id);

 private:
  BrowserHost* ensure_host();
  void on_host_lost(std::uint64_t tag);
  // Marks the covered views suppressed once their pictures are in, asking for the missing ones.
  void cover(std::vector<BrowserView>& views, const std::set<std::uint64_t>& covered);
  // The host is gone: its covers end with it.
  void end_covers();

  std::shared_ptr<BrowserPlatform> platform_;
  AppEventSender sender_;
  BrowserOptions options_;
  std::unique_ptr<BrowserHost> host_;
  std::optional<std::string> host_language_;
  bool clearing_ = false;  // the host stays until its clearing ends
  std::uint64_t tag_ = 0;
  std::uint8_t restarts_ = 0;
  std::optional<std::uint64_t> focused_;
  std::map<std::uint64_t, BrowserPageState> pages_;
  std::map<std::uint64_t, BrowserSnapshot> snapshots_;
  std::map<std::uint64_t, std::shared_ptr<const terminal::RgbaImage>> previews_;
  std::set<std::uint64_t> preview_requests_;
  std::set<std::uint64_t> preview_failures_;
  std::uint64_t preview_generation_ = 0;
  std::set<std::uint64_t> shown_;  // the panes the last sync placed on the screen
  std::vector<BrowserView> views_;  // and where
  // Covers: the panes covered at the last sync, the capture token of this cover (a new one for
  // each cover, so that a pane covered again is pictured again), the panes whose picture or
  // failure came, and what take_cover_pictures has still to hand over.
  std::set<std::uint64_t> covered_;
  std::uint64_t cover_token_ = 0;
  std::set<std::uint64_t> cover_taken_;
  CoverPictures cover_pictures_;
  std::vector<PendingPermission> permissions_;
  // The running downloads, by id: the pane that started each.
  std::map<std::uint64_t, std::uint64_t> downloads_;
};

}  // namespace vexa::app
