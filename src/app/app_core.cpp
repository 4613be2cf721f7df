/*
 * Builds the application's features, turns window events and queued application events into calls
 * on them, and paces output and drawing on the UI thread. State changes leave marks
 * (`frame_dirty_`, `overlay_redraw_`, `redraw_requested_`) that `render` later takes and clears,
 * so several changes share one frame. Terminal output runs beside that: a frame request feeds
 * queued output at once or sets a deadline, and `tick` serves the deadlines that are due and
 * answers the next one. Opening and closing sessions change the dock tree first, then lay it out
 * again, and then report focus and title, since the later steps read the new layout.
 */
#include "app/app_core.h"
#include "app/app_core_features.h"

#include <algorithm>
#include <utility>
#include <variant>

#include "app/dock/dock_steps.h"
#include "app/model/dock_layout.h"
#include "app/model/docks_area.h"
#include "app/model/session_exit_notice.h"
#include "app/model/session_sweeps.h"
#include "app/model/taskbar_badge.h"
#include "app/terminal_view/clear_color.h"
#include "app/terminal_view/terminal_timers.h"
#include "base/fatal.h"
#include "base/free_heap.h"
#include "base/overloaded.h"
#include "render/scene_assembly.h"
#include "transport/ssh_services.h"

namespace vexa::app {

using base::Overloaded;

// Members are initialised in the order `Features` declares them, whatever the order written here,
// so a feature may use the value of another (`platform_`, `clipboard_`) only if that one is
// declared earlier. Many features keep references to each other or the raw pointer from
// `clipboard_.get()`, so moving a declaration changes both construction and destruction order.
// `AppCore` derives from three interfaces, which is how the one core object can fill several
// parameters of the same constructor.
AppCore::Features::Features(AppCore& core, AppParts parts,
                            std::shared_ptr<transport::SshServices> ssh_services)
    : core_(core),
      clock_(std::move(parts.clock)),
      sender_(std::move(parts.sender)),
      window_(std::move(parts.window)),
      platform_(std::move(parts.platform)),
      shortcuts_(std::move(parts.shortcuts)),
      renderer_(std::move(parts.renderer)),
      settings_(std::move(parts.settings)),
      palette_(std::move(parts.palette)),
      fonts_(parts.fonts),
      ssh_services_(std::move(ssh_services)),
      clipboard_(platform_->open_clipboard()),
      remote_files_(new_remote_files_state(sender_, clock_, platform_->local_files())),
      timers_(core_, core_),
      pinned_view_(core_, core_),
      dock_chrome_(core_, core_, fonts_, pinned_view_),
      dividers_(core_, core_, dock_chrome_, dock_gesture_),
      tab_drag_(core_, core_, fonts_, dock_gesture_, dock_chrome_, dividers_, pinned_view_),
      scrollbar_(core_),
      drag_scrolls_(core_, prompts_, menu_, pages_),
      terminal_wheel_(core_, pointer_, keys_, core_),
      font_zoom_(core_, shortcuts_, keys_, fonts_, core_),
      key_bar_(core_, core_, find_bar_, press_feedback_),
      terminal_handles_(core_, clipboard_.get()),
      browser_(platform_->browser_platform(), sender_,
               browser_options(BrowserSettings::of(settings_))),
      toasts_(core_, fonts_, shortcuts_, browser_),
      // The bars are built before the browser tabs, which they reach once made.
      browser_bars_(
          core_,
          {
              .active_pane = [this] { return browser_tabs_.active_pane(); },
              .sync_views = [this] { browser_tabs_.sync_views(); },
              .command =
                  [this](const BrowserCommand& command) { return browser_tabs_.command(command); },
              .focus_tab = [this](const DockPath& path,
                                  std::size_t index) { (void)core_.focus_session(path, index); },
              .modifiers = [this] { return keys_.modifiers(); },
              .clipboard = [this] { return clipboard_.get(); },
          }),
      browser_settings_(core_, settings_, browser_, pages_),
      pages_(core_, menu_, keys_, fonts_, core_),
      prompts_(core_, keys_, menu_, pages_, core_),
      link_hover_(core_, keys_, pointer_, scrollbar_, pages_, prompts_),
      launches_(core_, settings_, core_),
      containers_(core_, settings_, pages_, core_),
      tooltips_(core_, {pinned_view_, dock_chrome_, dividers_, tab_drag_, find_bar_, prompts_,
                        menu_, shortcuts_, fonts_, browser_, pages_}),
      session_commands_(core_, ssh_services_, remote_files_.transfers, status_focus_,
                        clipboard_.get(), core_),
      close_prompts_(core_, prompts_, browser_, ssh_services_, core_, containers_),
      focus_list_(core_, core_,
                  {keys_, shortcuts_, core_, clipboard_.get(), key_bar_, menu_, tooltips_,
                   pinned_view_, session_commands_, prompts_, close_prompts_, browser_, pages_,
                   launches_, fonts_, dock_chrome_.layouts()}),
      tab_rename_(core_, {keys_, shortcuts_, clipboard_.get(), fonts_, dock_chrome_.layouts(),
                          tooltips_, session_commands_}),
      read_only_selection_(core_, prompts_, status_cards_, pages_, menu_, clipboard_.get()),
      page_input_(core_, core_, {pages_, menu_, keys_, shortcuts_, clipboard_.get(), hit_test_}),
      touch_(core_, core_,
             {key_bar_, press_feedback_, read_only_selection_, terminal_handles_, drag_scrolls_,
              tab_drag_, dock_chrome_, page_input_, focus_list_, hit_test_}),
      shortcut_edits_(core_, shortcuts_, settings_, pages_),
      terminal_resources_(core_, {status_cards_, status_focus_, find_bar_, browser_bars_, key_bar_,
                                  terminal_handles_, ime_, ssh_services_.get()}),
      hand_off_(core_, clipboard_.get(), prompts_, remote_files_.transfers, core_),
      remote_requests_(core_, remote_files_, pages_, prompts_, hand_off_, core_),
      tab_menus_(core_,
                 {shortcuts_, launches_, close_prompts_, session_commands_, menu_, key_bar_,
                  browser_, browser_bars_, pinned_view_, find_bar_, tab_rename_, tab_drag_},
                 core_),
      browser_tabs_(core_, core_,
                    {browser_, browser_bars_, toasts_, key_bar_, menu_, prompts_, pages_,
                     focus_list_, browser_settings_, core_, shortcuts_, clipboard_.get()}),
      ssh_events_(core_, prompts_, pages_, session_commands_, ssh_services_),
      file_drops_(core_, pages_, prompts_, core_),
      terminal_clipboard_(core_, clipboard_.get(), prompts_),
      terminal_ime_(core_, ime_) {}

// While `Features` is being constructed `features_` does not point to it yet, so the features'
// constructors may store the core reference but must not call anything that goes through `f()`.
// Whatever needs the finished set belongs in this body.
AppCore::AppCore(AppParts parts, std::shared_ptr<transport::SshServices> ssh_services)
    : features_(std::make_unique<Features>(*this, std::move(parts), std::move(ssh_services))),
      ui_thread_(std::this_thread::get_id()) {
  f().browser_.set_shortcuts(build_effective_bindings(f().shortcuts_));
  f().pointer_.set_double_click_time(f().platform_->double_click_time());
  // Page applets are opened through registered openers. The one for containers is always set, the
  // one for browser settings only when a browser is available.
  set_page_opener(Applet::Containers,
                  [this](const LaunchRequest&) { return f().containers_.open_page(); });
  if (f().browser_.available())
    set_page_opener(Applet::BrowserSettings, f().browser_settings_.opener());
}

// The body runs while `features_` is still whole, which lets it end things in a chosen order
// instead of leaving it to the members' reverse declaration order. Sessions go first, then browser
// views, the renderer, the file workers and the engine's event stream, and last the wait for the
// SSH side.
AppCore::~AppCore() {
  // Each session's terminal, then its transport, whose end hangs its shell up.
  f().window_state_.dock_root = new_empty_leaf();
  // The layout's entries name paths in the tree that was just replaced. It is emptied with the
  // tree so that no path is looked up that has no dock any more.
  f().window_state_.dock_layout.clear();
  // The browser host and its web processes go with the last browser tab.
  f().browser_.sync({}, {});
  // The pointer is null from here on; `render`, `relayout` and `forget_session` test it before
  // use.
  f().renderer_.reset();
  // The file workers are told to end before the wait, so that it covers them: one closing its
  // session after it would do so while the process exits, inside libcrypto as libcrypto's exit
  // handler frees the library's locks.
  end_remote_files_work(f().remote_files_);
  // The engine's event stream has a reader thread of its own, which the wait below covers.
  f().containers_.stop_watching();
  stop_forwards_and_wait(f().ssh_services_.get(), App::kShutdownWait);
}

// The batch is taken by value so that handlers can move large payloads (pasted text, pictures,
// page results) out of the events instead of copying them.
bool AppCore::handle_events(std::vector<AppEvent> events) {
  assert_ui_thread();
  bool quit = false;
  for (AppEvent& event : events) {
    // There is no catch-all handler here, so a new kind of `AppEvent` does not compile until it is
    // given one. The window events' visit below differs: it ends in a handler that ignores
    // whatever is not named.
    std::visit(Overloaded{
                   [&](AppEvent::RequestFrame&) { on_request_frame(); },
                   [&](AppEvent::Quit&) { quit = true; },
                   [&](AppEvent::PasteText& paste) {
                     if (paste.into_focus_list) {
                       const std::string line = search_query_text(paste.text);
                       // Both line editors ask for their paste with `into_focus_list`. The open
                       // rename gets the text only while the focus list is closed; with both open
                       // the focus list has it.
                       if (f().tab_rename_.is_open() && !f().focus_list_.is_open()) {
                         f().tab_rename_.paste(line);
                       } else {
                         f().focus_list_.paste(line);
                       }
                     } else if (paste.into_find_bar &&
                                f().browser_bars_.states().contains(paste.session.value)) {
                       // A session that has an entry among the browser bars' states is a browser
                       // tab, and its find bar takes the text. Any other session's paste falls
                       // through to the terminal find bar below.
                       f().browser_bars_.paste(paste.session, paste.text);
                     } else if (paste.into_find_bar) {
                       f().find_bar_.paste(paste.session, paste.text);
                     } else {
                       paste_into_session(paste.session, paste.text);
                     }
                   },
                   [&](AppEvent::ClipboardReadText& read) {
                     answer_clipboard_reads(read.session, read.text);
                   },
                   [&](AppEvent::Browser& browser) { handle_browser_event(browser.event); },
                   [&](AppEvent::PageFieldPaste& paste) {
                     paste_text_into_page(paste.page, paste.field, std::move(paste.text));
                   },
                   [&](AppEvent::PageTask& task) { deliver_page_result(std::move(task.event)); },
                   [&](AppEvent::ContainerEngineChanged&) { f().containers_.engine_changed(); },
                   [&](AppEvent::ActivateSession& activate) { activate_session(activate.session); },
                   [&](AppEvent::Ssh& ssh) { handle_ssh_event(std::move(ssh.event)); },
                   [&](AppEvent::TransferQueueChanged&) { offer_transfer_update(); },
                   [&](AppEvent::FileDialogResult& result) {
                     f().remote_requests_.take_picker_outcome(std::move(result.outcome));
                   },
                   [&](AppEvent::ClipboardImage& image) {
                     take_clipboard_image(image.session, std::move(image.png));
                   },
                   [&](AppEvent::DragOutFetch& fetch) { record_drag_out(fetch.drag.lock()); },
                   [&](AppEvent::HandOffTarget& found) {
                     take_hand_off_target(found.hand_off, std::move(found.target));
                   },
               },
               event.value);
  }
  // One call after the whole batch: ten events that each mark a redraw still ask the window once
  // here.
  redraw_if_dirty(false);
  return quit;
}

// Handlers report a needed redraw through the local flag or leave a mark, and both meet in
// `redraw_if_dirty` at the end. A `return` inside a handler leaves only that handler, so the final
// redraw step still runs.
bool AppCore::handle_window_event(WindowEvent event) {
  assert_ui_thread();
  bool redraw = false;
  bool quit = false;
  std::visit(Overloaded{
                 [&](WindowEvent::CloseRequested&) {
                   // A phone's close shows which sessions have ended before anything is asked.
                   if (!f().window_state_.desktop_mode &&
                       refresh_exit_notices(f().window_state_.dock_root)) {
                     f().frame_dirty_ |= dirty::content;
                     redraw = true;
                   }
                   // Asked after the notices are refreshed, so the question is put over panes
                   // whose ended sessions are already marked.
                   quit = request_quit();
                 },
                 [&](WindowEvent::Resized& resized) {
                   f().window_state_.client_width = resized.width;
                   f().window_state_.client_height = resized.height;
                   // The new client size must be stored before this call, since the layout is
                   // worked out from the window state.
                   relayout();
                   redraw = true;
                 },
                 [&](WindowEvent::ScaleChanged&) {
                   // The size is read back from the window here, because this handler takes none
                   // from the event.
                   const PixelSize size = f().window_->inner_size();
                   f().window_state_.client_width = size.width;
                   f().window_state_.client_height = size.height;
                   relayout();
                   redraw = true;
                 },
                 [&](WindowEvent::Visibility& visibility) {
                   f().window_state_.window_hidden = !visibility.visible;
                   // Only becoming visible asks for a draw. Output fed while the window was hidden
                   // asked for none, so this frame is the one that shows it.
                   redraw = visibility.visible;
                 },
                 [&](WindowEvent::Focused& focused) {
                   // The window host reports the window's activation as its focus coming back.
                   if (focused.focused && !f().window_state_.window_active) probe_ssh_links();
                   // Set after the test above, which needs the old value to tell a return from a
                   // repeated focus event, and before `mark_pane_focus`, which reads the new one.
                   f().window_state_.window_active = focused.focused;
                   redraw |= track_pointer(focused);
                   if (!focused.focused) {
                     f().keys_.keyboard_lost();
                     close_overlay();
                     // No gesture outlives the focus: nothing moves, nothing is held.
                     finish_pointer_gesture(GestureEnd::Cancelled);
                   }
                   // Without a laid out dock there is no active session to look up, as before the
                   // first session is opened. Only the pane part is skipped: a redraw asked for by
                   // the pointer samples still counts.
                   if (f().window_state_.dock_layout.empty()) return;
                   const Session& active = f().window_state_.active_session();
                   report_focus_to_session(active.id, focused.focused);
                   mark_pane_focus();
                   redraw = true;
                 },
                 [&](WindowEvent::ModifiersChanged& changed) {
                   f().keys_.set_modifiers(changed.modifiers);
                   redraw |= f().link_hover_.update();
                 },
                 [&](KeyEvent& key) {
                   f().keys_.observe(key);
                   // Nothing comes back from this call, so whatever a key changes has to mark or
                   // request its own redraw.
                   dispatch_key(key);
                 },
                 [&](TextInput& input) { redraw |= on_text_input(input); },
                 [&](PointerEvent& pointer) { redraw |= track_pointer(pointer); },
                 [&](WindowEvent::Wheel& wheel) { redraw |= track_pointer(wheel); },
                 [&](WindowEvent::Touch& touch) { redraw |= track_pointer(touch); },
                 [&](WindowEvent::Destroyed& destroyed) { track_pointer(destroyed); },
                 [&](WindowEvent::DragOver& over) {
                   f().file_drops_.drag_moved(PointPx{over.x, over.y});
                 },
                 [&](WindowEvent::FileDrop& drop) { redraw |= on_file_drop(drop); },
                 [&](WindowEvent::DragEnded& ended) { cancel_drag_out(ended.drag_number); },
                 [&](WindowEvent::Paint&) { render(); },
                 [](auto&) {},
             },
             event.value);
  redraw_if_dirty(redraw);
  return quit;
}

// One window event can give no sample, one or several, and `|=` makes sure each is handled even
// after one has asked for a redraw. The buffer is a member that is reused between calls, so
// nothing reached from `on_pointer_sample` may call this method again: clearing the buffer would
// pull it from under the loop.
bool AppCore::track_pointer(WindowEvent event) {
  f().samples_.clear();
  f().input_tracker_.dispatch(event, f().samples_);
  bool redraw = false;
  for (const PointerSample& sample : f().samples_) redraw |= on_pointer_sample(sample);
  return redraw;
}

// Unlike the focus event, this asks the links without checking whether the window was active
// before, and it requests its redraw unconditionally, so the answer is always true.
bool AppCore::on_activated() {
  assert_ui_thread();
  probe_ssh_links();
  f().window_->request_redraw();
  return true;
}

void AppCore::probe_ssh_links() {
  // A user coming back asks every SSH link whether it still answers: one that does not ends
  // its sessions with "Connection lost" within the probe's bound, not after the keepalives'.
  if (f().ssh_services_) f().ssh_services_->connections()->probe_all_connections();
}

// Works in two halves: serve what is due, then collect the deadlines. A timer added to the first
// half also needs its deadline in the list at the end, or the caller may sleep past it until
// something else wakes the loop.
std::optional<base::Instant> AppCore::tick(base::Instant now) {
  assert_ui_thread();
  // Output already fed is drawn before a frame feeds the other tabs, which takes their share:
  // the frame follows at the next tick.
  const bool frame_due = f().frame_deadline_ && *f().frame_deadline_ <= now;
  // When both are due only the draw happens, and `frame_deadline_` stays in the past. Say the
  // output draw was due at 108, the frame at 116 and now is 120: this tick draws, still answers
  // 116 at the latest, and so the next tick comes at once and runs the frame.
  if (f().output_frame_at_ && (frame_due || *f().output_frame_at_ <= now)) {
    draw_fed_output(now);
  } else if (frame_due) {
    advance_frame(now);
  }
  if (f().animation_frame_at_ && *f().animation_frame_at_ <= now) {
    // Cleared before the request, so it fires once. `render` sets it again if something is still
    // moving.
    f().animation_frame_at_.reset();
    f().window_->request_redraw();
  }
  update_ime_area();
  f().timers_.serve(now);
  // The sweep stands first in the condition because it has to run for hidden windows too; with the
  // operands swapped, `&&` would skip the sessions' timers while the window is hidden.
  if (sweep_session_ticks(f().window_state_.dock_root, now) && !f().window_state_.window_hidden)
    f().window_->request_redraw();
  // The calls from here on follow one pattern: each does its step if due and answers whether the
  // screen changed, or requests its own redraw.
  if (f().pointer_.autoscroll(f().window_state_, now)) redraw(Redraw::now());
  f().read_only_selection_.tick(now);
  f().terminal_handles_.autoscroll(now);
  if (f().touch_.service_long_press(now)) redraw(Redraw::now());
  if (f().press_feedback_.service(now)) redraw(Redraw::now());
  if (f().key_bar_.poll_content_area(now)) redraw(Redraw::now());
  f().tab_drag_.step_autoscroll(now);
  if (f().terminal_wheel_.step_coast(now)) redraw(Redraw::now());
  if (f().scrollbar_.repeat(now)) redraw(Redraw::now());
  if (f().remote_files_.transfers.refresh_due(now)) offer_transfer_update();
  f().containers_.tick(now);
  f().tooltips_.tick(now);
  f().toasts_.tick(now);
  f().focus_list_.tick(now);
  if (f().heap_return_.due(now)) base::return_free_heap();
  // Unset deadlines are passed along as empty values. Several of the later ones belong to the
  // sessions in the tree and are worked out afresh on each tick, so a closed session needs no
  // cleaning up here.
  return earliest_deadline({f().frame_deadline_,
                            f().output_frame_at_,
                            f().animation_frame_at_,
                            f().pointer_.autoscroll_deadline(),
                            f().read_only_selection_.deadline(),
                            f().terminal_handles_.deadline(),
                            f().touch_.long_press_deadline(),
                            f().press_feedback_.deadline(),
                            f().key_bar_.content_poll_deadline(),
                            f().tab_drag_.autoscroll_deadline(),
                            f().terminal_wheel_.deadline(),
                            f().scrollbar_.deadline(),
                            earliest_sync_output_deadline(),
                            earliest_title_deadline(),
                            earliest_pane_deadline(),
                            f().timers_.earliest_blink_deadline(),
                            earliest_tracked_target_deadline(),
                            f().timers_.earliest_opening_deadline(now),
                            f().remote_files_.transfers.next_refresh_deadline(),
                            f().containers_.deadline(),
                            f().tooltips_.deadline(),
                            f().toasts_.deadline(now),
                            f().focus_list_.deadline(),
                            f().heap_return_.deadline()});
}

void AppCore::redraw_if_dirty(bool flag) {
  assert_ui_thread();
  // The mark is not cleared here. It stays until `render` has acquired a frame, so a request that
  // led to no frame is repeated by the next batch or window event.
  if (flag || f().redraw_requested_) f().window_->request_redraw();
}

// The parts of a request add up with those already waiting and none is taken back before `render`
// takes them. `marks` only leaves a note for the next `redraw_if_dirty`, while `requests_frame`
// asks the window right away; a caller outside event handling needs the second.
void AppCore::redraw(Redraw what) {
  assert_ui_thread();
  f().overlay_redraw_ |= what.layers();
  if (what.content_too()) f().frame_dirty_ |= dirty::content;
  if (what.whole_panes_too()) f().frame_dirty_ |= dirty::all;
  if (what.marks()) f().redraw_requested_ = true;
  if (what.requests_frame()) f().window_->request_redraw();
}

// Runs a full frame step at once if the last one is at least a frame interval old, or if there was
// none. With an interval of 16 ms, for example, a last frame at 100 and a request at 105, the step
// is put off to 116, and only the focused session's output is fed now.
void AppCore::on_request_frame() {
  const base::Instant now = base::clock_now(f().clock_);
  if (!f().last_frame_at_ || now - *f().last_frame_at_ >= App::kFrameInterval) {
    advance_frame(now);
    return;
  }
  const base::Instant due = *f().last_frame_at_ + App::kFrameInterval;
  // An earlier deadline wins, so a stream of requests cannot push the frame back.
  if (!f().frame_deadline_ || due < *f().frame_deadline_) f().frame_deadline_ = due;
  // Waiting out the interval, the end of a burst and a key's echo under another tab's flood
  // would show up to a frame late: the focused tab's output is fed now, and drawn when it pauses.
  if (window_unseen()) return;
  // The answer's `pending` is not needed here: the frame deadline set above already brings the
  // rest of the output.
  if (pump_terminal_output(App::kVisibleBatchBudget, std::nullopt, true).redraw) {
    // The draw waits for a pause in the output, but also keeps a gap from the last draw. With a
    // pause of 2 ms and a gap of 8 ms, output at 105 after a draw at 100 gives max(107, 108) =
    // 108. More output moves the time on, yet `tick` draws at the frame deadline at the latest.
    // `last_drawn_at_` has a value here because `advance_frame` sets it together with
    // `last_frame_at_`, whose absence returned above.
    f().output_frame_at_ =
        std::max(now + App::kOutputPause, *f().last_drawn_at_ + App::kOutputFrameGap);
  }
}

// Only draws: the other tabs' output keeps to the frames, so that no run of such draws holds
// it back.
void AppCore::draw_fed_output(base::Instant now) {
  f().output_frame_at_.reset();
  // `last_frame_at_` is left alone on purpose of pacing: these draws count for the gap between
  // draws, not for the interval between frame steps.
  f().last_drawn_at_ = now;
  if (!f().window_state_.window_hidden) f().window_->request_redraw();
}

bool AppCore::window_unseen() const {
  return f().window_state_.window_hidden || f().window_state_.client_width == 0 ||
         f().window_state_.client_height == 0;
}

void AppCore::advance_frame(base::Instant now) {
  // An unseen window feeds all sessions under its own budget with no time bound on the unfocused
  // ones. A visible one bounds their share, which leaves time for the focused session.
  const TerminalOutputReport report =
      window_unseen() ? pump_terminal_output(App::kHiddenBatchBudget, std::nullopt)
                      : pump_terminal_output(App::kVisibleBatchBudget, App::kBackgroundShare);
  f().last_frame_at_ = now;
  f().last_drawn_at_ = now;
  // Output may have been fed by `on_request_frame` and not drawn yet. This step takes over that
  // draw, so it has to request a redraw even if its own pump changed nothing.
  const bool fed_before = std::exchange(f().output_frame_at_, std::nullopt).has_value();
  // Queued output keeps the frames coming by itself. With nothing queued the deadline is dropped,
  // and the loop may sleep until the next frame request.
  if (report.pending) {
    f().frame_deadline_ = now + App::kFrameInterval;
  } else {
    f().frame_deadline_.reset();
  }
  if ((report.redraw || fed_before) && !f().window_state_.window_hidden)
    f().window_->request_redraw();
}

// Gathers what a new session needs, as of now. The sender and the platform go as raw pointers to
// objects that `Features` owns, so a session must not outlive it; the SSH hub is shared instead.
SessionOpenContext AppCore::open_context(const render::PixelRect& pane) const {
  SessionOpenContext context;
  context.scrollback_limit = f().settings_.scrollback.lines;
  context.opened_at = base::clock_now(f().clock_);
  context.palette = f().palette_;
  context.sender = &f().sender_;
  context.platform = f().platform_.get();
  context.ssh_services = f().ssh_services_;
  context.pane = pane;
  context.scale = f().window_->scale_factor();
  context.terminal_cell = f().fonts_.terminal_cell;
  context.interface_cell = f().fonts_.interface_cell;
  context.terminal_font_size = f().fonts_.terminal_px;
  context.interface_font_size = f().fonts_.interface_px;
  // Bit 0 stands for the desktop start-up flag; the other bits are left at zero.
  context.mode_flags = f().platform_->startup_flags().desktop ? 1u : 0u;
  context.cursor_blink = f().settings_.cursor_blink;
  context.cursor_shape = static_cast<std::uint8_t>(f().settings_.cursor_shape);
  context.finger_mouse = f().key_bar_.new_session_finger_mouse();
  return context;
}

// Gives a starting size for a session that has no place in the layout yet: the focused dock's
// rectangle below its tab band, or the whole content area when no entry matches. It is an estimate
// if the session lands in another dock, and the `relayout` that follows puts it right.
render::PixelRect AppCore::first_pane_rect() const {
  const double scale = f().window_->scale_factor();
  for (const DockLayoutEntry& entry : f().window_state_.dock_layout) {
    if (entry.path == f().window_state_.focused_path)
      return render::rect_below_top_band(entry.rect, scale);
  }
  return render::rect_below_top_band(content_rect(), scale);
}

void AppCore::open_initial_session(const LaunchRequest& request) {
  assert_ui_thread();
  f().window_state_.dock_root =
      new_leaf_dock(open_session(open_context(first_pane_rect()), request));
  // The empty path names the root, which is the new leaf itself.
  f().window_state_.focused_path = {};
  relayout();
  f().window_->request_redraw();
}

bool AppCore::open_launch(const LaunchRequest& request) {
  assert_ui_thread();
  const LaunchPlacement placement =
      launch_placement(f().window_state_.dock_root, f().window_state_.focused_path, request);
  // Tested before anything is opened, so a request without a place starts no program and leaves
  // the tree as it was.
  if (std::holds_alternative<Nowhere>(placement)) return false;
  place_session(placement, request);
  return true;
}

// Expects a tree that already has an active session, and a placement that fits the tree as it is
// now. The tree is changed first; layout, focus reports, title and the page follow in that order.
void AppCore::place_session(const LaunchPlacement& placement, const LaunchRequest& request) {
  const SessionId before = f().window_state_.active_session().id;
  Session session = open_session(open_context(first_pane_rect()), request);
  // The browser pane is opened under the session's own id, which ties the two together. A request
  // without an address shows a blank page.
  if (session.kind == SessionKind::Browser) {
    (void)f().browser_.open(session.id.value, request.address.value_or("about:blank"));
  }
  // The id is kept because `session` is moved into the tree below, while the page at the end still
  // has to find it.
  const SessionId placed = session.id;
  if (const auto* replace = std::get_if<ReplaceAt>(&placement)) {
    DockLeaf* leaf = leaf_at_path(f().window_state_.dock_root, replace->path);
    if (leaf == nullptr || replace->index >= leaf->sessions.size()) {
      // The placement was worked out from this same tree, so a place that does not exist is a
      // programming error and not a case to recover from.
      base::fatal("dock session missing");
    }
    // Has to come before the assignment, which destroys the old session and with it the id that
    // the other features filed their state under.
    forget_session(leaf->sessions[replace->index].id);
    leaf->sessions[replace->index] = std::move(session);
    leaf->active = replace->index;
    f().window_state_.focused_path = replace->path;
  } else {
    // `std::get` throws if the placement is `Nowhere`, so callers must sort that case out first,
    // as `open_launch` does.
    const auto& add = std::get<AddTabAt>(placement);
    DockLeaf* leaf = leaf_at_path(f().window_state_.dock_root, add.path);
    if (leaf == nullptr) base::fatal("dock path missing");
    leaf->sessions.push_back(std::move(session));
    // A new tab goes to the end and becomes the active one: in a dock of three tabs it gets index
    // 3, which is the new size 4 minus 1.
    leaf->active = leaf->sessions.size() - 1;
    f().window_state_.focused_path = add.path;
  }
  relayout();
  report_focus_change(before);
  update_title();
  redraw(Redraw::layer(render::OverlayLayer::PanePages));
  f().window_->request_redraw();
  // A session that shows a page applet starts with that applet's page.
  if (std::unique_ptr<Page> page = f().launches_.open_page(request)) {
    push_session_page(placed, std::move(page));
  }
}

bool AppCore::close_sessions(const std::vector<SessionId>& ids) {
  bool any = false;
  // Ids are looked up again for every close, because each removal can shift the tabs after it and
  // change the docks' paths. With tabs A, B and C, closing A moves C from index 2 to 1. An id that
  // is already gone is passed over.
  for (const SessionId id : ids) {
    if (const auto found = find_session_path(f().window_state_.dock_root, id)) {
      any |= close_tab(found->first, found->second);
    }
  }
  return any;
}

bool AppCore::close_tab(const DockPath& path, std::size_t index) {
  assert_ui_thread();
  const DockLeaf* leaf = leaf_at_path(f().window_state_.dock_root, path);
  if (leaf == nullptr || index >= leaf->sessions.size()) return false;
  // Both ids are copied before the removal, since `leaf` points into the tree that
  // `close_session_at` changes and must not be used after it.
  const SessionId id = leaf->sessions[index].id;
  const SessionId before = f().window_state_.active_session().id;
  TabRemoval removal = close_session_at(f().window_state_.dock_root, path, index);
  if (auto* removed = std::get_if<TabRemoval::Removed>(&removal.value)) {
    forget_session(id);
    // The trimming waits until a frame without the closed tab has been drawn; `render` does it
    // then, once.
    f().trim_after_frame_ = true;
    f().window_state_.focused_path = removed->focus_path;
    relayout();
    report_focus_change(before);
    update_title();
    f().window_->request_redraw();
    return true;
  }
  // In this case the answer is a request to open, not a removal. It goes through the ordinary
  // launch, where `place_session` forgets the old session if the placement replaces it.
  if (auto* last = std::get_if<TabRemoval::ReplaceLast>(&removal.value)) {
    open_launch(last->request);
    return true;
  }
  // The window's last tab: the desktop window quits with it, on the next batch of events.
  if (std::holds_alternative<TabRemoval::LastSession>(removal.value) &&
      f().window_state_.desktop_mode) {
    // The result only says whether something closed, so quitting travels as an event, which makes
    // `handle_events` answer true.
    push_app_event(f().sender_, AppEvent::Quit{QuitReason::Close});
    return true;
  }
  return false;
}

// Features keep state by session id and do not notice when a session leaves the tree, so each road
// that drops one for good has to call this. A feature that starts keeping such state needs its
// line here.
void AppCore::forget_session(SessionId id) {
  if (f().renderer_) f().renderer_->remove_terminal_view(id);
  drop_session_hand_offs(id);
  f().alerts_.forget(id);
  f().terminal_clipboard_.forget(id);
  f().browser_bars_.forget(id);
}

render::PixelRect AppCore::content_rect() const {
  return docks_area(*f().platform_, *f().window_, f().window_state_);
}

void AppCore::invalidate_all() {
  f().frame_dirty_ |= dirty::all;
  redraw(Redraw::now());
}

void AppCore::relayout() {
  // Comes first because everything below reads the new layout. Call this after any change of the
  // tree, the focused path or the window's size; until then the old layout may name docks that are
  // gone.
  f().window_state_.dock_layout = build_dock_layout(f().window_state_.dock_root, content_rect());
  // Panes that moved, grew or appeared glide to their new rectangles.
  if (f().renderer_) {
    f().renderer_->update_pane_transitions(
        collect_dock_id_rects(f().window_state_.dock_layout, f().window_state_.dock_root));
  }
  mark_pane_focus();
  resize_terminal_views();
  layout_terminal_panes(true);
  // Pages, the dialog and the menu are laid out in the window's area.
  f().overlay_redraw_ |= (1u << 0) | (1u << 6) | (1u << 7) | (1u << 8) | (1u << 9);
  f().dividers_.upload();
  f().tab_drag_.follow_layout();
}

// Compares before marking, so only sessions that gained or lost focus redraw their cursor. The
// leaf is used without a null test, which holds only while the layout matches the tree.
void AppCore::mark_pane_focus() {
  for (const auto& [path, index] :
       collect_dock_rects(f().window_state_.dock_layout, f().window_state_.dock_root)) {
    Session& session = leaf_at_path(f().window_state_.dock_root, path)->sessions[index];
    const bool focused = f().window_state_.window_active && path == f().window_state_.focused_path;
    if (session.pane_focused != focused) session.dirty |= dirty::cursor;
    session.pane_focused = focused;
  }
}

void AppCore::render() {
  assert_ui_thread();
  if (!f().renderer_ || f().window_state_.resize_hold) return;
  // Only `Ready` goes on to draw. The other outcomes return before any dirty mark is taken, so the
  // next frame that can be drawn still has all of them.
  switch (f().renderer_->acquire_frame()) {
    case render::FrameStatus::Ready:
      f().redraw_requested_ = false;
      // Whatever drew this frame shows the output fed since: it needs no draw of its own.
      f().output_frame_at_.reset();
      break;
    case render::FrameStatus::Skip:
      return;
    case render::FrameStatus::Retry:
      f().window_->request_redraw();
      return;
    case render::FrameStatus::Lost:
      // A new frame is requested only if the surface could be made again.
      if (f().window_state_.recreate_surface(*f().renderer_, f().sender_))
        f().window_->request_redraw();
      return;
  }
  sync_browser_views();
  // The marks are taken and cleared before the work, so one set while the panes are updated is
  // kept for the next frame and not wiped at the end of this one.
  const std::uint32_t frame_flags = std::exchange(f().frame_dirty_, 0);
  bool more = false;
  for (auto& [path, index] :
       collect_dock_rects(f().window_state_.dock_layout, f().window_state_.dock_root)) {
    const DockLeaf* leaf = leaf_at_path(f().window_state_.dock_root, path);
    // `terminal_resources_.update` gets no session as an argument: the guard makes this pane's
    // session the scoped one for the length of the loop step.
    const SessionScopeGuard scope =
        f().window_state_.scope_session(path, leaf->sessions[index].id, index);
    more |= f().terminal_resources_.update(frame_flags);
  }
  const std::uint16_t overlays = std::exchange(f().overlay_redraw_, 0);
  bool pages_drawn = false;
  for (std::size_t index = 0; index < render::kOverlayLayers; ++index) {
    // A layer's bit number is its enum value, so a mask of 65 (bits 0 and 6) draws layers 0 and 6
    // and skips the rest.
    if ((overlays & (1u << index)) == 0) continue;
    const auto layer = static_cast<render::OverlayLayer>(index);
    // Both page layers are one step.
    if (layer == render::OverlayLayer::PanePages || layer == render::OverlayLayer::WindowPage) {
      // The first of the two page layers met draws both, and the second is skipped; drawing them
      // again would only repeat the work.
      if (std::exchange(pages_drawn, true)) continue;
    }
    draw_overlays(layer);
  }
  const std::vector<VisibleSession> visible =
      collect_visible_sessions(f().window_state_.dock_layout, f().window_state_.dock_root);
  std::vector<SessionId> ids;
  ids.reserve(visible.size());
  for (const VisibleSession& v : visible) ids.push_back(v.session_id);
  f().renderer_->sync_visible_panes(ids);
  // Before the scene, not after the frame: a fade that is over is then not drawn, and one still
  // drawn stays running, so its end gets a frame of its own however long this one takes.
  f().renderer_->end_theme_fade_if_done();
  // One time is read for the whole drawing part, so the dock chrome, the scene and the animation
  // deadline agree on how far each movement has come.
  const base::Instant now = base::clock_now(f().clock_);
  more |= f().dock_chrome_.draw(now);
  f().platform_->set_taskbar_badge(
      taskbar_badge(f().window_state_, f().window_state_.window_active));
  draw_key_bar();
  const render::Scene scene = f().renderer_->build_scene(visible, now);
  f().renderer_->render(scene, clear_color(f().palette_));
  // Cleared a second time, since the drawing steps above may have set it and their result is in
  // this frame.
  f().redraw_requested_ = false;
  if (f().window_->uses_frame_pixels()) {
    if (const auto pixels = f().renderer_->frame_pixels()) f().window_->present_frame(*pixels);
  }
  f().window_->mark_frame_presented();
  f().renderer_->collect_released();
  // Done after presenting, so the cost does not delay the picture, and the flag is reset in the
  // same step.
  if (std::exchange(f().trim_after_frame_, false)) {
    f().renderer_->trim_caches();
    base::return_free_heap();
  }
  // A drawing step can mark an overlay layer after the mask was taken. Such a mark gets a frame of
  // its own.
  if (f().overlay_redraw_ != 0) f().window_->request_redraw();
  // Whatever still moves or fades gets its next frame a frame interval on: asked for at once,
  // the host would draw again within a few milliseconds, as often as it can, and a fade after
  // a screenful of output took the UI thread from the output still coming.
  f().animation_frame_at_ = more || f().renderer_->overlays_animating(now)
                                ? std::optional<base::Instant>(now + App::kFrameInterval)
                                : std::nullopt;
}

// The comparison is compiled only without `NDEBUG`. Entry points call it first, so in such builds
// a call from another thread stops before it touches any state.
void AppCore::assert_ui_thread() const {
#ifndef NDEBUG
  if (std::this_thread::get_id() != ui_thread_) base::fatal("App used off the UI thread");
#endif
}

}  // namespace vexa::app
