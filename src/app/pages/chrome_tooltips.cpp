/*
 * Turns the find bar button or chrome part under the pointer into popover text, and the popover's
 * state into cards for the renderer. hover_chrome stores the part it hits and calls update, which
 * builds the tip and passes it to the popover with the time and pointer position. tick passes the
 * popover later times, and draw turns what it shows into one or two overlays. A redraw is
 * requested only when a popover call returns true. The hovered part is kept as a path and an
 * index, so the dock tree is looked up again at each use.
 */
#include "app/pages/chrome_tooltips.h"

#include <algorithm>
#include <array>
#include <variant>

#include "app/dock/dock_chrome.h"
#include "app/dock/dock_dividers.h"
#include "app/dock/pinned_view.h"
#include "app/input/shortcut_pages.h"
#include "app/model/docks_area.h"
#include "app/model/font_sizes.h"
#include "app/model/session_attention.h"
#include "app/model/session_status.h"
#include "app/pages/close_prompts.h"
#include "app/dock/dock_tab_drag.h"
#include "app/pages/popup_menu.h"
#include "app/pages/prompt_dialog.h"
#include "app/terminal_view/find_bar.h"
#include "base/markup.h"
#include "base/text.h"
#include "render/find_bar.h"
#include "render/tooltip_card.h"

namespace vexa::app {

namespace {

// A title longer than any card is cut before it is shaped.
constexpr std::size_t kHoverTitleBytes = 1024;

// The limit counts bytes, so it can fall inside a UTF-8 character. While the first dropped byte is
// a continuation byte, the end moves back, and the split character is left out whole. With a
// three-byte character at bytes 1022 to 1024, the end goes from 1024 to 1022.
std::string cut_for_card(std::string_view text) {
  std::size_t end = std::min(text.size(), kHoverTitleBytes);
  // Only a text that is really cut has a byte at the end position; for a shorter one the loop
  // would read past the view.
  if (end < text.size()) {
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  }
  return std::string(text.substr(0, end));
}

// The session's status line, its notice, folder, progress and alert under the card's title,
// each cleaned of markup and cut like the title.
std::vector<render::TooltipLine> session_card_lines(const SessionSummary& summary) {
  using render::TooltipInk;
  // Failed and quiet have inks of their own; every other tone gets the accent.
  const auto ink = [](std::uint8_t tone) {
    if (tone == status_tone::kFailed) return TooltipInk::Danger;
    return tone == status_tone::kQuiet ? TooltipInk::Muted : TooltipInk::Accent;
  };
  std::vector<render::TooltipLine> lines;
  // Empty texts are skipped so that they leave no blank line. The cut comes before the marks are
  // defused, so it cannot split anything defuse_marks writes.
  const auto add = [&](std::string_view text, TooltipInk shade) {
    if (!text.empty()) lines.push_back({base::defuse_marks(cut_for_card(text)), shade});
  };
  if (summary.status) add(*summary.status, ink(summary.status_tone));
  if (summary.notice) {
    add(summary.notice->text, ink(summary.notice->tone));
    // The detail appears only together with its notice, right below it, and stays muted even when
    // the notice is a failure.
    if (summary.notice->detail) add(*summary.notice->detail, TooltipInk::Muted);
  }
  if (summary.working_dir) add(*summary.working_dir, TooltipInk::Muted);
  if (summary.progress) add(summary.progress->text, ink(summary.progress->tone));
  if (summary.alert_message) add(*summary.alert_message, TooltipInk::Muted);
  return lines;
}

}  // namespace

std::optional<std::string> ChromeTooltips::shortcut_label(CommandId command) const {
  return command_keys_label(parts_.shortcuts, context_.settings().menu_shortcuts, command);
}

std::pair<float, render::CellMetrics> ChromeTooltips::text_metrics() const {
  return {parts_.fonts.interface_px, parts_.fonts.interface_cell};
}

void ChromeTooltips::update() {
  const WindowState& state = context_.window_state();
  const PointerPosition pointer{state.last_cursor_x, state.last_cursor_y};
  // A prompt or an open menu wins over any hover. The stored chrome part is kept, so a later
  // update can build its tip again without a new hit test.
  if (parts_.prompts.shown() != nullptr || parts_.menu.state().has_value()) {
    close();
    return;
  }
  std::optional<OverlayTarget> target;
  std::optional<OverlayTip> tip;
  const std::uint8_t button = parts_.find_bar.hovered();
  // The hovered number doubles as an index into the table below, and a number above kFindBarClose
  // means no button. The table must therefore keep the order of the render constants, with
  // kFindBarClose as its last index.
  if (button <= render::kFindBarClose) {
    static constexpr std::array<std::pair<base::TextId, CommandId>, 3> buttons{{
        {base::TextId::TooltipPreviousMatch, CommandId::SearchPrevious},
        {base::TextId::TooltipNextMatch, CommandId::SearchNext},
        {base::TextId::TooltipCloseSearch, CommandId::SearchClose},
    }};
    const auto& [text, command] = buttons[button];
    target = SearchButtonTarget{button};
    tip = OverlayTip{base::text_string(text), shortcut_label(command), {}};
  } else if (tooltips_.hovered_chrome) {
    // The target is set even when the part has no tip, so the popover still learns what the
    // pointer is on.
    tip = chrome_tip(*tooltips_.hovered_chrome);
    target = *tooltips_.hovered_chrome;
  }
  // With tooltips switched off, a tip that names keys is still shown and one without a label is
  // dropped. Tab cards have no label, so they follow the setting.
  if (tip && !tip->label && !context_.settings().tooltips) tip.reset();
  // This call is made with an empty target and tip too, which is how the popover hears that
  // nothing is hovered any more.
  if (tooltips_.popover.rest_on(std::move(target), std::move(tip),
                                base::clock_now(context_.clock()), pointer)) {
    context_.redraw(Redraw::layer(kTooltipLayer));
  }
}

void ChromeTooltips::close() {
  if (tooltips_.popover.close()) context_.redraw(Redraw::layer(kTooltipLayer));
}

bool ChromeTooltips::hover_chrome(float x, float y) {
  std::optional<ChromePartTarget>& stored = tooltips_.hovered_chrome;
  // During a tab drag or over a divider the strips are not tested, and a part stored earlier is
  // cleared further down.
  if (std::holds_alternative<std::monostate>(parts_.tab_drag.gesture()) &&
      !parts_.dividers.hovered()) {
    for (const auto& [path, layout] : parts_.chrome.layouts()) {
      const auto hit = render::hit_test_tab_strip(layout, x, y);
      if (!hit) continue;
      const auto kind = static_cast<std::uint8_t>(hit->kind);
      // All three must match, because a tab and its pin button can share path and index and differ
      // only in kind. An unchanged part returns here without another update.
      if (stored && stored->kind == kind && stored->path == path && stored->index == hit->index) {
        return false;
      }
      // Stored before update runs, since update reads the part from this same field.
      stored = ChromePartTarget{kind, path, hit->index};
      update();
      return true;
    }
  }
  // Nothing was hit. Only the move that leaves a part counts as a change; further moves over empty
  // space return here.
  if (!stored) return false;
  stored.reset();
  update();
  return true;
}

void ChromeTooltips::tick(base::Instant now) {
  const WindowState& state = context_.window_state();
  const PointerPosition pointer{state.last_cursor_x, state.last_cursor_y};
  if (tooltips_.popover.tick(now, pointer)) context_.redraw(Redraw::layer(kTooltipLayer));
}

void ChromeTooltips::draw() {
  render::Renderer* renderer = context_.renderer();
  if (renderer == nullptr) return;
  const WindowState& state = context_.window_state();
  const std::optional<OverlayTip>& tip = tooltips_.popover.shown();
  std::optional<render::OverlayContent> content;
  if (tip) {
    const auto [font_px, cell] = text_metrics();
    const PointerPosition at = tooltips_.popover.anchor();
    // The label is a view into the popover's own tip, so that tip must not change until the card
    // is drawn.
    const render::TooltipText text{
        tip->text, tip->label ? std::optional<std::string_view>(*tip->label) : std::nullopt,
        tip->lines};
    content = render::draw_tooltip_card(
        context_.palette(), text, {static_cast<float>(at.x), static_cast<float>(at.y)},
        {0, 0, state.client_width, state.client_height}, font_px, cell);
  }
  // Under a tab's card, the tab's screen.
  std::optional<render::OverlayContent> preview;
  const std::optional<ChromePartTarget>& part = tooltips_.hovered_chrome;
  // The preview is placed from the card's rectangle, so it needs a card as well as a hovered tab.
  if (content && part && part->kind == static_cast<std::uint8_t>(render::ChromeButton::Tab)) {
    const DockLeaf* leaf = leaf_at_path(state.dock_root, part->path);
    // The part dates from the last hit test, and tabs may have closed since, so its path and index
    // are checked again.
    if (leaf != nullptr && part->index < leaf->sessions.size()) {
      const auto [font_px, cell] = text_metrics();
      const render::PixelRect area = docks_area(context_);
      // The preview starts half a cell below the card. A card at y 40 with height 50 and cells 20
      // high gives a top of 100. If the docks end at 700, the room is 700 - 100 - 20 = 580, which
      // the limit of 13 cells cuts to 260.
      const std::uint32_t top = content->rect.y + content->rect.height + cell.height / 2;
      const std::uint32_t bottom = area.y + area.height;
      // These are unsigned numbers: without this check the height below could wrap around to a
      // huge value when the card is near the bottom edge.
      if (bottom > top + cell.height) {
        // The preview reaches to the right edge of the docks but is at most 64 cells wide. With
        // cells 8 wide that is 512; a card at x 900 in docks ending at 1200 gets 300.
        const std::uint32_t width =
            std::min(area.x + area.width - content->rect.x, 64 * cell.width);
        preview = session_preview_card(
            session_preview(leaf->sessions[part->index], parts_.browser, parts_.pages,
                            context_.palette()), context_.palette(), cell,
            font_px,
            {content->rect.x, top, width, std::min(bottom - top - cell.height, 13 * cell.height)});
      }
    }
  }
  // Both slots are set on each draw, with an empty optional when there is no card, so that an
  // earlier card is not left standing.
  renderer->set_overlay(0, kTooltipLayer, content);
  renderer->set_overlay(1, kTooltipLayer, preview);
}

std::optional<OverlayTip> ChromeTooltips::chrome_tip(const ChromePartTarget& part) const {
  const WindowState& state = context_.window_state();
  using base::TextId;
  const auto tip = [](TextId id, std::optional<std::string> label) {
    return OverlayTip{base::text_string(id), std::move(label), {}};
  };
  // The kind is stored as a plain byte and cast back here; kinds without a case fall to the
  // default and have no tip.
  switch (static_cast<render::ChromeButton>(part.kind)) {
    // A tab's hover card: its whole title (the tab may show it cut) over its live preview.
    case render::ChromeButton::Tab: {
      const DockLeaf* leaf = leaf_at_path(state.dock_root, part.path);
      if (leaf == nullptr || part.index >= leaf->sessions.size()) return std::nullopt;
      const Session& session = leaf->sessions[part.index];
      return OverlayTip{
          base::defuse_marks(cut_for_card(session_display_title(session))), std::nullopt,
          session_card_lines(session_status_line(session, base::clock_now(context_.clock())))};
    }
    case render::ChromeButton::TabClose:
      return tip(TextId::TooltipCloseTab, shortcut_label(CommandId::TabClose));
    case render::ChromeButton::TabPin: {
      const DockLeaf* leaf = leaf_at_path(state.dock_root, part.path);
      // The pin keys are named only on the active tab of the focused leaf. On other tabs the tip
      // has no label, so update drops it when tooltips are off.
      const bool active =
          leaf != nullptr && part.path == state.focused_path && leaf->active == part.index;
      return tip(TextId::SendToBackground,
                 active ? shortcut_label(CommandId::PinToggleTab) : std::nullopt);
    }
    case render::ChromeButton::NewTab:
      return tip(TextId::TooltipNewTab, shortcut_label(CommandId::TabNew));
    case render::ChromeButton::Sessions:
      return OverlayTip{sessions_button_tip(), shortcut_label(CommandId::SessionGoTo), {}};
    case render::ChromeButton::Minimize:
      // The window buttons' keys are fixed text and do not pass through shortcut_label, so these
      // tips keep their label whatever the shortcut settings are.
      return tip(TextId::WindowMinimize, "Win+Down");
    case render::ChromeButton::Maximize:
      return context_.window().is_maximized() ? tip(TextId::WindowRestore, "Win+Down")
                                              : tip(TextId::WindowMaximize, "Win+Up");
    case render::ChromeButton::Close:
      return tip(TextId::WindowClose, "Alt+F4");
    default:
      return std::nullopt;
  }
}

std::string ChromeTooltips::sessions_button_tip() const {
  using base::TextId;
  // The pinned counts come first when the view gives them, then the number of waiting sessions,
  // and the plain name only when neither applies.
  if (const auto counts = parts_.pinned.counts()) {
    return base::text_format(TextId::PinnedOfTotalTip, {{"pinned", std::to_string(counts->first)},
                                                        {"total", std::to_string(counts->second)}});
  }
  const std::size_t waiting = waiting_session_count(context_.window_state().dock_root,
                                                    context_.window_state().active_session().id);
  if (waiting > 0)
    return base::text_format(TextId::SessionsWaitingCount, {{"count", std::to_string(waiting)}});
  return base::text_string(TextId::Sessions);
}

}  // namespace vexa::app
