// TerminalResources: once per frame, the scoped session of each laid-out dock brings its render
// view up to date, driven by its dirty bits so that an idle pane costs nothing: the content and
// its rows, the scrollbar, the cursor, the selection with the finger pointer and the touch
// handles, the search matches with the find bar and the address bar, the underlines, and the
// status card.
#pragma once

#include <cstdint>

#include "app/model/app_context.h"

namespace vexa::transport {
class SshServices;
}

namespace vexa::app {

class BrowserBars;
class FindBar;
class ImeState;
class StatusCards;
struct StatusFocus;
class TerminalHandles;
class TouchKeyBar;

// The parts whose drawings sit in a terminal pane, and the composition that moves its cursor.
struct TerminalResourceParts {
  StatusCards& status_cards;
  const StatusFocus& status_focus;
  FindBar& find_bar;
  BrowserBars& browser_bars;
  const TouchKeyBar& key_bar;
  const TerminalHandles& terminal_handles;
  const ImeState& ime;
  // Whether a card offers Edit; none in tests without SSH.
  const transport::SshServices* ssh;
};

class TerminalResources {
 public:
  TerminalResources(AppContext& context, TerminalResourceParts parts)
      : context_(context), parts_(parts) {}

  // The scoped session's render view; true when the session is still dirty after it.
  bool update(std::uint32_t frame_flags);

 private:
  // Whether the input method composes text in the session's cursor.
  [[nodiscard]] bool composing_in(const Session& session) const;
  // The finger-as-mouse pointer and the selection's touch handles in the pane's
  // selection-handle shapes.
  void update_finger_pointer(Session& session, render::Renderer& renderer);

  AppContext& context_;
  TerminalResourceParts parts_;
};

}  // namespace vexa::app
