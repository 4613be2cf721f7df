// AppCommand: what a feature asks of the App as a whole. It goes up as a value through the one
// sink, AppCommands, and is carried out in one place (AppCore::run).
//
// A command is for what reaches across the App and no single peer owns: laying every pane out
// again, the dock tree's tabs (opening a session, closing tabs, bringing one forward), launches,
// the shortcut commands, a page's AppAction, quitting. What one feature owns is no command: a
// feature that asks the prompts, the menu, the page stacks or the settings takes that peer by
// reference (in dependency order) and calls it, and a query reads the peer that owns the value.
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "app/model/app_action.h"
#include "app/model/app_commands.h"
#include "app/model/dock_tree.h"
#include "app/model/key_event.h"
#include "app/model/launcher.h"
#include "app/model/menu_action.h"
#include "app/model/prompt_action.h"
#include "app/model/shortcut_registry.h"
#include "render/pixel_math.h"
#include "app/model/window_event.h"

namespace vexa::app {

// What send answers is said at each command.
struct AppCommand {
  // Lays the docks out in the window's content area and fits every pane to it; answers true.
  struct Relayout {};
  // Runs a shortcut command as its keys do; true when it ran.
  struct RunCommand {
    CommandId command;
  };
  // Closes the tab at (path, index) at once, ending its program; false when nothing was removed.
  struct CloseTab {
    DockPath path;
    std::size_t index = 0;
  };
  // The same, asking first when the settings say so; true when a question was shown or the tab
  // closed. Closing the window's last tab quits, asking as quitting does.
  struct ConfirmCloseTab {
    DockPath path;
    std::size_t index = 0;
  };
  // Closes each of the tabs still open, at once; false when none was removed.
  struct CloseTabs {
    std::vector<SessionId> sessions;
  };
  // The same, asking first when the settings say so; `ssh_count` of them are SSH sessions, which
  // the question names.
  struct ConfirmCloseTabs {
    std::vector<SessionId> sessions;
    std::size_t ssh_count = 0;
  };
  // Carries out a page's action; true when a redraw is needed.
  struct Perform {
    AppAction action;
  };
  // Opens what the request names: a page applet's page through its opener, or a session.
  struct Launch {
    LaunchRequest request;
  };
  // Opens a session for the request in the dock it names (the focused one by default); false
  // when the request names no place.
  struct OpenSession {
    LaunchRequest request;
  };
  // Brings the window forward and focuses the session wherever it is; false when it is gone.
  struct ActivateSession {
    SessionId session;
  };
  // Quits as the window's close does: asks first when the settings say so or a forward runs,
  // else the App quits on its next batch of events; answers true.
  struct Quit {};
  // Types the text into the session's program as a paste (bracketed when the program asked for
  // it), or into a browser pane's focused field; nothing for a session that is gone. Answers
  // false.
  struct PasteIntoSession {
    SessionId session;
    std::string text;
  };
  // Hands the transfer queue's views and newly finished jobs to the handed-off pictures and to
  // every page; answers false.
  struct OfferTransferUpdate {};

  // The focused session's program titled it: the window's title follows that session from now
  // on; answers true.
  struct TitleWindow {};
  // A mouse report (action 0 press, 1 release, 2 motion; an encoder button code, 255 the held
  // one) at window pixels to the active session, which Shift keeps from the program; true when
  // the program took it.
  struct ReportMouse {
    std::uint8_t action = 0;
    std::uint8_t button = 0;
    double x = 0.0;
    double y = 0.0;
  };

  // Lays every pane out again in its session's cells, the terminals resized to fit; answers
  // true.
  struct LayoutPanes {};

  // Mutes or unmutes the session's alerts; false when no dock holds it.
  struct ToggleMute {
    SessionId session;
  };
  // Moves the tab `from` of the dock at the path to the place `to`, counted before it leaves,
  // and focuses it; false when nothing moved.
  struct MoveTab {
    DockPath path;
    std::size_t from = 0;
    std::size_t to = 0;
  };
  // The dock tree or its focused dock changed; `before` is the session that had the focus. The
  // focus reports (one out, one in), layout, title, redraw and cursor follow; answers true.
  struct DockChanged {
    SessionId before;
  };
  // The tree was rebuilt (the pinned-only view came or went): the gestures on it end, the
  // hovered divider is forgotten, then as DockChanged; answers true.
  struct DockRebuilt {
    SessionId before;
  };
  // A split's ratio changed: the docks are laid out again and every pane redraws; answers true.
  struct SplitResized {};
  // The application menu, under its button or at the pointer when none is shown; true when it
  // opened.
  struct OpenSettingsMenu {
    std::optional<render::PixelRect> button;
  };

  // A tab's title changed: the window's title follows the focused session's; answers true.
  struct Retitle {};
  // A key event through the window's key stages, as the window's own keys go; answers true.
  struct DispatchKey {
    KeyEvent event;
  };
  // A wheel turn at the last pointer position; true when a redraw is needed.
  struct Scroll {
    WindowEvent::Wheel wheel;
  };
  // Ends the pointer gesture under way: a release applies it, a cancel drops every gesture;
  // true when a redraw is needed.
  struct FinishGesture {
    bool cancelled = false;
  };
  // A left press and release of the mouse at the window point, down the whole pointer road as
  // the window's own would go; true when a redraw is needed.
  struct Click {
    double x = 0.0;
    double y = 0.0;
  };

  // Carries out a prompt's answer, or the dismiss action of a dialog closed unanswered; true
  // when something was done.
  struct Answer {
    PromptAction action;
  };
  // Opens the request in place of the tab at (path, index); a reconnect that goes on in the
  // terminal it had keeps that terminal's transcript. Answers true.
  struct ReopenSession {
    DockPath path;
    std::size_t index = 0;
    LaunchRequest request;
  };
  // Tabs' titles changed: the strips, the focus list and, when asked, the window's title and the
  // toasts show them. Answers true.
  struct TitlesChanged {
    bool window_title = false;
    bool toasts = false;
  };
  // A picture's upload that failed, on the session's status card: its card closed, or the
  // upload tried again; false when the session or its hand-off is gone.
  struct CloseHandOffCard {
    SessionId session;
  };
  struct RetryHandOff {
    SessionId session;
  };
  // The pages were drawn anew: the focus list's preview of a session's page reads it again.
  // Answers true.
  struct PagesRedrawn {};
  // A failed session's saved server, from its card: the server form for a server saved here, the
  // server shown read-only for one of the user's own files; false when it is gone.
  struct EditServer {
    std::uint64_t server_id = 0;
  };
  // A finger's tap at the window point, as the touch road acts on one; true when a redraw is
  // needed.
  struct TouchTap {
    double x = 0.0;
    double y = 0.0;
  };
  // A popup menu's chosen row, after the menu closed; true when something was done.
  struct RunMenuAction {
    MenuAction action;
  };
  // A menu opened over what is shown: the current page's menu origin is forgotten. Answers
  // false.
  struct MenuOpened {};
  // A menu closed: a shown page redraws. Answers false.
  struct MenuClosed {};
  // A session page passes a key the page did not take on to the App's shortcuts; true when it
  // ran one.
  struct PageShortcut {
    KeyEvent event;
    std::uint32_t modifiers = 0;
  };
  // A move with the left button held since a press on a page row: true when it became a drag
  // of the row's items out of the window.
  struct FollowDragOut {
    double x = 0.0;
    double y = 0.0;
  };

  using Value = std::variant<Relayout, RunCommand, CloseTab, ConfirmCloseTab, CloseTabs,
                             ConfirmCloseTabs, Perform, Launch, OpenSession, ActivateSession, Quit,
                             PasteIntoSession, OfferTransferUpdate, TitleWindow, ReportMouse,
                             LayoutPanes, ToggleMute, MoveTab, DockChanged, DockRebuilt,
                             SplitResized, OpenSettingsMenu, Retitle, DispatchKey, Scroll,
                             FinishGesture, Click, Answer, ReopenSession, TitlesChanged,
                             CloseHandOffCard, RetryHandOff, PagesRedrawn, EditServer, TouchTap,
                             RunMenuAction, MenuOpened, MenuClosed, PageShortcut,
                             FollowDragOut>;

  // Out of line, as AppAction's: the variant's destruction and moves are instantiated once.
  AppCommand(AppCommand&&) noexcept;
  AppCommand& operator=(AppCommand&&) noexcept;
  ~AppCommand();
  template <class T>
    requires(!std::same_as<std::remove_cvref_t<T>, AppCommand> && std::constructible_from<Value, T>)
  AppCommand(T&& command) : value(std::forward<T>(command)) {}  // NOLINT: implicit by design

  Value value;
};

}  // namespace vexa::app
