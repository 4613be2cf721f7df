// AppCore's functions that hand a call to one feature (app_core.h), out of line so that the
// header names the features' types without including them.
#include "app/app_core.h"
#include "app/app_core_features.h"

#include <utility>

namespace vexa::app {

// The thread check stands before f(), so it runs before any state of close_prompts_ is touched;
// after the call it would come too late to guard anything. The functions here that call
// assert_ui_thread() all keep this order, and the others add no check of their own.
bool AppCore::confirm_close_tab(const DockPath& path, std::size_t index) {
  assert_ui_thread();
  return f().close_prompts_.close_tab(path, index);
}

// ssh_count is handed on as given, not derived from the list, so the caller has to count before it
// moves its list into the call.
bool AppCore::confirm_close_tabs(std::vector<SessionId> sessions, std::size_t ssh_count) {
  assert_ui_thread();
  return f().close_prompts_.close_tabs(std::move(sessions), ssh_count);
}

bool AppCore::confirm_quit() {
  assert_ui_thread();
  return f().close_prompts_.quit();
}

// Reaches the same close_prompts_ as confirm_quit(), but through its separate request_quit() and
// with no thread check at this level.
bool AppCore::request_quit() { return f().close_prompts_.request_quit(); }

// The caller supplies now, so no clock is read here and one instant can serve a whole batch of
// raises and dismissals. A missing label or message travels on as an empty optional, which toasts_
// can tell apart from a label that is present but has no characters.
bool AppCore::raise_alert_toast(SessionId session, std::optional<base::Duration> waited,
                                std::optional<std::string> label,
                                std::optional<std::string> message, bool create,
                                base::Instant now) {
  return f().toasts_.raise(session, waited, std::move(label), std::move(message), create, now);
}

void AppCore::dismiss_session_alert_toasts(SessionId session, base::Instant now) {
  f().toasts_.dismiss_session(session, now);
}

// Index and part match the pair from alert_toast_at() in type and order, so a hit can be passed on
// as its first and second.
bool AppCore::press_alert_toast(std::size_t index, std::uint8_t part) {
  return f().toasts_.press(index, part);
}

std::pair<std::size_t, std::uint8_t> AppCore::alert_toast_at(float x, float y) const {
  return f().toasts_.at(x, y);
}

const AlertToasts& AppCore::alert_toasts() const { return f().toasts_.state(); }

// Reads alerts_ directly, a member separate from toasts_, whose state alert_toasts() returns. A
// change to one is not by itself a change to the other.
const AlertState& AppCore::alerts() const { return f().alerts_; }

bool AppCore::apply_shortcut_edit(SettingsAction::Value edit) {
  return f().shortcut_edits_.apply(std::move(edit));
}

PressTarget AppCore::hit_test(float x, float y, bool touch) const {
  return f().hit_test_.at(x, y, touch);
}

// The answer has three cases: nullopt, false and true. Testing the optional itself asks only
// whether there is a value, so a contained false also passes a plain if; check for a value first
// and then read it. scroll_tab_strip() and page_pointer() answer in the same form.
std::optional<bool> AppCore::scroll_at_cursor(const WindowEvent::Wheel& wheel) {
  return f().drag_scrolls_.wheel(wheel);
}

// Reduces the enum to one flag: Cancelled gives finish(true), and every other value gives
// finish(false). An enumerator added to GestureEnd would therefore count as not cancelled until
// this comparison is changed.
bool AppCore::finish_drag_scrolls(GestureEnd end) {
  return f().drag_scrolls_.finish(end == GestureEnd::Cancelled);
}

void AppCore::enable_text_input() { f().terminal_ime_.enable(); }

bool AppCore::update_ime_composition(const std::string& preedit) {
  return f().terminal_ime_.compose(preedit);
}

// Comes from ime_, whereas enabling, composing, drawing and the cursor area go through
// terminal_ime_. The result is a reference, so a caller that must keep the text past the next
// composition copies it.
const std::optional<std::string>& AppCore::terminal_preedit() const { return f().ime_.preedit(); }

std::optional<ImeRequest::Area> AppCore::terminal_cursor_rect() const {
  return f().terminal_ime_.cursor_rect();
}

std::optional<std::pair<DockPath, render::ChromeHit>> AppCore::chrome_hit_at(double x,
                                                                             double y) const {
  return f().dock_chrome_.hit_at(x, y);
}

const std::vector<std::pair<DockPath, render::TabBarLayout>>& AppCore::tab_layouts() const {
  return f().dock_chrome_.layouts();
}

bool AppCore::activate_chrome_button(render::ChromeButton kind, DockPath path,
                                     std::uint64_t index) {
  return f().dock_chrome_.activate(kind, std::move(path), index);
}

// If the caller passes tab_drop_preview() straight in, drop refers to the preview that tab_drag_
// hands out, not to a copy. Code in drop() that resets the preview must then have finished reading
// its argument first.
bool AppCore::drop_tab(SessionId id, const TabDropPreview& drop) {
  return f().tab_drag_.drop(id, drop);
}

std::optional<TabsToClose> AppCore::tabs_to_close(const DockPath& path, std::size_t position,
                                                  CloseScope scope) const {
  return f().tab_menus_.tabs_to_close(path, position, scope);
}

// Window edges, split dividers and refresh_cursor() share dividers_, so a change to how one of
// them picks its target should be checked against the other two.
std::uint8_t AppCore::window_edge_at(float x, float y) {
  return f().dividers_.window_edge_at(x, y);
}

std::optional<SplitDividerHit> AppCore::split_divider_at(float x, float y) {
  return f().dividers_.divider_at(x, y);
}

bool AppCore::resize_split(const DockPath& path, float x, float y) {
  return f().dividers_.resize(path, x, y);
}

// The overlay meant here is the tooltips alone; menus, prompts and pages have their own features
// and are not touched by this call or by close_overlay().
void AppCore::update_overlay() { f().tooltips_.update(); }

void AppCore::close_overlay() { f().tooltips_.close(); }

const Tooltips& AppCore::tooltips() const { return f().tooltips_.state(); }

// Built anew on each call from the current bindings and the menu_shortcuts setting. Nothing is
// cached at this level, so a changed binding shows the next time a label is asked for.
std::optional<std::string> AppCore::shortcut_label(CommandId command) const {
  return command_keys_label(f().shortcuts_, f().settings_.menu_shortcuts, command);
}

void AppCore::refresh_cursor() { f().dividers_.refresh_cursor(); }

// Presses, begin_tab_move(), tab_move_key(), release and cancel all act on one tab_drag_, which
// also supplies dock_gesture() and the preview. Pointer and key handling thus share one gesture,
// and a change to either has to leave it in a state the other can end.
bool AppCore::press_tab(DockPath path, std::size_t index, float x, float y) {
  return f().tab_drag_.press_tab(std::move(path), index, x, y);
}

bool AppCore::begin_tab_move(SessionId id) { return f().tab_drag_.begin_move(id); }

const TabDropPreview& AppCore::tab_drop_preview() const { return f().tab_drag_.preview(); }

const DockGesture& AppCore::dock_gesture() const { return f().tab_drag_.gesture(); }

bool AppCore::toggle_pinned_only() { return f().pinned_view_.toggle(); }

bool AppCore::show_pinned_only() { return f().pinned_view_.show_pinned_only(); }

bool AppCore::show_all_sessions() { return f().pinned_view_.show_all(); }

bool AppCore::pin_only(SessionId id) { return f().pinned_view_.pin_only(id); }

bool AppCore::toggle_pin_in_view(SessionId id) { return f().pinned_view_.toggle_pin(id); }

bool AppCore::pinned_view_on() const { return f().pinned_view_.on(); }

// Changes made through this reference bypass AppCore: no thread check runs and no redraw is asked
// for here, so the caller sees to both. The same goes for the other accessors that return a
// mutable reference.
FocusList& AppCore::focus_list() { return f().focus_list_; }

const FocusList& AppCore::focus_list() const { return f().focus_list_; }

bool AppCore::rename_session(SessionId id, std::string name) {
  return f().session_commands_.rename(id, std::move(name));
}

TabRename& AppCore::tab_rename() { return f().tab_rename_; }

const TabRename& AppCore::tab_rename() const { return f().tab_rename_; }

bool AppCore::start_image_hand_off() { return f().hand_off_.start(); }

// A missing image is still passed on, as nullopt, so hand_off_ learns that the clipboard answered
// without one. An empty vector is a different answer: an image value that holds no bytes.
void AppCore::take_clipboard_image(SessionId id, std::optional<std::vector<std::uint8_t>> png) {
  f().hand_off_.take_image(id, std::move(png));
}

// Success and failure arrive by the same path: target holds either the hand-off target or an error
// text and is moved whole, so take_target() has to test it before reading. The hand-off is named
// by number, as in upload_hand_off() and drop_hand_off(), not by session.
void AppCore::take_hand_off_target(std::uint64_t number,
                                   std::expected<transport::HandOffTarget, std::string> target) {
  f().hand_off_.take_target(number, std::move(target));
}

bool AppCore::upload_hand_off(std::uint64_t number, bool replace) {
  return f().hand_off_.upload(number, replace);
}

bool AppCore::drop_hand_off(std::uint64_t number) { return f().hand_off_.drop(number); }

void AppCore::drop_session_hand_offs(SessionId session) { f().hand_off_.drop_session(session); }

// Takes the session itself, not an id, so there is no lookup and no case of an unknown session;
// the caller guarantees that it lives through the call.
bool AppCore::retry_hand_off(Session& session) { return f().hand_off_.retry(session); }

bool AppCore::close_hand_off_card(Session& session) { return f().hand_off_.close_card(session); }

void AppCore::set_primary_from_selection() { f().terminal_clipboard_.set_primary_from_selection(); }

void AppCore::take_clipboard_reads(Session& session) {
  f().terminal_clipboard_.take_reads(session);
}

// Named by id because an answer can come after the session has closed: an id can still be looked
// up and found missing, while a reference would dangle.
bool AppCore::answer_clipboard_question(SessionId id, bool allow) {
  return f().terminal_clipboard_.answer_question(id, allow);
}

// nullopt and an empty string are different answers: the first says there is no text, the second
// is text of length zero. Keep them apart when building the argument.
void AppCore::answer_clipboard_reads(SessionId id, const std::optional<std::string>& text) {
  f().terminal_clipboard_.answer_reads(id, text);
}

// The span does not own the formats, so they need to live only for this call, and drag_over() must
// copy what it wants to keep. position may be missing and has to be tested before use.
DropAnswer AppCore::on_drag_over(std::span<const DropFormat> formats,
                                 std::optional<PointPx> position) {
  return f().file_drops_.drag_over(formats, position);
}

bool AppCore::on_file_drop(const WindowEvent::FileDrop& drop) { return f().file_drops_.drop(drop); }

void AppCore::open_handed_files(const std::vector<std::string>& paths) {
  assert_ui_thread();
  f().file_drops_.open_handed(paths);
}

// Pasted text goes through file_drops_, not through terminal_clipboard_, which handles the primary
// selection and the clipboard reads of sessions.
bool AppCore::paste_into_active_terminal(const std::string& text) {
  return f().file_drops_.paste_into_active_terminal(text);
}

// Ownership leaves with the returned pointer, so a caller that ignores the result destroys the
// request.
std::unique_ptr<DragRequest> AppCore::take_drag_request() { return f().drag_out_.take_request(); }

void AppCore::drag_finished(bool accepted, std::uint64_t drag_number) {
  f().drag_out_.finished(accepted, drag_number);
}

void AppCore::cancel_drag_out(std::uint64_t drag_number) { f().drag_out_.cancel(drag_number); }

// Forwards to fetch(). The const reference does not extend the drag's life, so work that goes on
// after the return needs its own copy of the shared_ptr.
void AppCore::record_drag_out(const std::shared_ptr<transport::OutgoingDrag>& drag) {
  f().drag_out_.fetch(drag);
}

FindBar& AppCore::find_bar() { return f().find_bar_; }

const TouchKeyBar& AppCore::key_bar() const { return f().key_bar_; }

TouchKeyBar& AppCore::key_bar() { return f().key_bar_; }

// Cell and pixel size are read from the interface font at each draw, so a changed interface font
// takes effect at the next draw without telling the key bar.
void AppCore::draw_key_bar() {
  f().key_bar_.draw(f().fonts_.interface_cell, f().fonts_.interface_px);
}

ReadOnlySelection& AppCore::read_only_selection() { return f().read_only_selection_; }

bool AppCore::set_session_font_size(float size) { return f().font_zoom_.set_size(size); }

bool AppCore::zoom_session_by(float points) { return f().font_zoom_.zoom_by(points); }

bool AppCore::reset_session_zoom() { return f().font_zoom_.reset(); }

// One of three functions taking the same wheel event, with scroll_at_cursor() and
// scroll_tab_strip(). Each goes to a different feature and none tries the others here, so the
// caller decides which comes first.
bool AppCore::wheel_zoom(const WindowEvent::Wheel& wheel) { return f().font_zoom_.wheel(wheel); }

std::optional<bool> AppCore::scroll_tab_strip(const WindowEvent::Wheel& wheel) {
  return f().dock_chrome_.scroll(wheel);
}

void AppCore::open_browser_tab(const std::string& address, DockTarget dock) {
  f().browser_tabs_.open(address, std::move(dock));
}

bool AppCore::browser_command(const BrowserCommand& command) {
  return f().browser_tabs_.command(command);
}

bool AppCore::run_browser_edit_request(std::uint64_t pane_id, const BrowserEditRequest& request) {
  return f().browser_tabs_.run_edit_request(pane_id, request);
}

// Returns the panes in browser_ themselves; commands, menus, events and view syncing go through
// browser_tabs_ instead.
BrowserPanes& AppCore::browser_panes() { return f().browser_; }

void AppCore::sync_browser_views() { f().browser_tabs_.sync_views(); }

bool AppCore::run_browser_menu(const MenuAction::BrowserMenu& entry) {
  return f().browser_tabs_.run_menu(entry);
}

// The page is taken by value, so the caller's pointer is null after the call whatever the bool
// says. On false there is nothing left to push again; a retry needs a new page.
bool AppCore::push_page(std::unique_ptr<Page> page) {
  assert_ui_thread();
  return f().pages_.push(std::move(page));
}

bool AppCore::push_session_page(SessionId session, std::unique_ptr<Page> page) {
  assert_ui_thread();
  return f().pages_.push_session(session, std::move(page));
}

// The record belongs to pages_, so ask again after pushing or closing a page instead of holding on
// to the pointer, and test it for null.
PageRecord* AppCore::current_page() { return f().pages_.current_page(); }

const PageRecord* AppCore::current_page() const { return f().pages_.current_page(); }

bool AppCore::page_showing() const { return f().pages_.showing(); }

bool AppCore::close_current_page() {
  assert_ui_thread();
  return f().pages_.close_current();
}

bool AppCore::close_all_pages() {
  assert_ui_thread();
  return f().pages_.close_all();
}

bool AppCore::page_navigate_back() { return f().pages_.navigate_back(); }

bool AppCore::run_page_action(const PageAction& action, std::optional<std::size_t> selection) {
  return f().pages_.run_action(action, selection);
}

std::optional<render::PageHit> AppCore::hit_test_current_page(float x, float y,
                                                              std::uint32_t min_target) {
  return f().page_input_.hit_test(x, y, min_target);
}

// Rows, buttons, tabs, fields and hit tests go to page_input_, while pages_ handles pushing,
// closing, drawing and page actions. A change to page behaviour often has to look at both.
bool AppCore::activate_page_row(std::size_t row) { return f().page_input_.activate_row(row); }

bool AppCore::activate_page_button(std::size_t index) {
  return f().page_input_.activate_button(index);
}

bool AppCore::activate_default_button() { return f().page_input_.activate_default_button(); }

bool AppCore::select_page_tab(std::size_t index) { return f().page_input_.select_tab(index); }

bool AppCore::activate_page_field(std::size_t field) {
  return f().page_input_.activate_field(field);
}

bool AppCore::open_row_menu(std::size_t row) { return f().page_input_.open_row_menu(row); }

bool AppCore::open_row_menu_at(std::size_t row, double x, double y) {
  return f().page_input_.open_row_menu_at(row, x, y);
}

bool AppCore::open_page_context_menu(double x, double y) {
  return f().page_input_.open_context_menu(x, y);
}

bool AppCore::paste_into_page_field() { return f().page_input_.paste_into_field(); }

void AppCore::apply_page_scroll(base::Duration duration) { f().pages_.apply_scroll(duration); }

void AppCore::offer_transfer_update() {
  assert_ui_thread();
  f().remote_requests_.offer_transfer_update();
}

bool AppCore::open_prompt(std::string title, std::string message, std::string button,
                          PromptAction action, bool cautious) {
  assert_ui_thread();
  return f().prompts_.open(std::move(title), std::move(message), std::move(button),
                           std::move(action), cautious);
}

// Takes a dialog that is already built and returns nothing, so unlike open_prompt() it gives the
// caller no result to act on.
void AppCore::show_dialog(PromptDialog dialog) {
  assert_ui_thread();
  f().prompts_.show_now(std::move(dialog));
}

// Despite the wording this ends in dismiss(); pressing one of the prompt's items goes through
// press_prompt_item().
bool AppCore::run_pending_prompt() { return f().prompts_.dismiss(); }

bool AppCore::press_prompt_item(std::size_t index) { return f().prompts_.press(index); }

const PromptDialog* AppCore::prompt() const { return f().prompts_.shown(); }

bool AppCore::step_dialog_scroll(float direction) { return f().prompts_.step_scroll(direction); }

bool AppCore::open_menu(render::PixelRect anchor, std::vector<MenuItem> items) {
  assert_ui_thread();
  return f().menu_.open(anchor, std::move(items));
}

bool AppCore::activate_menu_item(std::size_t index) { return f().menu_.activate(index); }

bool AppCore::open_tab_menu(const DockPath& path, std::size_t index, double x, double y) {
  return f().tab_menus_.open_tab_menu(path, index, x, y);
}

bool AppCore::open_new_tab_menu(double x, double y) {
  return f().tab_menus_.open_new_tab_menu(x, y);
}

bool AppCore::run_tab_menu(const MenuAction::TabMenu& entry) {
  return f().tab_menus_.run_tab_menu(entry);
}

// Handled by tab_menus_, since the entry comes from a menu; launch() is the function that goes
// directly to launches_.
bool AppCore::run_launch_entry(const MenuAction::Launch& entry) {
  return f().tab_menus_.run_launch_entry(entry);
}

// Closes the menu, not the prompt: a PromptDialog lives in prompts_ and is not reached from here.
bool AppCore::close_dialog() { return f().menu_.close(); }

const std::optional<MenuState>& AppCore::menu() const { return f().menu_.state(); }

const StatusCards& AppCore::status_cards() const { return f().status_cards_; }

std::uint16_t AppCore::overlay_redraw_mask() const { return f().overlay_redraw_; }

void AppCore::handle_ssh_event(transport::SshEvent event) {
  assert_ui_thread();
  f().ssh_events_.handle(std::move(event));
}

bool AppCore::reconnect_session(SessionId id) { return f().session_commands_.reconnect(id); }

bool AppCore::launch(LaunchRequest request) {
  assert_ui_thread();
  return f().launches_.launch(std::move(request));
}

// The opener is handed over for later use, so whatever it captures by reference must outlive
// launches_ or be replaced before it goes away.
void AppCore::set_page_opener(Applet applet, PageOpener opener) {
  f().launches_.set_opener(applet, std::move(opener));
}

bool AppCore::save_machine_settings(machine::MachineSettings settings) {
  return f().containers_.save_machine_settings(std::move(settings));
}

// Both arguments are strings, so swapping them compiles without complaint: the container's id
// comes first, then its shell.
bool AppCore::remember_container_shell(std::string id, std::string shell) {
  return f().containers_.remember_container_shell(std::move(id), std::move(shell));
}

bool AppCore::status_button_key(UiKey key) { return f().session_commands_.status_button_key(key); }

bool AppCore::run_status_action(SessionId id, std::size_t index) {
  return f().session_commands_.run_status_action(id, index);
}

const AppEventSender& AppCore::sender() const { return f().sender_; }

const base::Clock& AppCore::clock() const { return f().clock_; }

WindowState& AppCore::window_state() { return f().window_state_; }

const WindowState& AppCore::window_state() const { return f().window_state_; }

// Dereferences without a test, so a window handle must be set before the first call. renderer()
// differs: it returns a raw pointer that is null when the app was built without one.
WindowHandle& AppCore::window() { return *f().window_; }

// Refers to the session active at the time of the call. After a switch the old reference still
// names the earlier session, so fetch it again.
Session& AppCore::active_session() { return f().window_state_.active_session_mut(); }

ShortcutBindings& AppCore::shortcut_bindings() { return f().shortcuts_; }

const ShortcutBindings& AppCore::shortcut_bindings() const { return f().shortcuts_; }

const Settings& AppCore::settings() const { return f().settings_; }

const render::UiPalette& AppCore::palette() const { return f().palette_; }

PlatformServices& AppCore::platform() { return *f().platform_; }

const std::shared_ptr<transport::SshServices>& AppCore::ssh_services() const {
  return f().ssh_services_;
}

TransferQueue& AppCore::transfers() { return f().remote_files_.transfers; }

render::Renderer* AppCore::renderer() { return f().renderer_.get(); }

// One of four earliest deadlines, each nullopt when there is none. To combine them, skip the
// missing ones first: an empty optional compares less than any value, so the plain minimum of
// nullopt and 9 ms is nullopt, and the wake-up at 9 ms would be lost.
std::optional<base::Instant> AppCore::earliest_sync_output_deadline() const {
  return f().timers_.earliest_sync_output_deadline();
}

std::optional<base::Instant> AppCore::earliest_title_deadline() const {
  return f().timers_.earliest_title_deadline();
}

std::optional<base::Instant> AppCore::earliest_pane_deadline() const {
  return f().timers_.earliest_pane_deadline();
}

std::optional<base::Instant> AppCore::earliest_tracked_target_deadline() const {
  return f().timers_.earliest_tracked_target_deadline();
}

void AppCore::report_focus_to_session(SessionId id, bool focused) {
  f().timers_.report_focus_to_session(id, focused);
}

void AppCore::report_focus_change(SessionId before) { f().timers_.report_focus_change(before); }

// The event is passed as a mutable reference, so the handler may change it or move parts out; the
// caller should not rely on its contents afterwards.
void AppCore::handle_browser_event(BrowserEvent& event) { f().browser_tabs_.handle_event(event); }

std::optional<std::uint64_t> AppCore::active_browser_pane() const {
  return f().browser_tabs_.active_pane();
}

// Layout and tree both come from window_state_ and must describe the same arrangement. The point
// is tested against the stored dock_layout, so the answer follows a resize only once that layout
// has been updated.
std::optional<PaneHit> AppCore::terminal_pane_at(double x, double y) const {
  return pane_press_at(f().window_state_.dock_layout, f().window_state_.dock_root, x, y);
}

void AppCore::update_ime_area() { f().terminal_ime_.update_area(); }

// x and y are forwarded even when has_position is false; the flag tells whether they mean
// anything, so a release without a position must not be read as one at the given numbers.
bool AppCore::dock_pointer_release(float x, float y, bool has_position) {
  return f().tab_drag_.release(x, y, has_position);
}

bool AppCore::cancel_dock_gesture() { return f().tab_drag_.cancel(); }

bool AppCore::tab_move_key(const KeyEvent& event, std::uint32_t modifiers) {
  return f().tab_drag_.move_key(event, modifiers);
}

void AppCore::draw_drag_ghost() { f().tab_drag_.draw_ghost(); }

// Code that needs a page again later keeps its serial and looks it up here, because a kept
// PageRecord pointer can outlive the page.
PageRecord* AppCore::page_record(std::uint64_t serial) { return f().pages_.find(serial); }

void AppCore::redraw_pages() { f().pages_.redraw(); }

void AppCore::draw_page_layers() { f().pages_.draw(); }

bool AppCore::page_stage_key(const KeyEvent& event) { return f().page_input_.stage_key(event); }

void AppCore::draw_ime_preedit() { f().terminal_ime_.draw(); }

// Names the page by serial, so text that arrives late is not simply put into whichever page is
// current. A field of nullopt means none was named, which differs from 0, a real index.
void AppCore::paste_text_into_page(std::uint64_t page, std::optional<std::size_t> field,
                                   std::string text) {
  f().page_input_.paste_text(page, field, std::move(text));
}

bool AppCore::focus_page_under(double x, double y) { return f().page_input_.focus_under(x, y); }

std::optional<bool> AppCore::page_pointer(const PointerSample::Pointer& pointer) {
  return f().page_input_.pointer(pointer);
}

}  // namespace vexa::app
