// Opening sessions: the one place a Session is made. A launch request and what the App knows of
// the target pane become a session with its pane terminal sized to the pane and, for terminal
// launches, its running transport, whose output wakes the UI thread. Opening never fails for the
// launch's sake: a shell, an SSH connection or a terminal that cannot start shows why in its own
// tab.
#pragma once


#include <cstdint>
#include <expected>
#include <memory>
#include <optional>

#include "app/model/app_event.h"
#include "app/model/launcher.h"
#include "app/model/platform_services.h"
#include "app/model/session.h"
#include "base/clock.h"
#include "render/grid_layout.h"
#include "render/ui_palette.h"
#include "session/output_notifier.h"
#include "terminal/terminal.h"

namespace vexa::transport {
class SshServices;
}  // namespace vexa::transport

namespace vexa::app {

// What the caller knows of the pane a session opens in; only read here.
struct SessionOpenContext {
  std::optional<std::uint32_t> scrollback_limit;  // none keeps every line
  base::Instant opened_at;
  render::UiPalette palette;
  const AppEventSender* sender = nullptr;
  PlatformServices* platform = nullptr;
  // Every SSH session starts on the App's hub; none where no SSH launch is made.
  std::shared_ptr<transport::SshServices> ssh_services;
  render::PixelRect pane;
  double scale = 1.0;
  render::CellMetrics terminal_cell;
  render::CellMetrics interface_cell;
  float terminal_font_size = 0.0f;
  float interface_font_size = 0.0f;
  std::uint32_t mode_flags = 1;  // handed to resolve_launch
  bool cursor_blink = false;
  std::uint8_t cursor_shape = 0;  // 0 block, 1 bar, 2 underline
  bool finger_mouse = false;      // the key bar's last choice
  // Makes the pane terminals; a tab whose terminal it cannot make ends with a notice.
  std::expected<std::unique_ptr<terminal::Terminal>, terminal::TerminalError> (*make_terminal)(
      base::ColCount, base::RowCount, const terminal::TerminalColors&) = &terminal::Terminal::create;
};

struct TerminalRuntime {
  render::GridLayout layout;
  std::unique_ptr<terminal::Terminal> terminal;
};

// The padding of terminal panes for an edge-spacing choice (0 to 3), and that of pages and
// browser panes, at a display scale (below 1 counts as 1).
std::uint32_t terminal_pane_padding(render::EdgeSpacing spacing, double scale);
std::uint32_t page_pane_padding(double scale);

// The pane's grid with the same padding left, top and bottom, and its engine terminal fitted to
// it, or why the terminal could not be made.
std::expected<TerminalRuntime, terminal::TerminalError> create_pane_terminal(
    const SessionOpenContext& context, const render::CellMetrics& cell, std::uint32_t padding,
    const render::UiPalette& palette);

Session open_session(const SessionOpenContext& context, const LaunchRequest& request);

// Whether a reconnect of the launch goes on in the terminal it had: SSH and container shells,
// whose transcript is the user's record of the remote side.
[[nodiscard]] bool reconnects_in_place(const LaunchTarget& target);
// The new session takes the old one's terminal, fitted to its pane: the transcript stays, left
// in the main screen with its modes reset. When it shows an earlier connection, a dim line marks
// the new one once that is up.
void keep_transcript(Session& fresh, std::unique_ptr<terminal::Terminal> transcript, bool connected_before);

// The OutputWaker of a session: every wake asks the UI thread for a frame.
class FrameRequestWaker final : public session::OutputWaker {
 public:
  explicit FrameRequestWaker(AppEventSender sender) : sender_(std::move(sender)) {}
  void wake() override;
  void wake_session(std::uint64_t session_identity) override;

 private:
  AppEventSender sender_;
};

}  // namespace vexa::app
