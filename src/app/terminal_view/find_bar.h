// The find bar of the terminal sessions: opening and closing it, editing its query, running the
// query against the session's terminal, choosing the first match, stepping and revealing the
// selected match, its buttons, and drawing each shown session's bar over its pane.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "app/model/key_event.h"
#include "app/input/shortcut_bindings.h"
#include "app/model/app_clipboard.h"
#include "app/model/app_context.h"
#include "app/model/pane_slots.h"
#include "render/find_bar.h"

namespace vexa::app {

inline constexpr render::OverlayLayer kFindBarLayer = render::OverlayLayer::FindBars;

// The query as one line: line breaks and other controls become spaces.
[[nodiscard]] std::string search_query_text(std::string_view pasted);

struct FindBarHooks {
  // The bar is opening over the active session: what else holds the keyboard lets go.
  std::function<void()> opening;
  // The window's clipboard; none in tests that have no clipboard.
  std::function<AppClipboard*()> clipboard;
};

class FindBar {
 public:
  FindBar(AppContext& context, const ShortcutBindings& shortcuts, FindBarHooks hooks);

  // The active terminal's bar. Opening leaves the query empty; closing wipes it and clears the
  // engine's search. Every change of the query searches again from scratch and selects the
  // match nearest the middle of the screen.
  bool open();
  bool close();
  // A key while the active session's bar is open; true when the bar took it (it takes all).
  bool key(const KeyEvent& event, std::uint32_t mods);
  bool type(const std::string& text);
  // Pasted text for the session's query, as one line.
  void paste(SessionId id, const std::string& text);
  // Steps the selected match; false with an empty query.
  bool step(bool previous);
  // A press on the bar: its buttons act; true when the bar took the press.
  bool click(double x, double y, bool touch);
  // True when the hovered button changed.
  bool hover(double x, double y);
  // The button under the pointer, or render::kFindBarNoButton.
  std::uint8_t hovered() const { return hovered_; }
  void draw(Session& session);

 private:
  void request_paste();
  void search();
  void reveal_match();

  AppContext& context_;
  const ShortcutBindings& shortcuts_;
  FindBarHooks hooks_;
  PaneSlots<render::FindBarLayout> bars_{kFindBarLayer};
  std::uint8_t hovered_ = render::kFindBarNoButton;
};

}  // namespace vexa::app
