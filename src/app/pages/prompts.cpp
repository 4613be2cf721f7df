// Prompts: the modal message dialog that asks a question, its keys (focus, key letters, Enter,
// Escape, body scrolling), its pointer and its layer. Dialogs queue: one asked while another is
// open waits, and is dropped unshown if what it asks about has gone by its turn.
#include <algorithm>
#include <cmath>
#include <variant>

#include "app/input/access_keys.h"
#include "app/input/key_routing.h"
#include "app/model/app_command.h"
#include "app/model/dock_tree.h"
#include "app/model/window_handle.h"
#include "app/model/window_state.h"
#include "app/pages/page_stacks.h"
#include "app/pages/popup_menu.h"
#include "app/pages/prompt_dialog.h"
#include "render/hit_rects.h"
#include "base/overloaded.h"

namespace vexa::app {

namespace {

constexpr base::Duration kDialogSlide = base::Duration::from_millis(160);
constexpr render::OverlayLayer kDialogLayer = render::OverlayLayer::Dialog;

// Where Next or Previous takes the focus from the item it moved to first: on past the items only
// the pointer reaches, none when every item is one.
std::optional<std::size_t> focus_stop(const PromptDialog& dialog, UiKey key,
                                      std::span<const AccessKey> keys, std::size_t index) {
  // Bounded by the item count, so a dialog whose items are all pointer-only ends the search
  // instead of looping. The std::get below expects step_choice_index to answer with a Move and
  // throws otherwise, so pass only Next or Previous here.
  for (std::size_t tried = 0; tried < dialog.items.size(); ++tried) {
    if (dialog.items[index].reach != ItemReach::Pointer) return index;
    index = std::get<choice::Move>(step_choice_index(key, keys, index)).index;
  }
  return std::nullopt;
}

}  // namespace

bool PromptQueue::asks_session(render::SessionId session) const {
  // An empty owner_session equals no session, so dialogs without an owner are passed over.
  const auto owns = [&](const PromptDialog& d) { return d.owner_session == session; };
  return (shown_ && owns(*shown_)) || std::any_of(waiting_.begin(), waiting_.end(), owns);
}

void PromptQueue::add(PromptDialog dialog) {
  if (shown_) {
    waiting_.push_back(std::move(dialog));
  } else {
    present(std::move(dialog));
  }
}

// The show time is stamped here and not when the dialog is queued, so one that waited a minute
// still guards its own first moment. A dialog already shown is overwritten and its dismiss action
// is not run.
void PromptQueue::present(PromptDialog dialog) {
  dialog.shown_at = base::clock_now(context_.clock());
  shown_ = std::move(dialog);
}

// A dialog with no owner is alive, and one with both owners needs both. The page only has to exist
// still; whether it is the current one is checked when the answer is pressed.
bool PromptQueue::alive(const PromptDialog& dialog) const {
  if (dialog.owner_session &&
      !find_session_path(context_.window_state().dock_root, *dialog.owner_session)) {
    return false;
  }
  return !dialog.owner_page || pages_.find(*dialog.owner_page) != nullptr;
}

bool PromptQueue::open(std::string title, std::string message, std::string button,
                       PromptAction action, bool cautious) {
  PromptDialog dialog =
      prompt_dialog(std::move(title), std::move(message), std::move(button), std::move(action));
  if (cautious) make_cautious(dialog);
  // prompt_dialog gives the first item an action, so the dereference holds. The reference points
  // into dialog.items and must not be used after the dialog is moved into the queue.
  const PromptAction& confirm = *dialog.items.front().action;
  if (std::holds_alternative<PromptAction::RunPageAction>(confirm.value)) {
    const PageRecord* asking = pages_.current_page();
    // With no page to own it, the question is not asked at all.
    if (asking == nullptr) return false;
    dialog.owner_page = asking->serial;
  }
  if (const auto* close = std::get_if<PromptAction::CloseSession>(&confirm.value)) {
    dialog.owner_session = close->session;
  }
  if (const auto* trust = std::get_if<PromptAction::TrustHostKey>(&confirm.value)) {
    dialog.owner_session = trust->session;
  }
  return queue(std::move(dialog));
}

bool PromptQueue::queue(PromptDialog dialog) {
  if (keys_.keyboard_in_use()) dialog.input_mode = 3;
  // Read before add(), which fills shown_. A dialog that only joins the queue leaves the menu and
  // the drawn layer as they are.
  const bool shown_now = shown_ == std::nullopt;
  add(std::move(dialog));
  if (shown_now) {
    menu_.close();
    context_.redraw(Redraw::layer(kDialogLayer));
  }
  return true;
}

// The dialog being replaced goes without its dismiss action, and those waiting keep their places
// behind the new one.
void PromptQueue::show_now(PromptDialog dialog) {
  menu_.close();
  if (keys_.keyboard_in_use()) dialog.input_mode = 3;
  present(std::move(dialog));
  context_.redraw(Redraw::layer(kDialogLayer));
}

bool PromptQueue::dismiss() {
  // Taken out of shown_ first, so that the next dialog can move in and the queue is settled before
  // the dismiss action is sent at the end.
  std::optional<PromptDialog> dialog = std::exchange(shown_, std::nullopt);
  while (!waiting_.empty()) {
    PromptDialog next = std::move(waiting_.front());
    waiting_.pop_front();
    // Checked when its turn comes, since the owner may have gone during the wait. A dialog that
    // fails is discarded without its dismiss action, and the loop tries the one behind it.
    if (alive(next)) {
      present(std::move(next));
      break;
    }
  }
  if (!dialog) return false;
  context_.redraw(Redraw::layer(kDialogLayer));
  if (dialog->dismiss) commands_.send(AppCommand::Answer{std::move(*dialog->dismiss)});
  return true;
}

void PromptQueue::withdraw(const std::function<bool(const PromptDialog&)>& which) {
  // The waiting ones go first, so that the dismiss() below cannot bring up a dialog that should be
  // withdrawn too.
  std::erase_if(waiting_, which);
  if (!shown_ || !which(*shown_)) return;
  // Without this, dismiss() would send the dismiss action as though the user had closed the
  // dialog.
  shown_->dismiss.reset();
  dismiss();
}

bool PromptQueue::press(std::size_t index) {
  PromptDialog* dialog = shown();
  if (dialog == nullptr || index >= dialog->items.size()) return false;
  // Action and owner are taken out before dismiss(), which empties or refills what the pointer
  // refers to.
  std::optional<PromptAction> action = std::move(dialog->items[index].action);
  const std::optional<std::uint64_t> owner = dialog->owner_page;
  // Pressing is an answer, so the dismiss action must not follow it: otherwise Allow in an
  // allow-or-deny question would send Deny as well.
  dialog->dismiss.reset();
  dismiss();
  if (!action) return true;
  // A page's own question runs only on that page, and only while it is the current one.
  if (std::holds_alternative<PromptAction::RunPageAction>(action->value)) {
    const PageRecord* current = pages_.current_page();
    // An empty owner differs from every serial, so an action without an owning page is refused
    // here too.
    if (current == nullptr || current->serial != owner) return false;
  }
  return commands_.send(AppCommand::Answer{std::move(*action)});
}

void PromptQueue::focus(std::size_t index) {
  PromptDialog* dialog = shown();
  if (dialog == nullptr) return;
  dialog->focused = index;
  dialog->hovered.reset();
  if (index < dialog->tab_count) dialog->armed = index;
  context_.redraw(Redraw::layer(kDialogLayer));
}

bool PromptQueue::key(UiKey key) {
  PromptDialog* dialog = shown();
  if (dialog == nullptr) return false;
  // Reported as handled although nothing is done with it.
  if (!dialog_takes_keys(*dialog, base::clock_now(context_.clock()))) return true;
  if (dialog->input_mode != 3) {
    dialog->input_mode = 3;
    dialog->hovered.reset();
    context_.redraw(Redraw::layer(kDialogLayer));
    // A first move of the focus only shows where it is; Return and Space press the focused
    // button at once, as the dialog opened with it focused.
    const bool reveal_only = dialog->focused && (key == ui_key::Next || key == ui_key::Previous ||
                                                 key == ui_key::Left || key == ui_key::Right);
    if (reveal_only) return true;
  }
  // From here on the horizontal arrows are plain focus moves, so the code below tests only Next
  // and Previous.
  if (key == ui_key::Left) key = ui_key::Previous;
  if (key == ui_key::Right) key = ui_key::Next;
  // Scrolling needs the layout that the first draw stores. Each case only proposes an offset,
  // which is clamped afterwards: PageDown in a 500-pixel viewport asks for 400 pixels more and may
  // get fewer.
  if (dialog->layout) {
    const render::ListView& body = dialog->layout->body;
    float next = dialog->body_scroll.offset;
    bool scrolls = true;
    switch (key) {
      case ui_key::Up: next -= dialog->layout->row_height; break;
      case ui_key::Down: next += dialog->layout->row_height; break;
      case ui_key::PageUp: next -= 0.8f * static_cast<float>(body.viewport.height); break;
      case ui_key::PageDown: next += 0.8f * static_cast<float>(body.viewport.height); break;
      case ui_key::Home: next = 0.0f; break;
      case ui_key::End: next = body.max_scroll; break;
      default: scrolls = false; break;
    }
    if (scrolls) {
      next = body.clamp_scroll(next);
      const float old = dialog->body_scroll.offset;
      // Already at that end: the key is still used up, but nothing is animated or drawn.
      if (next == old) return true;
      dialog->body_scroll.offset = next;
      // Cleared before scroll(), which combines the offset with the overscroll into the position
      // it sends.
      dialog->body_scroll.overscroll = 0.0f;
      scroll(false, kDialogSlide);
      if (crosses_hint(old, next, body.max_scroll)) redraw_hints();
      return true;
    }
  }
  // Only keys that can choose, move or close go on to the buttons; other navigation keys are
  // swallowed here.
  const bool button_key = !is_navigation(key) || key == ui_key::Activate ||
                          key == ui_key::Cancel || key == ui_key::Next ||
                          key == ui_key::Previous;
  if (!button_key) return true;
  const std::vector<AccessKey> keys = dialog_choice_access_keys(*dialog);
  return std::visit(base::Overloaded{
                        [&](choice::Choose chosen) { return press(chosen.index); },
                        [&](choice::Move moved) {
                          const std::optional<std::size_t> stop = focus_stop(*dialog, key, keys, moved.index);
                          if (!stop) return true;
                          // Reaching a tab presses it at once, while a button only takes the
                          // focus. With a tab_count of 2, stop 1 is pressed and stop 2 is focused.
                          // A press closes this dialog, so its pointer is not to be used
                          // afterwards.
                          if (*stop < dialog->tab_count) return press(*stop);
                          focus(*stop);
                          return true;
                        },
                        [&](choice::Cancel) { return dismiss(); },
                        // Enter with no choice focused dismisses, as Escape does.
                        [&](choice::None) { return key == ui_key::Activate ? dismiss() : true; },
                    },
                    step_choice_index(key, keys, dialog->focused));
}

// Callers store the wanted offset first; this clamps it and sends the resulting position to the
// renderer. It does nothing until a draw has stored a layout.
void PromptQueue::scroll(bool strip, base::Duration duration) {
  PromptDialog* dialog = shown();
  render::Renderer* renderer = context_.renderer();
  if (dialog == nullptr || !dialog->layout || renderer == nullptr) return;
  const render::MessageDialogLayout& layout = *dialog->layout;
  if (strip && !layout.strip) return;
  const render::ListView& view = strip ? *layout.strip : layout.body;
  DialogScroll& area = strip ? dialog->strip_scroll : dialog->body_scroll;
  area.offset = view.clamp_scroll(area.offset);
  // NaN equals nothing, itself included, so letting it reach the position would defeat the
  // unchanged test below.
  if (std::isnan(area.overscroll)) area.overscroll = 0.0f;
  const float p = render::rubber_offset(area.offset, area.overscroll);
  // An empty `shown` differs from any position, so the first placement always goes through.
  if (area.shown == p) return;
  // The first placement jumps; only later ones slide, as there is no earlier position to slide
  // from.
  const base::Duration d = area.shown ? duration : base::Duration{};
  area.shown = p;
  // The content moves against the scroll: a position of 120 draws a vertical view at y -120.
  const render::Vec2 to = view.vertical ? render::Vec2{0.0f, -p} : render::Vec2{-p, 0.0f};
  renderer->animate_overlay(
      {strip ? 2u : 1u, kDialogLayer},
      {render::OverlayAnimation::Kind::Offset, base::Easing::QuadraticOut, to, d});
  // The scrollbar follows the clamped offset without the overscroll, so it stays within its track
  // while the body is pulled past an end. A ratio of 0.25 and an offset of 200 move it by 50
  // pixels.
  if (!strip && layout.scrollbar_content) {
    renderer->animate_overlay({4, kDialogLayer}, {render::OverlayAnimation::Kind::Offset,
                                                  base::Easing::QuadraticOut,
                                                  {0.0f, layout.scrollbar_ratio * area.offset},
                                                  d});
  }
  context_.window().request_redraw();
}

bool PromptQueue::step_scroll(float direction) {
  PromptDialog* dialog = shown();
  if (dialog == nullptr || !dialog->layout) return false;
  const render::ListView& body = dialog->layout->body;
  const float old = dialog->body_scroll.offset;
  const float next =
      body.clamp_scroll(old + direction * 0.8f * static_cast<float>(body.viewport.height));
  if (next == old) return false;
  dialog->body_scroll.offset = next;
  dialog->body_scroll.overscroll = 0.0f;
  scroll(false, kDialogSlide);
  if (crosses_hint(old, next, body.max_scroll)) redraw_hints();
  return true;
}

// Replaces slot 3 alone, so crossing a hint's edge does not need the dialog laid out again.
// Without a dialog or a layout the content is empty, which clears the slot.
void PromptQueue::redraw_hints() {
  render::Renderer* renderer = context_.renderer();
  if (renderer == nullptr) return;
  const PromptDialog* dialog = shown();
  std::optional<render::OverlayContent> hints;
  if (dialog != nullptr && dialog->layout) {
    hints = render::message_dialog_rows(*dialog->layout, context_.palette(),
                                        dialog->strip_scroll.offset);
  }
  renderer->set_overlay(3, kDialogLayer, hints);
  context_.window().request_redraw();
}

void PromptQueue::draw(float font_px, const render::CellMetrics& cell,
                       const render::PixelRect& area) {
  render::Renderer* renderer = context_.renderer();
  if (renderer == nullptr) return;
  PromptDialog* dialog = shown();
  if (dialog == nullptr) {
    // These are the six slots the dialog uses: 0 the frame, 1 the body, 2 the tab strip, 3 the
    // hints, 4 the scrollbar and 5 the selection. A slot added to the drawing below must be
    // cleared here as well.
    for (const std::uint64_t slot : {0u, 1u, 2u, 3u, 4u, 5u}) {
      renderer->set_overlay(slot, kDialogLayer, std::nullopt);
    }
    return;
  }
  const std::vector<AccessKey> keys = dialog_choice_access_keys(*dialog);
  render::MessageDialogView view;
  view.hovered = dialog->hovered;
  // The focus is kept in every input mode but handed to the drawing only in keyboard mode.
  if (dialog->input_mode == 3) view.focused = dialog->focused;
  view.selection = dialog->selection;
  view.title = dialog->title;
  view.body = dialog->body;
  for (std::size_t i = 0; i < dialog->items.size(); ++i) {
    const DialogItem& item = dialog->items[i];
    std::optional<std::uint64_t> key;
    // The setting governs only whether the letter is drawn; key() does not consult it.
    if (context_.settings().button_keys && keys[i].key) key = keys[i].position;
    view.items.push_back({item.label, key, item.primary, false, item.danger});
  }
  view.tab_count = dialog->tab_count;
  view.image = dialog->image;
  view.close_hovered = dialog->close_hovered;
  render::MessageDialogLayout layout = render::draw_message_dialog(
      view, context_.palette(), area, static_cast<float>(context_.window().scale_factor()), cell,
      font_px);
  renderer->set_overlay(0, kDialogLayer, layout.content);
  renderer->set_overlay(1, kDialogLayer, layout.body_content);
  renderer->set_overlay(2, kDialogLayer, layout.strip_content);
  renderer->set_overlay(4, kDialogLayer, layout.scrollbar_content);
  // The highlight moves with the body as it scrolls.
  if (layout.selection_content)
    layout.selection_content->follows = render::OverlaySlotId{1, kDialogLayer};
  renderer->set_overlay(5, kDialogLayer, layout.selection_content);
  // Compares with the layout of the previous draw, so it must run before the new one is stored. A
  // first draw starts at the top. If the body now breaks into other lines, the old offset and
  // selection would point at different text and are dropped; with equal lines both survive the
  // redraw.
  if (!dialog->layout) {
    dialog->body_scroll = {};
    dialog->strip_scroll = {};
  } else if (dialog->layout->body_lines != layout.body_lines) {
    dialog->body_scroll = {};
    dialog->selection.reset();
  }
  dialog->layout = std::move(layout);
  // These read the layout just stored and clamp the offsets to it, and the hints come last because
  // they use the strip's clamped offset.
  scroll(false, kDialogSlide);
  scroll(true, kDialogSlide);
  redraw_hints();
}

// True means the dialog used the event, and so does what press() or dismiss() returns; an empty
// result means it left the event alone. Events without a position are left alone too.
std::optional<bool> PromptQueue::pointer(const PointerSample::Pointer& pointer) {
  PromptDialog* dialog = shown();
  if (dialog == nullptr || !pointer.position) return std::nullopt;
  // Shown but not drawn yet: there is nothing to hit, and the event is still kept from going
  // further.
  if (!dialog->layout) return true;
  const auto x = static_cast<float>(pointer.position->x);
  const auto y = static_cast<float>(pointer.position->y);
  const auto item_of = [](const std::optional<render::DialogTarget>& target) {
    return target ? std::get_if<render::DialogTarget::Item>(&target->value) : nullptr;
  };
  const auto close_of = [](const std::optional<render::DialogTarget>& target) {
    return target && std::holds_alternative<render::DialogTarget::Close>(target->value);
  };
  if (pointer.action == PointerAction::Moved) {
    const std::optional<render::DialogTarget> target =
        dialog->layout->target_at(x, y, 0, dialog->strip_scroll.offset);
    const auto* item = item_of(target);
    const bool on_close = close_of(target);
    const std::optional<std::size_t> hovered =
        item ? std::optional<std::size_t>(static_cast<std::size_t>(item->id)) : std::nullopt;
    // Moves within one item change nothing, so they cost no redraw.
    if (hovered != dialog->hovered || on_close != dialog->close_hovered) {
      dialog->hovered = hovered;
      dialog->close_hovered = on_close;
      context_.redraw(Redraw::layer(kDialogLayer));
    }
    return true;
  }
  if (is_left_press(pointer)) {
    // Any press leaves keyboard mode, which hides the focus: outside touch mode the result is 1,
    // and in touch mode 2 stays 2 while anything else becomes 0.
    dialog->input_mode = context_.window_state().touch_mode ? (dialog->input_mode == 2 ? 2 : 0) : 1;
    // Nothing lies over the dialog here: the key bar and an open menu took their presses first.
    const std::optional<render::DialogTarget> target =
        dialog->layout->target_at(x, y, 0, dialog->strip_scroll.offset);
    // A press outside the box closes the dialog, as Escape does; one inside that hits no target is
    // swallowed further down.
    if (!target && !render::rect_contains(dialog->layout->box, x, y)) return dismiss();
    if (const auto* item = item_of(target)) return press(static_cast<std::size_t>(item->id));
    if (close_of(target)) return dismiss();
    return true;
  }
  if (is_left_button(pointer)) return true;
  return std::nullopt;
}

}  // namespace vexa::app
