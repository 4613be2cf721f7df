// AppCore: the application state behind the public App (app.h), owned and used by the UI
// thread only. It is the composition root: it owns every feature, builds them in dependency
// order and holds the real code of the window and event entry points. Only the App's own files
// and the App-level tests (through app/testing/) include this header.
// It holds the core (the clock, the event sender, the window and platform services, the redraw
// mark, frame pacing), the renderer and the terminal sessions in the dock tree; state that one
// concern owns lives in a part of its own (the selection drag, the input method, the key road,
// alerts, status cards), which the core calls with what it needs.
// The features and that state live in AppCore::Features (app_core_features.h), which only the
// App's own files include: this header names their types, so that a test includes the features
// it reaches and a change to a feature's header rebuilds only those.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/browser/browser_edit_request.h"
#include "app/dock/dock_steps.h"
#include "app/dock/docking_state.h"
#include "app/input/input_tracker.h"
#include "app/input/shortcut_match.h"
#include "app/input/ui_key.h"
#include "app/model/app_commands.h"
#include "app/model/app_context.h"
#include "app/model/app_event.h"
#include "app/model/browser_event.h"
#include "app/model/browser_host.h"
#include "app/model/launcher.h"
#include "app/model/menu_action.h"
#include "app/model/page.h"
#include "app/model/session_id.h"
#include "app/model/settings_action.h"
#include "app/model/window_event.h"
#include "app/model/window_handle.h"
#include "app/pages/page_opener.h"
#include "base/clock.h"
#include "render/pixel_math.h"
#include "session/session_terminal.h"
#include "transport/ssh_event.h"

// The features' and the state's types are named, not included: app_core_features.h holds them.
namespace vexa::machine {
struct MachineSettings;
}  // namespace vexa::machine

namespace vexa::render {
struct AppearanceSettings;
struct CellMetrics;
enum class ChromeButton : std::uint8_t;
struct ChromeHit;
struct PageHit;
class Renderer;
struct TabBarLayout;
struct UiPalette;
}  // namespace vexa::render

namespace vexa::session {
enum class InputEncoding : std::uint8_t;
}  // namespace vexa::session

namespace vexa::terminal {
struct DesktopNotification;
}  // namespace vexa::terminal

namespace vexa::transport {
struct HandOffTarget;
class OutgoingDrag;
class SshServices;
}  // namespace vexa::transport

namespace vexa::app {

using session::InputEncoding;

class AlertState;
struct AlertToasts;
struct AppParts;
class BrowserPanes;
enum class DropAnswer : std::uint8_t;
class DragRequest;
class FindBar;
class FocusList;
enum class KeyStage : std::uint8_t;
struct MenuItem;
struct MenuState;
struct PageRecord;
struct PageRequest;
struct PressTarget;
struct PromptAction;
struct PromptDialog;
class ReadOnlySelection;
struct SessionOpenContext;
class StatusCards;
class TabRename;
class TouchKeyBar;
struct Tooltips;

// What the output pump reports to the frame step.
struct TerminalOutputReport {
  bool redraw = false;
  bool pending = false;  // a session still has output queued
};

class AppCore final : public CommandAvailability,
                      public AppContext,
                      public AppCommands {
 public:
  // Must be made on the UI thread: that is the thread every later call is checked against.
  // The SSH hub is shared with every SSH session and forward; none in tests without SSH.
  explicit AppCore(AppParts parts, std::shared_ptr<transport::SshServices> ssh_services = nullptr);
  AppCore(const AppCore&) = delete;
  AppCore& operator=(const AppCore&) = delete;
  // The sessions (and their shells) go before the renderer and the platform.
  ~AppCore();

  // Handles a drained batch in order. True when the batch held AppEvent::Quit: the loop ends
  // once the whole batch has been handled. Requests one redraw when a redraw mark is set.
  bool handle_events(std::vector<AppEvent> events);
  // One event of the window; true ends the loop.
  bool handle_window_event(WindowEvent event);
  // The window became active again; true when a redraw was requested.
  bool on_activated();

  // Serves every timer that is due at now and answers the next deadline, if any.
  std::optional<base::Instant> tick(base::Instant now);

  // True when a redraw is needed.
  bool perform_action(AppAction action);
  // The features' commands (app_command.h), each carried out by run; send answers what run does.
  bool send(AppCommand command) override;
  bool run(AppCommand command);
  // The session commands' (session_commands.h): the request opened in place of the tab at
  // (path, index), a reconnect in the terminal it had keeping its transcript; and tabs'
  // titles shown again, the window's title and the toasts' when asked.
  void reopen_session(const DockPath& path, std::size_t index, const LaunchRequest& request);
  void titles_changed(bool window_title, bool toasts);

  // Requests a redraw when flag is set or a redraw is marked.
  void redraw_if_dirty(bool flag);
  // Marks what the next frame redraws and requests it as asked (redraw.h).
  void redraw(Redraw what) override;

  // The start-up's first session, in a new leaf that becomes the whole dock tree.
  void open_initial_session(const LaunchRequest& request);
  // Opens a session for the request in the dock it names (the focused one by default); false
  // when the request names no place.
  bool open_launch(const LaunchRequest& request);
  // Closes the tab at (path, index), ending its program; false when nothing was removed.
  bool close_tab(const DockPath& path, std::size_t index);
  // Closes each of the tabs still open; false when none was removed.
  bool close_sessions(const std::vector<SessionId>& ids);
  // Every close goes through these: they ask first when the settings say so (never while the
  // desktop session ends), else close at once. Closing the window's last tab quits, asking as
  // quitting does. True when a prompt was shown or something closed.
  bool confirm_close_tab(const DockPath& path, std::size_t index);
  bool confirm_close_tabs(std::vector<SessionId> sessions, std::size_t ssh_count);
  bool confirm_quit();
  // The window's close request: true to quit now, false when a question was asked instead.
  bool request_quit();

  // Alert toasts (alert_toasts.h).
  bool raise_alert_toast(SessionId session, std::optional<base::Duration> waited,
                         std::optional<std::string> label, std::optional<std::string> message,
                         bool create, base::Instant now);
  void dismiss_session_alert_toasts(SessionId session, base::Instant now);
  bool press_alert_toast(std::size_t index, std::uint8_t part);
  std::pair<std::size_t, std::uint8_t> alert_toast_at(float x, float y) const;
  const AlertToasts& alert_toasts() const;
  const AlertState& alerts() const;

  // Mutes or unmutes the alerts of the session; false when no dock holds it.
  bool toggle_session_mute(SessionId id);
  // Sounds or vibrates as asked and notes when; nothing when neither is asked.
  void ring_bell(bool sound, bool vibration);
  // Takes the settings as the terminal settings page saves them: a new scrollback limit or
  // cursor reaches every terminal, and the settings file is written; the save's error, if any.
  std::expected<void, std::string> apply_terminal_settings(Settings next);
  // Carries out a settings page's request; true when a redraw is needed.
  bool perform_settings_action(SettingsAction action);
  // Changes the live shortcut bindings as a shortcut page asks, saves them when they changed and
  // refreshes every open Shortcuts page; true when a page changed.
  bool apply_shortcut_edit(SettingsAction::Value edit);
  // Shows the appearance (colours, spacing) without saving it; true when anything changed.
  bool show_appearance(const render::AppearanceSettings& appearance);

  // The frame step: feeds queued output into the terminals within the budget and paces the next
  // frame.
  void advance_frame(base::Instant now);
  // `share`: the time the unfocused sessions together may take, none for no bound.
  TerminalOutputReport pump_terminal_output(std::uint64_t budget, std::optional<base::Duration> share,
                                            bool focused_only = false);

  // Lays the docks out in the window's content area and fits every pane to its rectangle.
  void relayout();
  // Each shown session's pane_focused: the window is active and the session is the focused
  // dock's tab. Every road that changes either passes here (relayout included).
  void mark_pane_focus();
  void layout_terminal_panes(bool resize_terminals);
  void resize_terminal_views();
  // Draws one frame and presents it.
  void render();

  // Key dispatch: every key event of the window comes here.
  void dispatch_key(const KeyEvent& event);
  // The stages in their order, with the key bar's latches applied; the stage that took the
  // event, none when none did.
  std::optional<KeyStage> route_key(const KeyEvent& event);
  bool key_stage_takes(KeyStage stage, const KeyEvent& event, std::uint32_t modifiers);
  // Encodes the key for the active session and sends it; false when nothing went.
  bool send_key_to_session(const KeyEvent& event, std::uint32_t modifiers);
  // The touch layout's Back: the menu, else the page's previous view, else an Escape press.
  bool go_back();
  void send_input_to_active(session::Bytes bytes);

  // The pointer road: every sample the input tracker makes of a window event. Buttons and
  // motion go to a program that tracks the mouse, else to the selection drag; wheel turns
  // report, send cursor keys or scroll the viewport. True when a redraw is needed.
  bool on_pointer_sample(const PointerSample& sample);
  // A mouse's (or the App's own click's) button or motion, past the key bar and the fingers.
  bool route_pointer(const PointerSample::Pointer& pointer);
  // Passes a window event through the input tracker and handles its samples.
  bool track_pointer(WindowEvent event);
  bool on_mouse_button(PointerButton button, bool pressed);
  bool on_pointer_moved(double x, double y);
  // What lies under a window point, the topmost layer first; a finger's targets are larger.
  PressTarget hit_test(float x, float y, bool touch) const;
  // Ends every gesture and releases every held button; true when a redraw is needed.
  bool reset_pointer_state();
  // Ends the pointer gesture under way: a release applies it, a cancel drops every gesture.
  enum class GestureEnd : std::uint8_t { Released, Cancelled };
  bool finish_pointer_gesture(GestureEnd end);
  // One wheel turn at the last pointer position.
  bool on_scroll(const WindowEvent::Wheel& wheel);
  // The wheel over the open dialog, the open menu (outside it closes it) or the shown page;
  // none when none of them is open and the terminals get it.
  std::optional<bool> scroll_at_cursor(const WindowEvent::Wheel& wheel);
  // A finger's drag of a dialog's, menu's or page's list is flung or sprung back at the
  // release, only sprung back when cancelled (false when the finger never dragged).
  bool finish_drag_scrolls(GestureEnd end);
  // A mouse report (action 0 press, 1 release, 2 motion; an encoder button code, 255 the held
  // one) at window pixels to the active session; true when the program took it.
  bool report_mouse_to_terminal(std::uint8_t action, std::uint8_t button, double x, double y);

  // Typed and composed text; true when a redraw is needed or the text was taken.
  bool on_text_input(const TextInput& input);
  // The input method over the terminals (terminal_ime.h).
  void enable_text_input();
  bool update_ime_composition(const std::string& preedit);
  const std::optional<std::string>& terminal_preedit() const;
  std::optional<ImeRequest::Area> terminal_cursor_rect() const;

  // Every pane and strip redraws at the next frame.
  void invalidate_all();
  // The docks' tab strips (dock_chrome.h): the strip part under a point, with the dock it
  // belongs to; the layouts as last drawn; a pressed part's action.
  std::optional<std::pair<DockPath, render::ChromeHit>> chrome_hit_at(double x, double y) const;
  const std::vector<std::pair<DockPath, render::TabBarLayout>>& tab_layouts() const;
  bool activate_chrome_button(render::ChromeButton kind, DockPath path, std::uint64_t index);

  // Docking. Moves the tab `from` of the dock to the place `to`, counted before it leaves;
  // false when nothing moved.
  bool move_session_to(const DockPath& path, std::size_t from, std::size_t to);
  // Drops the session where the preview says; false when nothing moved.
  bool drop_tab(SessionId id, const TabDropPreview& drop);
  std::optional<TabsToClose> tabs_to_close(const DockPath& path, std::size_t position,
                                           CloseScope scope) const;
  // The dividers (dock_dividers.h): the window's resize edge under a point (ResizeEdge's
  // numbers, 255 none), the divider there, and a split's seam moved to the pointer (true when
  // the ratio changed).
  std::uint8_t window_edge_at(float x, float y);
  std::optional<SplitDividerHit> split_divider_at(float x, float y);
  bool resize_split(const DockPath& path, float x, float y);
  // The hover popover follows the find bar's hovered button (the chrome part under the pointer
  // follows the pointer road); closed by presses, dialogs, menus and focus loss.
  void update_overlay();
  void close_overlay();
  const Tooltips& tooltips() const;
  // The keys of a command as popovers show them; none without a binding or with labels off.
  std::optional<std::string> shortcut_label(CommandId command) const;
  // The cursor for the last pointer position: window edges, dividers, else what the terminal
  // asked for.
  void refresh_cursor();
  // A left press on a tab: focuses it; dragging it further moves it.
  bool press_tab(DockPath path, std::size_t index, float x, float y);
  // The tab menu's Move: the tab's drop preview follows the pointer until a press and release.
  bool begin_tab_move(SessionId id);
  const TabDropPreview& tab_drop_preview() const;
  const DockGesture& dock_gesture() const;
  // The pinned-only view: the window shows only the pinned sessions' docks; the others keep
  // running hidden. False when nothing changed.
  bool toggle_pinned_only();
  bool show_pinned_only();
  bool show_all_sessions();
  // Outside the view pins exactly this session and enters it; inside, toggles its pin.
  bool pin_only(SessionId id);
  bool toggle_pin_in_view(SessionId id);
  bool pinned_view_on() const;

  // The focus list: sessions to jump to, or (Commands) the palette.
  FocusList& focus_list();
  const FocusList& focus_list() const;
  // Session commands (session_commands.h): a name of blanks only restores the original title
  // (true when the shown title changed).
  bool rename_session(SessionId id, std::string name);
  // The inline rename of a tab.
  TabRename& tab_rename();
  const TabRename& tab_rename() const;

  // Shortcut commands: whether one that asks applies now, and the commands themselves.
  bool command_available(CommandId command) const override;
  bool new_tab_command();
  bool close_active_tab();
  // Focuses the tab `step` places along the tab cycle; false with fewer than two tabs.
  bool step_tab(int step);
  // Focuses the session that has waited longest for the user; false when none waits.
  bool focus_next_waiting();
  // Brings the window forward and focuses the session wherever it is; false when it is gone.
  bool activate_session(SessionId id);
  // Makes the tab at (path, index) the active one of the focused dock; false when it already
  // is or does not exist.
  bool focus_session(const DockPath& path, std::size_t index) override;
  // The active terminal's selection text to the clipboard; false without one of them.
  bool copy_terminal_selection();
  // Asks the clipboard for its text for the active terminal; false without a clipboard or a
  // terminal. The text arrives as AppEvent::PasteText.
  bool paste_shortcut();
  // A picture on the clipboard pasted into an SSH session goes to the server, and its remote
  // path is typed into the session (clipboard_hand_off.h); false when the paste is text.
  bool start_image_hand_off();
  void take_clipboard_image(SessionId id, std::optional<std::vector<std::uint8_t>> png);
  void take_hand_off_target(std::uint64_t number,
                            std::expected<transport::HandOffTarget, std::string> target);
  bool upload_hand_off(std::uint64_t number, bool replace);
  bool drop_hand_off(std::uint64_t number);
  void drop_session_hand_offs(SessionId session);
  // What the App keeps of a session that leaves the tree for good: its terminal view, its
  // pictures waiting to be handed off, its alert memory and its waiting clipboard reads.
  void forget_session(SessionId id);
  bool retry_hand_off(Session& session);
  bool close_hand_off_card(Session& session);
  // The active terminal's selection to the primary selection (terminal_clipboard.h).
  void set_primary_from_selection();
  // Asks for the primary selection's text for the active terminal, as paste_shortcut does.
  bool paste_primary_selection() { return request_paste(true); }
  // Either of the two: the text arrives as AppEvent::PasteText for the active terminal.
  bool request_paste(bool primary);
  // Programs' clipboard reads (terminal_clipboard.h).
  void take_clipboard_reads(Session& session);
  bool answer_clipboard_question(SessionId id, bool allow);
  void answer_clipboard_reads(SessionId id, const std::optional<std::string>& text);
  // Types pasted text into the session's program, bracketed when the program asked for it.
  void paste_into_session(SessionId id, const std::string& text);
  // Drops on the window and files handed over by another program (file_drops.h).
  DropAnswer on_drag_over(std::span<const DropFormat> formats, std::optional<PointPx> position);
  bool on_file_drop(const WindowEvent::FileDrop& drop);
  void open_handed_files(const std::vector<std::string>& paths);
  bool paste_into_active_terminal(const std::string& text);
  // Remote items dragged out of the window: the request the window starts (handed over once),
  // whether it started it and under which number, and the end of one that dropped nothing.
  std::unique_ptr<DragRequest> take_drag_request();
  void drag_finished(bool accepted, std::uint64_t drag_number);
  void cancel_drag_out(std::uint64_t drag_number);
  // The receiver asked for a drag's files: their download is a transfer of the queue.
  void record_drag_out(const std::shared_ptr<transport::OutgoingDrag>& drag);

  // The terminal sessions' find bars (find_bar.h).
  FindBar& find_bar();

  // The touch layout's key bar (touch_key_bar.h).
  const TouchKeyBar& key_bar() const;
  TouchKeyBar& key_bar();
  void draw_key_bar();
  // Fingers in touch mode (touch_input.h); a tap whose plate waited acts here.
  // A pinch over a terminal zooms its font, over a browser pane the page; the pane under the
  // fingers takes the focus first, as under the wheel.
  bool pinch_zoom(const GestureRecord& gesture);

  // Selections in the dialog's body, the current page's text and a status card
  // (read_only_selection.h), and clicks in page fields.
  ReadOnlySelection& read_only_selection();
  std::optional<bool> text_selection_pointer(const PointerSample::Pointer& pointer);
  // Ctrl+C copies and Escape clears a shown dialog or page selection.
  bool read_only_selection_key(const KeyEvent& event, std::uint32_t modifiers);

  // Font zoom of the active session (font_zoom.h).
  bool set_session_font_size(float size);
  bool zoom_session_by(float points);
  bool reset_session_zoom();
  bool wheel_zoom(const WindowEvent::Wheel& wheel);
  // The wheel over a tab strip that holds more tabs than it shows scrolls it: a notch by one
  // tab, a touchpad by its distance; none over anything else.
  std::optional<bool> scroll_tab_strip(const WindowEvent::Wheel& wheel);

  // Browser tabs (browser_tabs.h): opens one showing the address in the dock the request names.
  void open_browser_tab(const std::string& address, DockTarget dock = FocusedDock{});
  bool browser_command(const BrowserCommand& command);
  bool run_browser_edit_request(std::uint64_t pane_id, const BrowserEditRequest& request);
  BrowserPanes& browser_panes();
  void sync_browser_views();
  bool run_browser_menu(const MenuAction::BrowserMenu& entry);

  // Pages. The current page is the top of the application-wide stack, else the top of the
  // active session's stack; the operations below act on it and do nothing without one.
  // Pushing carries out the page's open action.
  bool push_page(std::unique_ptr<Page> page) override;
  // Onto the session's own stack, shown in its pane; false when no dock holds the session.
  bool push_session_page(SessionId session, std::unique_ptr<Page> page);
  PageRecord* current_page();
  const PageRecord* current_page() const;
  // Whether a page covers the active session's place.
  bool page_showing() const;
  bool close_current_page();
  // Closes every page of the application-wide stack, top first; false when there was none.
  bool close_all_pages();
  bool page_navigate_back();
  // Runs the page's own action (Back goes back on the page) and carries out its answer.
  bool run_page_action(const PageAction& action, std::optional<std::size_t> selection);
  // Page input (page_input.h): presses, keys and clicks on the current page.
  std::optional<render::PageHit> hit_test_current_page(float x, float y, std::uint32_t min_target);
  bool activate_page_row(std::size_t row);
  bool activate_page_button(std::size_t index);
  bool activate_default_button();
  bool select_page_tab(std::size_t index);
  bool activate_page_field(std::size_t field);
  bool open_row_menu(std::size_t row);
  bool open_row_menu_at(std::size_t row, double x, double y);
  bool open_page_context_menu(double x, double y);
  bool paste_into_page_field();
  // Shows the page's body scrolled to its offset (and its tab strip to its own).
  void apply_page_scroll(base::Duration duration);

  // Background results: the first page (current stack first, top down) that takes the event
  // gets it; an event no page takes comes back.
  std::optional<PageEvent> deliver_page_result(PageEvent event);
  bool run_page_request(PageRequest request);
  // Remote folders and transfers (remote_files_requests.h): the queue's views and newly
  // finished jobs handed to every page.
  void offer_transfer_update();

  // Prompts: a modal question with one confirming button and Cancel. Confirming carries the
  // action out; cancelling drops it. A prompt asked while another is open waits its turn.
  bool open_prompt(std::string title, std::string message, std::string button, PromptAction action,
                   bool cautious = false);
  // Carries out what a prompt's answer asks.
  bool complete_prompt(PromptAction action);
  // Shows a dialog at once, closing the menu and any dialog shown.
  void show_dialog(PromptDialog dialog);
  // Dismisses the open dialog (its dismiss action runs); false when none was open.
  bool run_pending_prompt();
  bool press_prompt_item(std::size_t index);
  const PromptDialog* prompt() const;
  // Scrolls the open dialog's body a page down (1) or up (-1).
  bool step_dialog_scroll(float direction);

  // Menus: at most one is open. Opening one whose rows are all disabled is refused.
  bool open_menu(render::PixelRect anchor, std::vector<MenuItem> items);
  // The right-button press: closes an open menu, else opens the context menu of what lies
  // under the point. True when the press was taken.
  bool open_context_menu(double x, double y);
  bool open_terminal_menu(const DockPath& path, double x, double y);
  bool open_terminal_menu_at(double x, double y);
  bool run_menu_action(const MenuAction& action);
  bool activate_menu_item(std::size_t index);
  // The tab band's menus and what their entries do (tab_menus.h).
  bool open_tab_menu(const DockPath& path, std::size_t index, double x, double y);
  bool open_new_tab_menu(double x, double y);
  bool run_tab_menu(const MenuAction::TabMenu& entry);
  bool run_launch_entry(const MenuAction::Launch& entry);
  // Closes the menu; false when none was open.
  bool close_dialog();
  const std::optional<MenuState>& menu() const;
  const StatusCards& status_cards() const;
  // Clears the active terminal's screen but for the prompt line.
  bool clear_terminal();

  // Overlay layers are rebuilt only when their bit is set; the frame runs the marked ones.
  std::uint16_t overlay_redraw_mask() const;
  void draw_overlays(render::OverlayLayer layer);

  // SSH events (ssh_events.h): the host-key question, the sign-in page after a failed sign-in,
  // a server's banner (merged into the open notice from that server), forward state changes.
  void handle_ssh_event(transport::SshEvent event);

  // Opens an ended session again in its tab.
  bool reconnect_session(SessionId id);
  // Opens what the request names (launches.h): a page applet's page on the App's stack, through
  // its opener, or a session in the dock the request names; records the last local shell
  // launched.
  bool launch(LaunchRequest request);
  // The opener for launches of that page applet, replacing any before it.
  void set_page_opener(Applet applet, PageOpener opener);
  // Container pages (container_link.h): the machine's settings and the shells chosen per
  // container, as the settings pages save them.
  bool save_machine_settings(machine::MachineSettings settings);
  bool remember_container_shell(std::string id, std::string shell);
  // The keys of the active session's status card buttons; true when one acted.
  bool status_button_key(UiKey key);
  bool run_status_action(SessionId id, std::size_t index);

  const AppEventSender& sender() const override;
  const base::Clock& clock() const override;
  // The dock tree, the focused path and the active-session lookup.
  WindowState& window_state() override;
  const WindowState& window_state() const override;
  WindowHandle& window() override;
  Session& active_session() override;
  // Edited from the shortcuts page; read by every shortcut matcher.
  ShortcutBindings& shortcut_bindings();
  const ShortcutBindings& shortcut_bindings() const;
  const Settings& settings() const override;
  const render::UiPalette& palette() const override;
  PlatformServices& platform() override;
  const std::shared_ptr<transport::SshServices>& ssh_services() const;
  TransferQueue& transfers();
  render::Renderer* renderer() override;

  // Per-session deadlines and focus reports (terminal_timers.h).
  std::optional<base::Instant> earliest_sync_output_deadline() const;
  std::optional<base::Instant> earliest_title_deadline() const;
  std::optional<base::Instant> earliest_pane_deadline() const;
  std::optional<base::Instant> earliest_tracked_target_deadline() const;
  void report_focus_to_session(SessionId id, bool focused);
  void report_focus_change(SessionId before);

 private:
  // What one session's output did (app_core_features.h).
  struct SessionOutputReport;

  void on_request_frame();
  void draw_fed_output(base::Instant now);
  // Minimised, or not yet given a size: nothing is drawn.
  [[nodiscard]] bool window_unseen() const;
  void handle_browser_event(BrowserEvent& event);
  std::optional<std::uint64_t> active_browser_pane() const;
  SessionOutputReport handle_terminal_output(std::uint64_t budget, bool active_in_dock, bool focused,
                                             std::optional<base::Instant> until);
  // The window's title: the product name and the focused session's title. The window keeps
  // the bare name until a program first titles the focused session.
  void update_title();
  // Bells, notifications and the alerts they raise, for the scoped session.
  bool take_session_alerts(bool bell, std::vector<terminal::DesktopNotification> notifications,
                           bool active_in_dock, bool focused, base::Instant now);
  // A program's bell, as the bell settings say and at most once per short while.
  void ring_session_bell(base::Instant now);
  bool session_sees_window() const;
  // Runs a matched shortcut command; true when it ran.
  bool dispatch_shortcut(const ShortcutMatch& match, const KeyEvent& event);
  // A left press: starts a selection drag in the active session at the cell under (x, y).
  bool begin_pointer_selection(double x, double y, bool bypass_program);
  // The terminal pane under a window point, its spacing included (dock_layout.h).
  std::optional<PaneHit> terminal_pane_at(double x, double y) const;
  // Whether a press at (x, y) goes to the program under it: a terminal tracking the mouse,
  // Shift not held.
  bool program_takes_press(double x, double y) const;
  // Alt+click on the prompt's row: cursor keys that move the shell's cursor to the column.
  bool click_to_prompt_cursor(std::uint16_t row, std::uint16_t column);
  // report_mouse_to_terminal without the Shift bypass: the release and drag of a press the
  // program already saw.
  bool deliver_mouse_report(std::uint8_t action, std::uint8_t button, double x, double y);
  void update_ime_area();
  SelectionTarget active_selection_target();
  bool escape_clears_selection(const KeyEvent& event);
  bool keep_selection_on_shift(KeyCode key);
  // Encodes a release for the session that got its press, wherever focus is now.
  void send_release_to(SessionId id, InputEncoding encoding, const KeyEvent& event);
  SessionOpenContext open_context(const render::PixelRect& pane) const;
  // Opens a session for the request at the place and focuses it.
  void place_session(const LaunchPlacement& placement, const LaunchRequest& request);
  render::PixelRect first_pane_rect() const;
  // The part of the window the docks share.
  render::PixelRect content_rect() const;
  void assert_ui_thread() const;
  // The font sizes of the palette for new sessions and every open one (a zoomed one keeps its
  // share); the renderer takes the palette's font first when it changed.
  void follow_font_settings(bool font_changed);
  // Asks every SSH link whether it still answers (the window became active again).
  void probe_ssh_links();

  // Docking internals.
  // The activated session's alerts are seen: attention, unseen mark, pending alert, toasts.
  void on_session_activated();
  // After the tree or the focused dock changed: focus reports (one out, one in), layout,
  // title, redraw and cursor.
  void finish_dock_change(SessionId before);
  void release_held_presses();
  // The docks' share of the pointer road (dock_tab_drag.h): a left press whose topmost target
  // is a divider grabs it, a move with no gesture is followed by the chrome's tooltips; none
  // passes the sample on.
  std::optional<bool> dock_pointer(const PointerSample::Pointer& pointer);
  bool dock_pointer_release(float x, float y, bool has_position);
  bool cancel_dock_gesture();
  // Keys while a tab is moved from its menu: arrows aim, Return drops, Escape puts it back.
  bool tab_move_key(const KeyEvent& event, std::uint32_t modifiers);
  void draw_drag_ghost();

  // Page internals.
  PageRecord* page_record(std::uint64_t serial);
  void redraw_pages();
  void draw_page_layers();
  bool page_stage_key(const KeyEvent& event);
  void draw_ime_preedit();
  bool insert_into_focused_target(const std::string& text);
  void paste_text_into_page(std::uint64_t page, std::optional<std::size_t> field, std::string text);
  // The interface text size and cell; `plain` rows are not raised.
  std::pair<float, render::CellMetrics> page_text_metrics(bool plain) const;
  render::PixelRect window_area() const;
  // Whether a page lies under the point: the application-wide page covers everything, a
  // session's page its pane (whose dock is focused then).
  bool focus_page_under(double x, double y);
  // Pointer input for the pages; true when taken.
  std::optional<bool> page_pointer(const PointerSample::Pointer& pointer);

  // The features (app_core_features.h), which only the App's own files see.
  struct Features;
  Features& f() { return *features_; }
  const Features& f() const { return *features_; }

  std::unique_ptr<Features> features_;
  std::thread::id ui_thread_;
};

}  // namespace vexa::app
