// PageInput: the keys, presses and clicks on the current page. A press on a page element, a
// footer button, a tab or a field acts on it; a row press activates the row at its release over
// it; the keys move the focus through the tab strip, the fields, the rows and the footer buttons;
// a text field takes the editing keys, paste, and clicks that place its caret (double and triple
// clicks counted, a drag extending the selection). A session page passes the App's shortcuts on,
// and a row press's move that drags items out of the window is followed, as AppCommands.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "app/input/input_tracker.h"
#include "app/input/key_routing.h"
#include "app/input/shortcut_bindings.h"
#include "app/input/ui_key.h"
#include "app/model/app_clipboard.h"
#include "app/model/app_commands.h"
#include "app/model/app_context.h"
#include "app/model/key_event.h"
#include "app/pages/page_stacks.h"
#include "app/pages/popup_menu.h"
#include "app/pages/press_target.h"
#include "app/pages/window_hit_test.h"
#include "app/terminal_view/text_selection.h"
#include "base/text_field.h"

namespace vexa::app {

// The peers the page input takes, built before it (the hit test reads the page input in turn,
// only when asked).
struct PageInputPeers {
  PageStacks& pages;
  PopupMenu& menu;
  const KeyRouting& keys;
  const ShortcutBindings& shortcuts;
  // None when the platform has none.
  AppClipboard* clipboard;
  const WindowHitTest& hits;
};

class PageInput {
 public:
  // A mouse press on a page row that activates it when released over it.
  struct RowPress {
    std::size_t row = 0;
    std::uint64_t page = 0;
    bool activate = false;
    double x = 0;  // where the press was, in client pixels
    double y = 0;
  };

  PageInput(AppContext& context, AppCommands& commands, PageInputPeers peers)
      : context_(context),
        commands_(commands),
        pages_(peers.pages),
        menu_(peers.menu),
        keys_(peers.keys),
        shortcuts_(peers.shortcuts),
        clipboard_(peers.clipboard),
        hits_(peers.hits) {}

  std::optional<render::PageHit> hit_test(float x, float y, std::uint32_t min_target) const;
  bool point_in_card(float x, float y) const;
  // A press on an element of the current page.
  bool press_element(const render::PageHit& hit);
  bool activate_row(std::size_t row);
  bool activate_button(std::size_t index);
  bool activate_default_button();
  bool step_tab(bool forward);
  bool select_tab(std::size_t index);
  bool focus_start();
  bool activate_field(std::size_t field);
  bool cycle_field_choice(std::size_t field, bool forward);
  bool move_focus(int delta);
  bool open_row_menu(std::size_t row);
  bool open_row_menu_at(std::size_t row, double x, double y);
  bool open_context_menu(double x, double y);
  // Reads the clipboard for the focused text field of the current page; its text arrives later
  // as AppEvent::PageFieldPaste. False when there is no text field to paste into.
  bool paste_into_field();
  void paste_text(std::uint64_t page, std::optional<std::size_t> field, std::string text);

  // The page stage of key dispatch: takes every key while a page is shown.
  bool stage_key(const KeyEvent& event);
  // A navigation key for the current page; true when it acted.
  bool navigation_key(UiKey key);

  // Whether a page lies under the point: the application-wide page covers everything, a
  // session's page its pane (whose dock is focused then).
  bool focus_under(double x, double y);
  // The left button over the pages; none when the pointer is not theirs.
  std::optional<bool> pointer(const PointerSample::Pointer& pointer);
  const std::optional<RowPress>& row_press() const { return row_press_; }
  void forget_row_press() { row_press_.reset(); }

  // A press on a text field places its caret, a move with the button held extends from it, a
  // finger's long press selects the word under it and opens the field's menu.
  bool click_field(std::size_t field, double x);
  bool drag_field(double x);
  bool long_press_field(double x, double y);
  // The menu of a text field (what a finger has no keys for), at a window point.
  bool open_field_menu(std::size_t field, double x, double y);
  bool dragging_field() const { return field_clicks_.drag.has_value(); }
  void end_field_drag() { field_clicks_.drag.reset(); }
  // Ends every press and drag under way.
  void cancel() {
    end_field_drag();
    forget_row_press();
  }

 private:
  bool text_field_key(const KeyEvent& event);
  base::TextField* text_field(std::size_t field, bool* masked);

  AppContext& context_;
  AppCommands& commands_;
  PageStacks& pages_;
  PopupMenu& menu_;
  const KeyRouting& keys_;
  const ShortcutBindings& shortcuts_;
  AppClipboard* clipboard_;
  const WindowHitTest& hits_;
  std::optional<RowPress> row_press_;
  FieldClicks field_clicks_;
};

}  // namespace vexa::app
