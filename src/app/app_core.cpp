#include "app/app_core.h"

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

AppCore::AppCore(AppParts parts, std::shared_ptr<transport::SshServices> ssh_services)
    : clock_(std::move(parts.clock)),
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
      timers_(*this, *this),
      pinned_view_(*this, *this),
      dock_chrome_(*this, *this, fonts_, pinned_view_),
      dividers_(*this, *this, dock_chrome_, dock_gesture_),
      tab_drag_(*this, *this, fonts_, dock_gesture_, dock_chrome_, dividers_, pinned_view_),
      scrollbar_(*this),
      drag_scrolls_(*this, prompts_, menu_, pages_),
      terminal_wheel_(*this, pointer_, keys_, *this),
      font_zoom_(*this, shortcuts_, keys_, fonts_, *this),
      key_bar_(*this, *this, find_bar_, press_feedback_),
      terminal_handles_(*this, clipboard_.get()),
      browser_(platform_->browser_platform(), sender_,
               browser_options(BrowserSettings::of(settings_))),
      toasts_(*this, fonts_, shortcuts_, browser_),
      // The bars are built before the browser tabs, which they reach once made.
      browser_bars_(
          *this,
          {
              .active_pane = [this] { return browser_tabs_.active_pane(); },
              .sync_views = [this] { browser_tabs_.sync_views(); },
              .command =
                  [this](const BrowserCommand& command) { return browser_tabs_.command(command); },
              .focus_tab = [this](const DockPath& path,
                                  std::size_t index) { (void)focus_session(path, index); },
              .modifiers = [this] { return keys_.modifiers(); },
              .clipboard = [this] { return clipboard_.get(); },
          }),
      browser_settings_(*this, settings_, browser_, pages_),
      pages_(*this, menu_, keys_, fonts_, *this),
      prompts_(*this, keys_, menu_, pages_, *this),
      link_hover_(*this, keys_, pointer_, scrollbar_, pages_, prompts_),
      launches_(*this, settings_, *this),
      containers_(*this, settings_, pages_, *this),
      tooltips_(*this, {pinned_view_, dock_chrome_, dividers_, tab_drag_, find_bar_, prompts_, menu_,
                        shortcuts_, fonts_, browser_, pages_}),
      session_commands_(*this, ssh_services_, remote_files_.transfers, status_focus_,
                        clipboard_.get(), *this),
      close_prompts_(*this, prompts_, browser_, ssh_services_, *this, containers_),
      focus_list_(*this, *this,
                  {keys_, shortcuts_, *this, clipboard_.get(), key_bar_, menu_, tooltips_,
                   pinned_view_, session_commands_, prompts_, close_prompts_, browser_, pages_,
                   launches_, fonts_, dock_chrome_.layouts()}),
      tab_rename_(*this, {keys_, shortcuts_, clipboard_.get(), fonts_, dock_chrome_.layouts(),
                          tooltips_, session_commands_}),
      read_only_selection_(*this, prompts_, status_cards_, pages_, menu_, clipboard_.get()),
      page_input_(*this, *this, {pages_, menu_, keys_, shortcuts_, clipboard_.get(), hit_test_}),
      touch_(*this, *this,
             {key_bar_, press_feedback_, read_only_selection_, terminal_handles_, drag_scrolls_,
              tab_drag_, dock_chrome_, page_input_, focus_list_, hit_test_}),
      shortcut_edits_(*this, shortcuts_, settings_, pages_),
      terminal_resources_(*this, {status_cards_, status_focus_, find_bar_, browser_bars_, key_bar_,
                                  terminal_handles_, ime_, ssh_services_.get()}),
      hand_off_(*this, clipboard_.get(), prompts_, remote_files_.transfers, *this),
      remote_requests_(*this, remote_files_, pages_, prompts_, hand_off_, *this),
      tab_menus_(*this,
                 {shortcuts_, launches_, close_prompts_, session_commands_, menu_, key_bar_,
                  browser_, browser_bars_, pinned_view_, find_bar_, tab_rename_, tab_drag_},
                 *this),
      browser_tabs_(*this, *this,
                    {browser_, browser_bars_, toasts_, key_bar_, menu_, prompts_, pages_,
                     focus_list_, browser_settings_, *this, shortcuts_, clipboard_.get()}),
      ssh_events_(*this, prompts_, pages_, session_commands_, ssh_services_),
      file_drops_(*this, pages_, prompts_, *this),
      terminal_clipboard_(*this, clipboard_.get(), prompts_),
      terminal_ime_(*this, ime_),
      ui_thread_(std::this_thread::get_id()) {
  browser_.set_shortcuts(build_effective_bindings(shortcuts_));
  pointer_.set_double_click_time(platform_->double_click_time());
  set_page_opener(Applet::Containers,
                  [this](const LaunchRequest&) { return containers_.open_page(); });
  if (browser_.available()) set_page_opener(Applet::BrowserSettings, browser_settings_.opener());
}

AppCore::~AppCore() {
  // Each session's terminal, then its transport, whose end hangs its shell up.
  window_state_.dock_root = new_empty_leaf();
  window_state_.dock_layout.clear();
  // The browser host and its web processes go with the last browser tab.
  browser_.sync({}, {});
  renderer_.reset();
  // The file workers are told to end before the wait, so that it covers them: one closing its
  // session after it would do so while the process exits, inside libcrypto as libcrypto's exit
  // handler frees the library's locks.
  end_remote_files_work(remote_files_);
  // The engine's event stream has a reader thread of its own, which the wait below covers.
  containers_.stop_watching();
  stop_forwards_and_wait(ssh_services_.get(), App::kShutdownWait);
}

bool AppCore::handle_events(std::vector<AppEvent> events) {
  assert_ui_thread();
  bool quit = false;
  for (AppEvent& event : events) {
    std::visit(Overloaded{
                   [&](AppEvent::RequestFrame&) { on_request_frame(); },
                   [&](AppEvent::Quit&) { quit = true; },
                   [&](AppEvent::PasteText& paste) {
                     if (paste.into_focus_list) {
                       const std::string line = search_query_text(paste.text);
                       if (tab_rename_.is_open() && !focus_list_.is_open()) {
                         tab_rename_.paste(line);
                       } else {
                         focus_list_.paste(line);
                       }
                     } else if (paste.into_find_bar && browser_bars_.states().contains(paste.session.value)) {
                       browser_bars_.paste(paste.session, paste.text);
                     } else if (paste.into_find_bar) {
                       find_bar_.paste(paste.session, paste.text);
                     } else {
                       paste_into_session(paste.session, paste.text);
                     }
                   },
                   [&](AppEvent::ClipboardReadText& read) { answer_clipboard_reads(read.session, read.text); },
                   [&](AppEvent::Browser& browser) { handle_browser_event(browser.event); },
                   [&](AppEvent::PageFieldPaste& paste) {
                     paste_text_into_page(paste.page, paste.field, std::move(paste.text));
                   },
                   [&](AppEvent::PageTask& task) { deliver_page_result(std::move(task.event)); },
                   [&](AppEvent::ContainerEngineChanged&) { containers_.engine_changed(); },
                   [&](AppEvent::ActivateSession& activate) { activate_session(activate.session); },
                   [&](AppEvent::Ssh& ssh) { handle_ssh_event(std::move(ssh.event)); },
                   [&](AppEvent::TransferQueueChanged&) { offer_transfer_update(); },
                   [&](AppEvent::FileDialogResult& result) {
                     remote_requests_.take_picker_outcome(std::move(result.outcome));
                   },
                   [&](AppEvent::ClipboardImage& image) { take_clipboard_image(image.session, std::move(image.png)); },
                   [&](AppEvent::DragOutFetch& fetch) { record_drag_out(fetch.drag.lock()); },
                   [&](AppEvent::HandOffTarget& found) {
                     take_hand_off_target(found.hand_off, std::move(found.target));
                   },
               },
               event.value);
  }
  redraw_if_dirty(false);
  return quit;
}

bool AppCore::handle_window_event(WindowEvent event) {
  assert_ui_thread();
  bool redraw = false;
  bool quit = false;
  std::visit(Overloaded{
                 [&](WindowEvent::CloseRequested&) {
                   // A phone's close shows which sessions have ended before anything is asked.
                   if (!window_state_.desktop_mode && refresh_exit_notices(window_state_.dock_root)) {
                     frame_dirty_ |= dirty::content;
                     redraw = true;
                   }
                   quit = request_quit();
                 },
                 [&](WindowEvent::Resized& resized) {
                   window_state_.client_width = resized.width;
                   window_state_.client_height = resized.height;
                   relayout();
                   redraw = true;
                 },
                 [&](WindowEvent::ScaleChanged&) {
                   const PixelSize size = window_->inner_size();
                   window_state_.client_width = size.width;
                   window_state_.client_height = size.height;
                   relayout();
                   redraw = true;
                 },
                 [&](WindowEvent::Visibility& visibility) {
                   window_state_.window_hidden = !visibility.visible;
                   redraw = visibility.visible;
                 },
                 [&](WindowEvent::Focused& focused) {
                   // The window host reports the window's activation as its focus coming back.
                   if (focused.focused && !window_state_.window_active) probe_ssh_links();
                   window_state_.window_active = focused.focused;
                   redraw |= track_pointer(focused);
                   if (!focused.focused) {
                     keys_.keyboard_lost();
                     close_overlay();
                     // No gesture outlives the focus: nothing moves, nothing is held.
                     finish_pointer_gesture(GestureEnd::Cancelled);
                   }
                   if (window_state_.dock_layout.empty()) return;
                   const Session& active = window_state_.active_session();
                   report_focus_to_session(active.id, focused.focused);
                   mark_pane_focus();
                   redraw = true;
                 },
                 [&](WindowEvent::ModifiersChanged& changed) {
                   keys_.set_modifiers(changed.modifiers);
                   redraw |= link_hover_.update();
                 },
                 [&](KeyEvent& key) {
                   keys_.observe(key);
                   dispatch_key(key);
                 },
                 [&](TextInput& input) { redraw |= on_text_input(input); },
                 [&](PointerEvent& pointer) { redraw |= track_pointer(pointer); },
                 [&](WindowEvent::Wheel& wheel) { redraw |= track_pointer(wheel); },
                 [&](WindowEvent::Touch& touch) { redraw |= track_pointer(touch); },
                 [&](WindowEvent::Destroyed& destroyed) { track_pointer(destroyed); },
                 [&](WindowEvent::DragOver& over) { file_drops_.drag_moved(PointPx{over.x, over.y}); },
                 [&](WindowEvent::FileDrop& drop) { redraw |= on_file_drop(drop); },
                 [&](WindowEvent::DragEnded& ended) { cancel_drag_out(ended.drag_number); },
                 [&](WindowEvent::Paint&) { render(); },
                 [](auto&) {},
             },
             event.value);
  redraw_if_dirty(redraw);
  return quit;
}

bool AppCore::track_pointer(WindowEvent event) {
  samples_.clear();
  input_tracker_.dispatch(event, samples_);
  bool redraw = false;
  for (const PointerSample& sample : samples_) redraw |= on_pointer_sample(sample);
  return redraw;
}

bool AppCore::on_activated() {
  assert_ui_thread();
  probe_ssh_links();
  window_->request_redraw();
  return true;
}

void AppCore::probe_ssh_links() {
  // A user coming back asks every SSH link whether it still answers: one that does not ends
  // its sessions with "Connection lost" within the probe's bound, not after the keepalives'.
  if (ssh_services_) ssh_services_->connections()->probe_all_connections();
}

std::optional<base::Instant> AppCore::tick(base::Instant now) {
  assert_ui_thread();
  // Output already fed is drawn before a frame feeds the other tabs, which takes their share:
  // the frame follows at the next tick.
  const bool frame_due = frame_deadline_ && *frame_deadline_ <= now;
  if (output_frame_at_ && (frame_due || *output_frame_at_ <= now)) {
    draw_fed_output(now);
  } else if (frame_due) {
    advance_frame(now);
  }
  if (animation_frame_at_ && *animation_frame_at_ <= now) {
    animation_frame_at_.reset();
    window_->request_redraw();
  }
  update_ime_area();
  timers_.serve(now);
  if (sweep_session_ticks(window_state_.dock_root, now) && !window_state_.window_hidden)
    window_->request_redraw();
  if (pointer_.autoscroll(window_state_, now)) redraw(Redraw::now());
  read_only_selection_.tick(now);
  terminal_handles_.autoscroll(now);
  if (touch_.service_long_press(now)) redraw(Redraw::now());
  if (press_feedback_.service(now)) redraw(Redraw::now());
  if (key_bar_.poll_content_area(now)) redraw(Redraw::now());
  tab_drag_.step_autoscroll(now);
  if (terminal_wheel_.step_coast(now)) redraw(Redraw::now());
  if (scrollbar_.repeat(now)) redraw(Redraw::now());
  if (remote_files_.transfers.refresh_due(now)) offer_transfer_update();
  containers_.tick(now);
  tooltips_.tick(now);
  toasts_.tick(now);
  focus_list_.tick(now);
  if (heap_return_.due(now)) base::return_free_heap();
  return earliest_deadline({frame_deadline_, output_frame_at_, animation_frame_at_, pointer_.autoscroll_deadline(), read_only_selection_.deadline(),
                            terminal_handles_.deadline(),
                            touch_.long_press_deadline(), press_feedback_.deadline(),
                            key_bar_.content_poll_deadline(), tab_drag_.autoscroll_deadline(),
                            terminal_wheel_.deadline(), scrollbar_.deadline(),
                            earliest_sync_output_deadline(), earliest_title_deadline(), earliest_pane_deadline(),
                            timers_.earliest_blink_deadline(), earliest_tracked_target_deadline(),
                            timers_.earliest_opening_deadline(now), remote_files_.transfers.next_refresh_deadline(),
                            containers_.deadline(), tooltips_.deadline(),
                            toasts_.deadline(now), focus_list_.deadline(), heap_return_.deadline()});
}

void AppCore::redraw_if_dirty(bool flag) {
  assert_ui_thread();
  if (flag || redraw_requested_) window_->request_redraw();
}

void AppCore::redraw(Redraw what) {
  assert_ui_thread();
  overlay_redraw_ |= what.layers();
  if (what.content_too()) frame_dirty_ |= dirty::content;
  if (what.whole_panes_too()) frame_dirty_ |= dirty::all;
  if (what.marks()) redraw_requested_ = true;
  if (what.requests_frame()) window_->request_redraw();
}

void AppCore::on_request_frame() {
  const base::Instant now = base::clock_now(clock_);
  if (!last_frame_at_ || now - *last_frame_at_ >= App::kFrameInterval) {
    advance_frame(now);
    return;
  }
  const base::Instant due = *last_frame_at_ + App::kFrameInterval;
  if (!frame_deadline_ || due < *frame_deadline_) frame_deadline_ = due;
  // Waiting out the interval, the end of a burst and a key's echo under another tab's flood
  // would show up to a frame late: the focused tab's output is fed now, and drawn when it pauses.
  if (window_unseen()) return;
  if (pump_terminal_output(App::kVisibleBatchBudget, std::nullopt, true).redraw) {
    output_frame_at_ = std::max(now + App::kOutputPause, *last_drawn_at_ + App::kOutputFrameGap);
  }
}

// Only draws: the other tabs' output keeps to the frames, so that no run of such draws holds
// it back.
void AppCore::draw_fed_output(base::Instant now) {
  output_frame_at_.reset();
  last_drawn_at_ = now;
  if (!window_state_.window_hidden) window_->request_redraw();
}

bool AppCore::window_unseen() const {
  return window_state_.window_hidden || window_state_.client_width == 0 ||
         window_state_.client_height == 0;
}

void AppCore::advance_frame(base::Instant now) {
  const TerminalOutputReport report =
      window_unseen() ? pump_terminal_output(App::kHiddenBatchBudget, std::nullopt)
                      : pump_terminal_output(App::kVisibleBatchBudget, App::kBackgroundShare);
  last_frame_at_ = now;
  last_drawn_at_ = now;
  const bool fed_before = std::exchange(output_frame_at_, std::nullopt).has_value();
  if (report.pending) {
    frame_deadline_ = now + App::kFrameInterval;
  } else {
    frame_deadline_.reset();
  }
  if ((report.redraw || fed_before) && !window_state_.window_hidden) window_->request_redraw();
}

SessionOpenContext AppCore::open_context(const render::PixelRect& pane) const {
  SessionOpenContext context;
  context.scrollback_limit = settings_.scrollback.lines;
  context.opened_at = base::clock_now(clock_);
  context.palette = palette_;
  context.sender = &sender_;
  context.platform = platform_.get();
  context.ssh_services = ssh_services_;
  context.pane = pane;
  context.scale = window_->scale_factor();
  context.terminal_cell = fonts_.terminal_cell;
  context.interface_cell = fonts_.interface_cell;
  context.terminal_font_size = fonts_.terminal_px;
  context.interface_font_size = fonts_.interface_px;
  context.mode_flags = platform_->startup_flags().desktop ? 1u : 0u;
  context.cursor_blink = settings_.cursor_blink;
  context.cursor_shape = static_cast<std::uint8_t>(settings_.cursor_shape);
  context.finger_mouse = key_bar_.new_session_finger_mouse();
  return context;
}

render::PixelRect AppCore::first_pane_rect() const {
  const double scale = window_->scale_factor();
  for (const DockLayoutEntry& entry : window_state_.dock_layout) {
    if (entry.path == window_state_.focused_path) return render::rect_below_top_band(entry.rect, scale);
  }
  return render::rect_below_top_band(content_rect(), scale);
}

void AppCore::open_initial_session(const LaunchRequest& request) {
  assert_ui_thread();
  window_state_.dock_root = new_leaf_dock(open_session(open_context(first_pane_rect()), request));
  window_state_.focused_path = {};
  relayout();
  window_->request_redraw();
}

bool AppCore::open_launch(const LaunchRequest& request) {
  assert_ui_thread();
  const LaunchPlacement placement =
      launch_placement(window_state_.dock_root, window_state_.focused_path, request);
  if (std::holds_alternative<Nowhere>(placement)) return false;
  place_session(placement, request);
  return true;
}

void AppCore::place_session(const LaunchPlacement& placement, const LaunchRequest& request) {
  const SessionId before = window_state_.active_session().id;
  Session session = open_session(open_context(first_pane_rect()), request);
  if (session.kind == SessionKind::Browser) {
    (void)browser_.open(session.id.value, request.address.value_or("about:blank"));
  }
  const SessionId placed = session.id;
  if (const auto* replace = std::get_if<ReplaceAt>(&placement)) {
    DockLeaf* leaf = leaf_at_path(window_state_.dock_root, replace->path);
    if (leaf == nullptr || replace->index >= leaf->sessions.size()) {
      base::fatal("dock session missing");
    }
    forget_session(leaf->sessions[replace->index].id);
    leaf->sessions[replace->index] = std::move(session);
    leaf->active = replace->index;
    window_state_.focused_path = replace->path;
  } else {
    const auto& add = std::get<AddTabAt>(placement);
    DockLeaf* leaf = leaf_at_path(window_state_.dock_root, add.path);
    if (leaf == nullptr) base::fatal("dock path missing");
    leaf->sessions.push_back(std::move(session));
    leaf->active = leaf->sessions.size() - 1;
    window_state_.focused_path = add.path;
  }
  relayout();
  report_focus_change(before);
  update_title();
  redraw(Redraw::layer(render::OverlayLayer::PanePages));
  window_->request_redraw();
  // A session that shows a page applet starts with that applet's page.
  if (std::unique_ptr<Page> page = launches_.open_page(request)) {
    push_session_page(placed, std::move(page));
  }
}

bool AppCore::close_sessions(const std::vector<SessionId>& ids) {
  bool any = false;
  for (const SessionId id : ids) {
    if (const auto found = find_session_path(window_state_.dock_root, id)) {
      any |= close_tab(found->first, found->second);
    }
  }
  return any;
}

bool AppCore::close_tab(const DockPath& path, std::size_t index) {
  assert_ui_thread();
  const DockLeaf* leaf = leaf_at_path(window_state_.dock_root, path);
  if (leaf == nullptr || index >= leaf->sessions.size()) return false;
  const SessionId id = leaf->sessions[index].id;
  const SessionId before = window_state_.active_session().id;
  TabRemoval removal = close_session_at(window_state_.dock_root, path, index);
  if (auto* removed = std::get_if<TabRemoval::Removed>(&removal.value)) {
    forget_session(id);
    trim_after_frame_ = true;
    window_state_.focused_path = removed->focus_path;
    relayout();
    report_focus_change(before);
    update_title();
    window_->request_redraw();
    return true;
  }
  if (auto* last = std::get_if<TabRemoval::ReplaceLast>(&removal.value)) {
    open_launch(last->request);
    return true;
  }
  // The window's last tab: the desktop window quits with it, on the next batch of events.
  if (std::holds_alternative<TabRemoval::LastSession>(removal.value) && window_state_.desktop_mode) {
    push_app_event(sender_, AppEvent::Quit{QuitReason::Close});
    return true;
  }
  return false;
}

void AppCore::forget_session(SessionId id) {
  if (renderer_) renderer_->remove_terminal_view(id);
  drop_session_hand_offs(id);
  alerts_.forget(id);
  terminal_clipboard_.forget(id);
  browser_bars_.forget(id);
}

render::PixelRect AppCore::content_rect() const {
  return docks_area(*platform_, *window_, window_state_);
}

void AppCore::invalidate_all() {
  frame_dirty_ |= dirty::all;
  redraw(Redraw::now());
}

void AppCore::relayout() {
  window_state_.dock_layout = build_dock_layout(window_state_.dock_root, content_rect());
  // Panes that moved, grew or appeared glide to their new rectangles.
  if (renderer_) {
    renderer_->update_pane_transitions(
        collect_dock_id_rects(window_state_.dock_layout, window_state_.dock_root));
  }
  mark_pane_focus();
  resize_terminal_views();
  layout_terminal_panes(true);
  // Pages, the dialog and the menu are laid out in the window's area.
  overlay_redraw_ |= (1u << 0) | (1u << 6) | (1u << 7) | (1u << 8) | (1u << 9);
  dividers_.upload();
  tab_drag_.follow_layout();
}

void AppCore::mark_pane_focus() {
  for (const auto& [path, index] :
       collect_dock_rects(window_state_.dock_layout, window_state_.dock_root)) {
    Session& session = leaf_at_path(window_state_.dock_root, path)->sessions[index];
    const bool focused = window_state_.window_active && path == window_state_.focused_path;
    if (session.pane_focused != focused) session.dirty |= dirty::cursor;
    session.pane_focused = focused;
  }
}

void AppCore::render() {
  assert_ui_thread();
  if (!renderer_ || window_state_.resize_hold) return;
  switch (renderer_->acquire_frame()) {
    case render::FrameStatus::Ready:
      redraw_requested_ = false;
      // Whatever drew this frame shows the output fed since: it needs no draw of its own.
      output_frame_at_.reset();
      break;
    case render::FrameStatus::Skip:
      return;
    case render::FrameStatus::Retry:
      window_->request_redraw();
      return;
    case render::FrameStatus::Lost:
      if (window_state_.recreate_surface(*renderer_, sender_)) window_->request_redraw();
      return;
  }
  sync_browser_views();
  const std::uint32_t frame_flags = std::exchange(frame_dirty_, 0);
  bool more = false;
  for (auto& [path, index] : collect_dock_rects(window_state_.dock_layout, window_state_.dock_root)) {
    const DockLeaf* leaf = leaf_at_path(window_state_.dock_root, path);
    const SessionScopeGuard scope =
        window_state_.scope_session(path, leaf->sessions[index].id, index);
    more |= terminal_resources_.update(frame_flags);
  }
  const std::uint16_t overlays = std::exchange(overlay_redraw_, 0);
  bool pages_drawn = false;
  for (std::size_t index = 0; index < render::kOverlayLayers; ++index) {
    if ((overlays & (1u << index)) == 0) continue;
    const auto layer = static_cast<render::OverlayLayer>(index);
    // Both page layers are one step.
    if (layer == render::OverlayLayer::PanePages || layer == render::OverlayLayer::WindowPage) {
      if (std::exchange(pages_drawn, true)) continue;
    }
    draw_overlays(layer);
  }
  const std::vector<VisibleSession> visible =
      collect_visible_sessions(window_state_.dock_layout, window_state_.dock_root);
  std::vector<SessionId> ids;
  ids.reserve(visible.size());
  for (const VisibleSession& v : visible) ids.push_back(v.session_id);
  renderer_->sync_visible_panes(ids);
  // Before the scene, not after the frame: a fade that is over is then not drawn, and one still
  // drawn stays running, so its end gets a frame of its own however long this one takes.
  renderer_->end_theme_fade_if_done();
  const base::Instant now = base::clock_now(clock_);
  more |= dock_chrome_.draw(now);
  platform_->set_taskbar_badge(taskbar_badge(window_state_, window_state_.window_active));
  draw_key_bar();
  const render::Scene scene = renderer_->build_scene(visible, now);
  renderer_->render(scene, clear_color(palette_));
  redraw_requested_ = false;
  if (window_->uses_frame_pixels()) {
    if (const auto pixels = renderer_->frame_pixels()) window_->present_frame(*pixels);
  }
  window_->mark_frame_presented();
  renderer_->collect_released();
  if (std::exchange(trim_after_frame_, false)) {
    renderer_->trim_caches();
    base::return_free_heap();
  }
  if (overlay_redraw_ != 0) window_->request_redraw();
  // Whatever still moves or fades gets its next frame a frame interval on: asked for at once,
  // the host would draw again within a few milliseconds, as often as it can, and a fade after
  // a screenful of output took the UI thread from the output still coming.
  animation_frame_at_ = more || renderer_->overlays_animating(now)
                            ? std::optional<base::Instant>(now + App::kFrameInterval)
                            : std::nullopt;
}

void AppCore::assert_ui_thread() const {
#ifndef NDEBUG
  if (std::this_thread::get_id() != ui_thread_) base::fatal("App used off the UI thread");
#endif
}

}  // namespace vexa::app
