// Window state lookups, the session scope, and surface upkeep.
#include "app/model/window_state.h"

#include <array>

#include "app/model/app_event.h"
#include "app/model/pane_selection.h"
#include "base/fatal.h"

namespace vexa::app {

uint8_t cursor_for_terminal_shape(std::optional<uint8_t> terminal_shape) {
  // Terminal shapes 17..33 and the cursor codes that show them; 1..16 keep their code.
  static constexpr std::array<uint8_t, 17> kFrom17 = {31, 29, 30, 18, 17, 21, 24, 19, 20,
                                                      22, 23, 25, 26, 27, 28, 32, 33};
  // Rejecting 0 and codes above 33 first keeps the table index below within 0..16; code 20 reads
  // entry 3 and gives 18.
  if (!terminal_shape || *terminal_shape == 0 || *terminal_shape > 33) return 0;
  if (*terminal_shape <= 16) return *terminal_shape;
  return kFrom17[*terminal_shape - 17];
}

// An empty saved_ ends scoping altogether. Nested guards have to go in reverse order of creation,
// and the state must outlive them, as each writes back through its reference.
SessionScopeGuard::~SessionScopeGuard() { state_.scoped_session = std::move(saved_); }

WindowState::WindowState() : dock_root(new_empty_leaf()) {}

const DockLeaf& WindowState::focused_leaf() const {
  const DockLeaf* leaf = leaf_at_path(dock_root, focused_path);
  if (leaf == nullptr) base::fatal("focused dock path missing");
  return *leaf;
}

DockLeaf& WindowState::focused_leaf_mut() {
  // Casting const away is allowed because this method runs on a non-const object, whose own dock
  // tree holds the leaf.
  return const_cast<DockLeaf&>(std::as_const(*this).focused_leaf());
}

const Session* WindowState::scoped_target() const {
  if (!scoped_session) return nullptr;
  const ScopedSession& scope = *scoped_session;
  if (const DockLeaf* leaf = leaf_at_path(dock_root, scope.path)) {
    // The slot may be gone or hold another session by now, so the index is checked before the
    // element is read, and the id decides whether it is still the scoped one.
    if (scope.index < leaf->sessions.size() &&
        leaf->sessions[scope.index].id == scope.session_id) {
      return &leaf->sessions[scope.index];
    }
  }
  // It moved: wherever it is now; gone, and the focused leaf answers.
  return find_session_by_id(dock_root, scope.session_id);
}

const Session& WindowState::active_session() const {
  if (const Session* scoped = scoped_target()) return *scoped;
  return focused_leaf().active_session();
}

Session& WindowState::active_session_mut() {
  return const_cast<Session&>(std::as_const(*this).active_session());
}

SessionScopeGuard WindowState::scope_session(DockPath path, SessionId id, uint64_t index) {
  // The old scope moves into the guard as the new one is set; a guard dropped at once would end
  // the new scope straight away.
  std::optional<ScopedSession> saved = std::exchange(
      scoped_session, ScopedSession{std::move(path), id, index});
  return SessionScopeGuard(*this, std::move(saved));
}

void WindowState::resize_surface(render::Renderer& renderer) const {
  if (resize_hold || client_width == 0 || client_height == 0) return;
  renderer.resize_surface(client_width, client_height);
}

bool WindowState::recreate_surface(render::Renderer& renderer,
                                   const AppEventSender& sender) const {
  const std::expected<bool, std::string> result = renderer.recreate_surface();
  // This tests whether the call succeeded, not the bool it holds: a successful false is passed on
  // and does not quit.
  if (result) return *result;
  if (desktop_mode) push_app_event(sender, AppEvent::Quit{QuitReason::SurfaceLost});
  return false;
}

}  // namespace vexa::app
