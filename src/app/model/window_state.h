// Window state: the dock tree and the focused path, the active-session lookup almost every
// handler starts with, the scoped-session override under which per-session work sees its
// session as the active one, surface resizing and recreation, and the cursor shape codes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "app/model/app_event_sender.h"
#include "app/model/dock_layout.h"
#include "app/model/dock_tree.h"
#include "render/renderer.h"

namespace vexa::app {

// The session per-session work is done for: where its leaf was when the scope was set.
struct ScopedSession {
  DockPath path;
  SessionId session_id;
  uint64_t index = 0;
  friend bool operator==(const ScopedSession&, const ScopedSession&) = default;
};

// Cursor shape codes handed to the window; codes outside 2..31 show the arrow.
enum class CursorShape : uint8_t {
  Arrow = 0,
  Hand = 3,
  BusyArrow = 4,
  IBeam = 8,
  WindowEdge = 17,  // plus the edge code 0..7
  Divider = 25,     // plus the divider's SplitAxis
};

// The cursor for the pointer shape a terminal program asked for (codes 1..33); 0, codes above
// 33 and no request give the arrow.
uint8_t cursor_for_terminal_shape(std::optional<uint8_t> terminal_shape);

class WindowState;

// Restores the scope it replaced when it goes, so scopes nest.
class SessionScopeGuard {
 public:
  SessionScopeGuard(const SessionScopeGuard&) = delete;
  SessionScopeGuard& operator=(const SessionScopeGuard&) = delete;
  ~SessionScopeGuard();

 private:
  friend class WindowState;
  SessionScopeGuard(WindowState& state, std::optional<ScopedSession> saved)
      : state_(state), saved_(std::move(saved)) {}
  WindowState& state_;
  std::optional<ScopedSession> saved_;
};

class WindowState {
 public:
  // Starts with an empty root leaf; start-up puts the first session in.
  WindowState();

  DockNode dock_root;
  // Must always end at a leaf.
  DockPath focused_path;
  std::optional<ScopedSession> scoped_session;
  std::vector<DockLayoutEntry> dock_layout;
  uint32_t client_width = 0;
  uint32_t client_height = 0;
  // While set, the surface is neither resized nor drawn.
  bool resize_hold = false;
  bool desktop_mode = true;
  double last_cursor_x = 0.0;
  double last_cursor_y = 0.0;
  uint8_t cursor_shape = 0;
  bool cursor_forced = false;
  bool touch_mode = false;
  // The window has the keyboard; the window is minimised, so no pane is shown.
  bool window_active = false;
  bool window_hidden = false;
  // Mouse buttons down (bit = 1 << PointerButton code).
  std::uint16_t held_buttons = 0;

  // Fatal "focused dock path missing" when the focused path does not end at a leaf.
  const DockLeaf& focused_leaf() const;
  DockLeaf& focused_leaf_mut();
  // The scoped session while it still exists (where the scope saw it, or wherever it moved),
  // else the focused leaf's active session.
  const Session& active_session() const;
  Session& active_session_mut();

  // Makes (path, id, index) the active session until the guard goes.
  [[nodiscard]] SessionScopeGuard scope_session(DockPath path, SessionId id, uint64_t index);

  // Hands the client size to the renderer unless resizing is held or a side is 0.
  void resize_surface(render::Renderer& renderer) const;
  // Rebuilds a lost surface; true asks for a redraw. A failure quits with the surface-lost
  // reason in desktop mode and is retried on the next frame otherwise.
  bool recreate_surface(render::Renderer& renderer, const AppEventSender& sender) const;

 private:
  const Session* scoped_target() const;
};

}  // namespace vexa::app
