// Session: the record of one tab, owned by its dock leaf and moved between leaves by value.
// Every session owns an engine terminal; terminal tabs also own the live transport of their
// program, pages and browser panes a detached one.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "app/model/launch_target.h"
#include "app/model/pane_selection.h"
#include "app/model/session_id.h"
#include "base/clock.h"
#include "base/text_field.h"
#include "render/grid_layout.h"
#include "render/session_id.h"
#include "render/shape_quads.h"
#include "render/text_records.h"
#include "session/session_notice.h"
#include "terminal/palette.h"
#include "terminal/render_snapshot.h"
#include "vt/progress.h"

namespace vexa::session {
class TransportSession;
}
namespace vexa::terminal {
class Terminal;
}
namespace vexa::transport {
struct TransferServer;
}

namespace vexa::app {

enum class Applet : std::uint8_t;

// What a tab shows: the home page, a terminal, a browser pane, or a page of one applet.
enum class SessionKind : std::uint8_t { Home, Terminal, Browser, Page };

// Bits of a session's dirty mask and of the App's frame-wide mask.
namespace dirty {
inline constexpr uint32_t content = 0x01;
inline constexpr uint32_t scrollbar = 0x02;
inline constexpr uint32_t cursor = 0x04;
inline constexpr uint32_t selection = 0x08;
inline constexpr uint32_t overlays = 0x10;
inline constexpr uint32_t underlines = 0x20;
inline constexpr uint32_t status = 0x40;
inline constexpr uint32_t tracked_target = 0x80;
// Everything a new render view needs.
inline constexpr uint32_t all = 0x7F;
}  // namespace dirty

// A point in window pixels.
struct GridPoint {
  float x = 0.0f;
  float y = 0.0f;
  friend bool operator==(const GridPoint&, const GridPoint&) = default;
};

// Blink state of the cursor of the last snapshot.
enum class CursorBlink : uint8_t { Steady = 0, Blinking = 1, None = 2 };

// Kept by SSH sessions only: the server they show and when their connection ended.
struct SshSessionInfo {
  std::string host;
  std::string user;
  std::optional<base::Instant> ended_at;
  std::uint16_t port = 22;
  std::optional<base::Instant> connected_at;  // none while connecting
  // The server as its file transfers reach it: pasted pictures are sent there.
  std::shared_ptr<const transport::TransferServer> files;
};

// The launch a terminal session came from: what a reconnect starts again, and the label its tab
// carries beside the program's title.
struct SessionOrigin {
  std::optional<std::string> label;  // the launch's own title; a saved server's name
  std::uint64_t server_id = 0;       // the saved server an SSH launch reached, else 0
  LaunchTarget target;
};

struct Session {
  // Out of line, with the moves and the destructor: the terminal and the transport are only
  // named here, so that every file that includes this header need not parse them.
  explicit Session(SessionId session_id);
  Session(Session&&) noexcept;
  Session& operator=(Session&&) noexcept;
  ~Session();
  // A session is one tab with one terminal; it is moved, never copied.
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // The terminal with its program's replies goes first, then the transport that carries them:
  // members go in reverse order.
  std::unique_ptr<session::TransportSession> transport;
  std::unique_ptr<terminal::Terminal> terminal;

  SessionId id;
  // What the program (or, before it sets one, the launch) titled the tab, what it was opened
  // as, and what every view shows (refresh_display_title).
  std::string base_title;
  std::string initial_title;
  std::string display_title;
  std::optional<std::string> rename;  // the user's name for the tab
  uint64_t list_number = 0;     // tab-row number in the pinned-only view
  render::GridLayout pane_layout;
  render::CellMetrics cell_metrics;
  float font_size = 0.0f;
  uint32_t dirty = 0;           // parts to redraw
  bool pinned = false;
  bool hidden = false;
  bool started = false;         // set when the terminal's launch notice arrived
  SessionKind kind = SessionKind::Home;
  std::optional<Applet> applet;  // pages only
  bool no_transport = false;    // pages and browser panes
  bool muted = false;           // raises no alerts
  bool finger_mouse = false;    // in the touch layout a finger acts as the mouse here

  // What opened it: terminal sessions only. An origin whose saved server was deleted no longer
  // follows that server's edits.
  std::optional<SessionOrigin> origin;
  bool origin_removed = false;
  bool is_ssh = false;
  std::optional<SshSessionInfo> ssh;
  std::optional<base::Instant> opening_deadline;
  bool transcript_connected = false;  // the terminal kept from before shows an earlier connection

  // What the last snapshot showed.
  terminal::PaletteRef palette;
  std::array<float, 4> cursor_color{};
  std::optional<terminal::SnapshotCursor> cursor;
  bool cursor_changed = false;
  bool blink_on = true;
  std::optional<base::Instant> blink_deadline;
  bool pane_focused = false;
  // The selection as last given to the engine, and the range the selection keys asked for.
  PaneSelection selection;
  // The find bar: the query is the engine's needle while the bar is open; closing wipes it.
  bool search_open = false;
  base::TextField search_query;
  // The cells drawn underlined in the accent colour (a hovered link).
  std::vector<render::CellSpan> underline_ranges;
  // Where the pointer last was over the pane, for input made up for it.
  std::optional<GridPoint> pointer_point;

  // Output intake.
  std::optional<base::Instant> sync_output_deadline;
  std::optional<base::Instant> animation_deadline;
  std::optional<base::Instant> title_deadline;
  std::optional<std::string> pending_title;
  std::optional<base::Instant> last_output_at;
  std::optional<base::Instant> burst_start;
  std::optional<uint32_t> mouse_shape;
  std::optional<std::string> working_directory;
  uint8_t activity = 0;  // 0 idle, 1 busy, 2 needs attention
  std::optional<base::Instant> activity_since;  // when activity last changed
  // Command tracking by the shell's prompt marks: when the cursor last left the prompt, and when
  // a command that ran long came back to it.
  bool prompt_seen = false;
  bool at_prompt = false;
  bool alternate_screen = false;
  std::optional<base::Instant> command_started_at;
  std::optional<base::Instant> command_finished_at;
  // The program's last progress report (none after a removal) and when its work ended.
  std::optional<vt::Progress> progress;
  std::optional<base::Instant> progress_ended_at;
  // Activity the user has not looked at yet: a bell or a notification.
  std::optional<base::Instant> unseen_at;
  // The latest alert of a session the user was not looking at.
  struct PendingAlert {
    std::string text;
    base::Instant at;
    bool shown = false;  // a toast showed it
  };
  std::optional<PendingAlert> pending_alert;
  // The last status notice of the transport that is still shown, and when it goes.
  std::optional<session::SessionNotice> tracked_target;
  // The upload of a picture handed to the session that its status card shows, while it runs
  // and once it ended, until the card is closed.
  struct CardTransfer {
    std::uint64_t job = 0;
    std::string name;
    bool running = true;
  };
  std::optional<CardTransfer> card_transfer;
  std::optional<base::Instant> tracked_target_deadline;
};

}  // namespace vexa::app
