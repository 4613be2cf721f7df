/*
 * Feeds keys, typed text, pastes, clicks and hover into the bars' states and draws those states as
 * overlays. Keys and typed text go to the bar of the pane the active_pane hook names, a paste to
 * the bar of its session id, and presses and hover to the drawn bar under the pointer. Drawing
 * keeps each layout in drawn_, and click and hover test against it, so they act on what was last
 * drawn. Page actions leave through the command hook, which serves the active tab.
 */
#include <algorithm>

#include "app/browser/browser_bar.h"
#include "app/input/key_encoding.h"
#include "app/input/printable_text.h"
#include "app/input/text_edit_keys.h"
#include "app/input/ui_key.h"
#include "app/model/app_event.h"
#include "app/model/dock_layout.h"
#include "app/model/window_handle.h"
#include "app/model/window_state.h"
#include "render/hit_rects.h"

namespace vexa::app {

namespace {

std::optional<BrowserCommand> button_command(const BrowserBarState& bar, std::uint8_t button) {
  namespace bc = browser_command;
  // The range check comes first, as the index would otherwise read past the three flags.
  if (button >= 3 || !bar.enabled()[button]) return std::nullopt;
  switch (button) {
    case render::kBrowserBarBack: return bc::Back{};
    case render::kBrowserBarForward: return bc::Forward{};
    default: return bar.loading ? BrowserCommand{bc::Stop{}} : BrowserCommand{bc::Reload{}};
  }
}

// The address rule's single line: line breaks and other controls go.
std::string address_line(std::string_view text) {
  std::string line(text);
  // Spaces go in first because printable_text drops control characters: "a\nb" becomes "a b", not
  // "ab".
  std::ranges::replace_if(line, [](char c) { return c == '\r' || c == '\n' || c == '\t'; }, ' ');
  return printable_text(line);
}

}  // namespace

BrowserBars::BrowserBars(AppContext& context, BrowserBarHooks hooks)
    : context_(context), hooks_(std::move(hooks)) {}

// Looks up without creating, so a pane without bar state gives null. The pointer stays good while
// other bars are added, since a map does not move its entries.
BrowserBarState* BrowserBars::active() {
  const std::optional<std::uint64_t> pane = hooks_.active_pane();
  if (!pane) return nullptr;
  const auto found = states_.find(*pane);
  return found == states_.end() ? nullptr : &found->second;
}

void BrowserBars::redraw() {
  // An active session needs a focused leaf with tabs, so both checks come before it is touched.
  // The redraw is asked for in either case.
  if (!context_.window_state().dock_layout.empty() &&
      !context_.window_state().focused_leaf().sessions.empty()) {
    context_.window_state().active_session_mut().dirty |= dirty::overlays;
  }
  context_.redraw(Redraw::now());
}

void BrowserBars::set_focus(BrowserBarState& bar, BarFocus focus) {
  const bool had = bar.focus.part != BarFocusPart::None;
  bar.focus = focus;
  // Leaving the bar ends editing but keeps the typed text in the field until a report with an
  // address replaces it.
  if (focus.part == BarFocusPart::None) bar.editing = false;
  const bool has = focus.part != BarFocusPart::None;
  // The bar takes the keys from the page while it has focus, and gives them back after.
  if (had != has) hooks_.sync_views();
  redraw();
}

void BrowserBars::navigated(std::uint64_t pane_id, const BrowserPageState* page) {
  if (page == nullptr) return;
  BrowserBarState& bar = states_[pane_id];
  // An empty address is passed as none, so the bar keeps its last known one.
  const std::optional<std::string> address =
      page->address.empty() ? std::nullopt : std::optional<std::string>(page->address);
  browser_bar_set_navigation(bar, address, page->can_go_back, page->can_go_forward, page->loading);
  bar.progress = page->progress;
  // The reporting pane may not be the active one, so its own session is marked here.
  if (Session* session =
          find_session_by_id_mut(context_.window_state().dock_root, SessionId{pane_id})) {
    session->dirty |= dirty::overlays;
  }
}

bool BrowserBars::focus_address() {
  const std::optional<std::uint64_t> pane = hooks_.active_pane();
  if (!pane) return false;
  // Creates the state if needed, so the address can be focused before the page's first report.
  BrowserBarState& bar = states_[*pane];
  if (bar.hidden) return false;
  (void)base::text_field_select_all(bar.field);
  set_focus(bar, {BarFocusPart::Address, 0});
  return true;
}

bool BrowserBars::has_focus() const {
  const std::optional<std::uint64_t> pane = hooks_.active_pane();
  if (!pane) return false;
  const auto found = states_.find(*pane);
  return found != states_.end() && found->second.focus.part != BarFocusPart::None;
}

bool BrowserBars::type(const std::string& text) {
  BrowserBarState* bar = active();
  if (bar == nullptr || bar->focus.part != BarFocusPart::Address) return false;
  if (base::text_field_insert_text(bar->field, printable_text(text))) {
    bar->editing = true;
    redraw();
  }
  // Taken even when nothing was inserted, so text made only of control characters ends here.
  return true;
}

void BrowserBars::paste(SessionId id, const std::string& text) {
  // Goes by the id, not the active pane, since the clipboard may answer after the user has changed
  // tabs.
  const auto found = states_.find(id.value);
  if (found == states_.end() || found->second.focus.part != BarFocusPart::Address) return;
  const std::string line = address_line(text);
  if (line.empty() || !base::text_field_insert_text(found->second.field, line)) return;
  found->second.editing = true;
  redraw();
}

void BrowserBars::navigate(BrowserBarState& bar) {
  const std::optional<std::string> address = normalize_address_text(base::text_field_text(bar.field));
  // A blank field sends nothing and leaves the bar as it is.
  if (!address) return;
  // A new field: the old one wipes its text and history as it goes.
  bar.field = base::TextField();
  base::text_field_set_text(bar.field, *address);
  bar.editing = false;
  // Set ahead of the page's own report, so button 2 already means stop.
  bar.loading = true;
  redraw();
  (void)hooks_.command(browser_command::Navigate{*address});
}

bool BrowserBars::key(const KeyEvent& event) {
  BrowserBarState* found = active();
  if (found == nullptr || found->focus.part == BarFocusPart::None) return false;
  BrowserBarState& bar = *found;
  // Taken without effect, so releases and bare modifiers are not passed on while the bar has the
  // focus.
  if (event.released || is_modifier_key(event)) return true;
  const std::uint32_t mods = hooks_.modifiers();
  const std::optional<UiKey> key = key_navigation_code(event, mods);
  const bool on_button = bar.focus.part == BarFocusPart::Button;
  if (key == ui_key::Cancel) {
    browser_bar_reset_text(bar);
    set_focus(bar, {});
    return true;
  }
  if (key == ui_key::Activate || key == ui_key::Next || key == ui_key::Previous ||
      (on_button && (key == ui_key::Left || key == ui_key::Right || key == ui_key::Home ||
                     key == ui_key::End))) {
    // The first key on a button only shows where the focus is.
    if (on_button && !bar.ring) {
      // A click on the bar clears the ring, so the next key on a focused button restores it and a
      // second key is needed to act.
      bar.ring = true;
      redraw();
      return true;
    }
    // Set for keys in the field too, so Shift+Tab from there lands on a button whose ring already
    // shows.
    bar.ring = true;
    if (key == ui_key::Activate) {
      if (!on_button) {
        navigate(bar);
      } else if (const auto command = button_command(bar, bar.focus.button)) {
        (void)hooks_.command(*command);
      }
      return true;
    }
    if (key == ui_key::Next || key == ui_key::Previous) {
      const BarFocusMove move = browser_bar_move_focus(bar, key == ui_key::Previous);
      // Past either end the move's focus is empty, and set_focus then gives the keys back through
      // sync_views.
      set_focus(bar, move.focus);
      return true;
    }
    const std::array<bool, 3> enabled = bar.enabled();
    BarFocus to = bar.focus;
    if (key == ui_key::End) {
      to = {BarFocusPart::Address, 0};
    } else if (key == ui_key::Home) {
      // Reload is always enabled, so the search always finds a button.
      const auto first = std::ranges::find(enabled, true);
      to = {BarFocusPart::Button, static_cast<std::uint8_t>(first - enabled.begin())};
    } else {
      const int step = key == ui_key::Left ? -1 : 1;
      // Skips disabled buttons: Left from 2 with forward off tests 1, then stops at 0 if back is
      // enabled. With nothing enabled that way the focus stays put, so Right on button 2 does not
      // enter the field.
      for (int b = bar.focus.button + step; b >= 0 && b < 3; b += step) {
        if (enabled[static_cast<std::size_t>(b)]) {
          to.button = static_cast<std::uint8_t>(b);
          break;
        }
      }
    }
    set_focus(bar, to);
    return true;
  }
  // Other keys on a button, and keys the field has no use for, go on to the shortcuts.
  if (on_button) return false;
  const base::TextEditOutcome outcome = edit_text_field(bar.field, event, mods, false);
  using Kind = base::TextEditOutcome::Kind;
  switch (outcome.kind) {
    case Kind::NotHandled: return false;
    // Changed and Cut set editing. Handled and Copy do not, so after those alone a new address may
    // still replace the text.
    case Kind::Changed: bar.editing = true; break;
    case Kind::Handled: break;
    case Kind::Copy:
    case Kind::Cut:
      if (AppClipboard* clipboard = hooks_.clipboard()) clipboard->write_text(outcome.text);
      if (outcome.kind == Kind::Cut) bar.editing = true;
      break;
    case Kind::Paste:
      if (AppClipboard* clipboard = hooks_.clipboard()) {
        // The callback may run after this method has returned, so it holds its own sender and id
        // and no pointer to the bar. The id is read now, which ties the text to this session even
        // if the active tab changes first.
        clipboard->read_text(
            [sender = context_.sender(),
             id = context_.window_state().active_session().id](std::optional<std::string> text) {
              if (text && !text->empty())
                push_app_event(sender, AppEvent::PasteText{id, std::move(*text), true});
            });
      }
      break;
  }
  redraw();
  return true;
}

bool BrowserBars::toggle(SessionId session) {
  const auto found = states_.find(session.value);
  if (found == states_.end()) return false;
  BrowserBarState& bar = found->second;
  bar.hidden = !bar.hidden;
  // Cleared so that no old highlight is drawn when the bar comes back.
  bar.hovered = render::kBrowserBarNoButton;
  set_focus(bar, {});
  // The toggled tab need not be the active one, which is the only one redraw() marks.
  if (Session* s = find_session_by_id_mut(context_.window_state().dock_root, session))
    s->dirty |= dirty::overlays;
  // set_focus calls this hook only when the focus came or went; a toggle calls it in any case.
  hooks_.sync_views();
  return true;
}

bool BrowserBars::click(double x, double y, bool touch) {
  const float fx = static_cast<float>(x);
  const float fy = static_cast<float>(y);
  for (auto& [pane, bar] : states_) {
    const std::optional<render::BrowserBarLayout>* layout = drawn_.find(SessionId{pane});
    // A slot may be missing or hold no layout, as for a hidden bar; both are passed over.
    if (layout == nullptr || !*layout || !render::rect_contains((*layout)->content.rect, fx, fy)) continue;
    // The tab is focused before the button's command goes out, because the command hook acts on
    // the active tab.
    if (const auto at = find_session_path(context_.window_state().dock_root, SessionId{pane})) {
      hooks_.focus_tab(at->first, at->second);
    }
    bar.ring = false;
    const std::uint32_t touch_size =
        touch ? render::touch_target_size(context_.window().scale_factor()) : 0;
    if (const auto button = render::browser_bar_button_at(**layout, fx, fy, touch_size)) {
      // A press on a disabled button sends nothing but is still taken, so it does not focus the
      // field.
      if (const auto command = button_command(bar, button->button)) (void)hooks_.command(*command);
      return true;
    }
    // The press that brings the focus selects the whole address; a press in a field that already
    // has it does not select all again.
    if (bar.focus.part != BarFocusPart::Address) (void)base::text_field_select_all(bar.field);
    set_focus(bar, {BarFocusPart::Address, 0});
    return true;
  }
  return false;
}

bool BrowserBars::hover(double x, double y) {
  bool changed = false;
  // Goes through every bar, since one move can leave one bar and enter another, and both then need
  // drawing again.
  for (auto& [pane, bar] : states_) {
    std::uint8_t hovered = render::kBrowserBarNoButton;
    const std::optional<render::BrowserBarLayout>* layout = drawn_.find(SessionId{pane});
    if (layout != nullptr && *layout) {
      const auto button =
          render::browser_bar_button_at(**layout, static_cast<float>(x), static_cast<float>(y), 0);
      if (button && button->enabled) hovered = button->button;
    }
    if (hovered == bar.hovered) continue;
    bar.hovered = hovered;
    changed = true;
    if (Session* session =
            find_session_by_id_mut(context_.window_state().dock_root, SessionId{pane})) {
      session->dirty |= dirty::overlays;
    }
  }
  return changed;
}

void BrowserBars::draw(Session& session) {
  auto [shown, index] = drawn_.entry(session.id,
                                     collect_visible_sessions(context_.window_state().dock_layout,
                                                              context_.window_state().dock_root),
                                     *context_.renderer());
  const auto found = states_.find(session.id.value);
  if (session.kind != SessionKind::Browser || found == states_.end() || found->second.hidden) {
    // The overlay is taken down only if one was drawn. Resetting the slot also keeps clicks and
    // hover from finding the old bar.
    if (shown) context_.renderer()->set_overlay(index, BrowserBars::kLayer, std::nullopt);
    shown.reset();
    return;
  }
  const BrowserBarState& bar = found->second;
  // Several docks can show a bar at once, each with its own stored focus; only the active pane's
  // is drawn.
  const bool focused = hooks_.active_pane() == session.id.value;
  render::BrowserBarView view;
  view.address = &bar.field;
  view.enabled = bar.enabled();
  view.loading = bar.loading;
  if (bar.loading) view.progress = static_cast<float>(bar.progress);
  view.field_focused = focused && bar.focus.part == BarFocusPart::Address;
  if (focused && bar.focus.part == BarFocusPart::Button && bar.ring) view.focused = bar.focus.button;
  view.hovered = bar.hovered;
  const render::GridLayout& pane = session.pane_layout;
  render::BrowserBarLayout layout =
      render::draw_browser_bar(view, context_.palette(), {pane.x, pane.y, pane.width, pane.height},
                               session.cell_metrics, session.font_size);
  if (shown && *shown == layout) return;
  context_.renderer()->set_overlay(index, BrowserBars::kLayer, layout.content);
  // Moved only after set_overlay has been given the content, and kept for the next comparison and
  // for hit tests.
  shown = std::move(layout);
}

// Can be called without a renderer, and then does nothing.
void BrowserBars::forget(SessionId session) {
  if (context_.renderer() != nullptr) drawn_.drop(session, *context_.renderer());
}

}  // namespace vexa::app
