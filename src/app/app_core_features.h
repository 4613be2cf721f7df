// AppCore's features and state (app_core.h), which only the App's own files include: the App-level
// tests and the fixtures over the App see its functions, not what they reach.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <expected>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <thread>
#include <utility>
#include <vector>
#include "app/alert_state.h"
#include "app/app.h"
#include "app/app_core.h"
#include "app/app_parts.h"
#include "app/browser/browser_bar.h"
#include "app/browser/browser_edit_request.h"
#include "app/browser/browser_panes.h"
#include "app/browser/browser_settings_page.h"
#include "app/containers/container_link.h"
#include "app/dock/dock_chrome.h"
#include "app/dock/dock_dividers.h"
#include "app/dock/dock_steps.h"
#include "app/dock/dock_tab_drag.h"
#include "app/dock/docking_state.h"
#include "app/dock/pinned_view.h"
#include "app/input/ime_state.h"
#include "app/input/input_tracker.h"
#include "app/input/key_encoding.h"
#include "app/input/key_routing.h"
#include "app/input/key_stages.h"
#include "app/input/keyboard_selection.h"
#include "app/input/scroll_physics.h"
#include "app/input/scrollbar_gesture.h"
#include "app/input/shortcut_bindings.h"
#include "app/input/shortcut_match.h"
#include "app/input/shortcut_pages.h"
#include "app/input/ui_key.h"
#include "app/input/wheel_lines.h"
#include "app/model/app_action.h"
#include "app/model/app_clipboard.h"
#include "app/model/app_command.h"
#include "app/model/app_context.h"
#include "app/model/app_event.h"
#include "app/model/font_sizes.h"
#include "app/model/launcher.h"
#include "app/model/pane_selection.h"
#include "app/model/platform_services.h"
#include "app/model/session_ops.h"
#include "app/model/settings.h"
#include "app/model/window_event_handler.h"
#include "app/model/window_handle.h"
#include "app/model/window_state.h"
#include "app/pages/alert_toasts.h"
#include "app/pages/browser_settings_edits.h"
#include "app/pages/browser_tabs.h"
#include "app/pages/chrome_tooltips.h"
#include "app/pages/close_prompts.h"
#include "app/pages/drag_scrolls.h"
#include "app/pages/focus_list.h"
#include "app/pages/heap_return.h"
#include "app/pages/hover_popover.h"
#include "app/pages/launches.h"
#include "app/pages/link_hover.h"
#include "app/pages/menu_model.h"
#include "app/pages/page_input.h"
#include "app/pages/page_opener.h"
#include "app/pages/page_stacks.h"
#include "app/pages/popup_menu.h"
#include "app/pages/press_feedback.h"
#include "app/pages/press_target.h"
#include "app/pages/prompt_dialog.h"
#include "app/pages/read_only_selection.h"
#include "app/pages/session_commands.h"
#include "app/pages/shortcut_edits.h"
#include "app/pages/status_buttons.h"
#include "app/pages/status_cards.h"
#include "app/pages/tab_menus.h"
#include "app/pages/tab_rename.h"
#include "app/pages/terminal_clipboard.h"
#include "app/pages/terminal_resources.h"
#include "app/pages/touch_key_bar.h"
#include "app/pages/window_hit_test.h"
#include "app/session_open.h"
#include "app/ssh/clipboard_hand_off.h"
#include "app/ssh/drag_out.h"
#include "app/ssh/file_drops.h"
#include "app/ssh/remote_files_requests.h"
#include "app/ssh/remote_files_state.h"
#include "app/ssh/ssh_events.h"
#include "app/terminal_view/find_bar.h"
#include "app/terminal_view/font_zoom.h"
#include "app/terminal_view/pointer_selection.h"
#include "app/terminal_view/scrollbar_input.h"
#include "app/terminal_view/terminal_handles.h"
#include "app/terminal_view/terminal_ime.h"
#include "app/terminal_view/terminal_timers.h"
#include "app/terminal_view/terminal_wheel.h"
#include "app/terminal_view/text_selection.h"
#include "app/touch/touch_input.h"
#include "base/clock.h"
#include "render/renderer.h"
#include "render/tab_bar_layout.h"

namespace vexa::app {

// What one session's output did, for the pump to act on.
struct AppCore::SessionOutputReport {
  std::vector<session::SessionNotice> notices;
  bool rendered = false;
  bool pending = false;
  bool unseen_changed = false;
  // The tab's indicator, alternate screen, progress or transport state changed.
  bool tab_changed = false;
  TitleOutcome title = TitleOutcome::Unchanged;
  bool mouse_shape_changed = false;
  bool started = false;
};

// Built in this order, each feature after the peers it takes by reference, and gone in the
// reverse order.
struct AppCore::Features {
  Features(AppCore& core, AppParts parts, std::shared_ptr<transport::SshServices> ssh_services);
  Features(const Features&) = delete;
  Features& operator=(const Features&) = delete;

  // The App, which the features take as their context and their commands' receiver.
  AppCore& core_;
  base::Clock clock_;
  WindowState window_state_;
  AppEventSender sender_;
  std::shared_ptr<WindowHandle> window_;
  std::unique_ptr<PlatformServices> platform_;
  ShortcutBindings shortcuts_;
  std::unique_ptr<render::Renderer> renderer_;
  Settings settings_;
  render::UiPalette palette_;
  FontSizes fonts_;
  std::shared_ptr<transport::SshServices> ssh_services_;
  // None when the platform has none.
  std::unique_ptr<AppClipboard> clipboard_;
  RemoteFilesState remote_files_;
  DragOut drag_out_{core_, remote_files_.transfers};

  // Something changed that the next frame shows; set by input and commands, cleared by drawing.
  bool redraw_requested_ = false;
  // A tab closed: once its text layer is released after the next frame, the glyphs only it
  // showed are dropped and the heap trimmed, so that closed tabs give their memory back.
  bool trim_after_frame_ = false;
  // And a burst of output gives it back once it is over.
  HeapReturn heap_return_;
  // The parts every pane redraws at the next frame (dirty bits).
  std::uint32_t frame_dirty_ = 0;
  std::optional<base::Instant> last_frame_at_;
  std::optional<base::Instant> frame_deadline_;
  std::optional<base::Instant> animation_frame_at_;  // the next frame of a fade or move under way
  // Set while output fed between frames waits to be drawn: when it is.
  std::optional<base::Instant> output_frame_at_;
  std::optional<base::Instant> last_drawn_at_;  // the last frame step or draw of fed output

  // A program titled the focused session: the window's title follows the focused session.
  bool window_titled_ = false;
  // The sessions' deadlines and focus reports (terminal_timers.h).
  SessionTimers timers_;

  // The docks: the pinned-only view, the tab strips, the pointer's gesture on them (which the
  // tab drag makes and the dividers light), the dividers and the tab drag.
  PinnedView pinned_view_;
  DockChrome dock_chrome_;
  DockGesture dock_gesture_;
  DockDividers dividers_;
  DockTabDrag tab_drag_;

  // The parts.
  KeyRouting keys_;
  ImeState ime_;
  PointerSelection pointer_;
  InputTracker input_tracker_;
  std::vector<PointerSample> samples_;
  // Who took each press of the mouse buttons down (WindowState::held_buttons): the program of
  // that session, or the selection drag when none.
  std::array<std::optional<SessionId>, 5> press_owner_{};
  // The terminal panes' scrollbars under the mouse (scrollbar_input.h).
  ScrollbarInput scrollbar_;
  // The lists over the terminals under the wheel and the finger (drag_scrolls.h).
  DragScrolls drag_scrolls_;
  // The wheel on the active terminal (terminal_wheel.h).
  TerminalWheel terminal_wheel_;
  // Each session's text size (font_zoom.h).
  FontZoom font_zoom_;
  // A pinch's steps of a browser pane's zoom level (pinch_zoom.h).
  PagePinch page_pinch_;
  AlertState alerts_;
  StatusCards status_cards_;
  FindBar find_bar_{core_,
                    shortcuts_,
                    {[this] {
                       core_.close_dialog();
                       clear_terminal_selection(core_.active_selection_target(), true);
                     },
                     [this] { return clipboard_.get(); }}};
  // What lies under a window point (window_hit_test.h).
  WindowHitTest hit_test_{core_,
                          {key_bar_, menu_, prompts_, pages_, page_input_, focus_list_, toasts_,
                           dividers_, dock_chrome_, status_cards_}};
  // Press plates under fingers and the mouse (press_feedback.h).
  PressFeedback press_feedback_{core_, core_, hit_test_};
  // The touch layout's key bar and the bands around the docks (touch_key_bar.h).
  TouchKeyBar key_bar_;
  // The touch handles of the terminals' selections (terminal_handles.h).
  TerminalHandles terminal_handles_;
  BrowserPanes browser_;
  // The alert toasts and the downloads' notices (alert_toasts.h).
  AlertToastLayer toasts_;
  BrowserBars browser_bars_;
  // What the browser settings page's Save and Clear Data ask (browser_settings_edits.h).
  BrowserSettingsEdits browser_settings_;
  PopupMenu menu_{core_, core_};
  PageStacks pages_;
  // The prompts (prompt_dialog.h).
  PromptQueue prompts_;
  // Web links under the pointer with Ctrl held (link_hover.h).
  LinkHover link_hover_;
  // What launches open, with the page applets' openers (launches.h).
  Launches launches_;
  // The container machine and its pages (container_link.h).
  ContainerLink containers_;
  // Tooltips over the chrome and the find bar's buttons (chrome_tooltips.h).
  ChromeTooltips tooltips_;
  StatusFocus status_focus_;
  // Commands on one session and its status card's buttons (session_commands.h).
  SessionCommands session_commands_;
  // The questions before tabs close and before quitting (close_prompts.h).
  ClosePrompts close_prompts_;
  FocusList focus_list_;
  TabRename tab_rename_;
  ReadOnlySelection read_only_selection_;
  PageInput page_input_;
  // Fingers in touch mode, past the key bar (touch_input.h).
  TouchInput touch_;
  // What the shortcut pages' edits do (shortcut_edits.h).
  ShortcutEdits shortcut_edits_;
  // The terminal panes' render views, once per frame (terminal_resources.h).
  TerminalResources terminal_resources_;
  // Pictures pasted into SSH sessions on their way to the server (clipboard_hand_off.h).
  ClipboardHandOff hand_off_;
  // What the file pages ask for (remote_files_requests.h).
  RemoteFilesRequests remote_requests_;
  // The tab band's menus (tab_menus.h).
  TabMenus tab_menus_;
  // The browser tabs over the panes and bars (browser_tabs.h).
  BrowserTabs browser_tabs_;
  // The SSH side's events (ssh_events.h).
  SshEvents ssh_events_;
  // Drops on the window and files handed over (file_drops.h).
  FileDrops file_drops_;
  // Programs' clipboard reads and the primary selection (terminal_clipboard.h).
  TerminalClipboard terminal_clipboard_;
  // The input method over the terminals (terminal_ime.h).
  TerminalIme terminal_ime_;
  // Bit i: overlay layer i is rebuilt at the next frame.
  std::uint16_t overlay_redraw_ = 0;
};

}  // namespace vexa::app
