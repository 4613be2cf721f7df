#include "app/pages/chrome_tooltips.h"

#include <algorithm>
#include <array>

#include "base/text.h"
#include "render/find_bar.h"
#include "render/tooltip_card.h"

namespace vexa::app {

void ChromeTooltips::update() {
  const WindowState& state = context_.window_state();
  const PointerPosition pointer{state.last_cursor_x, state.last_cursor_y};
  if (actions_.modal_open()) {
    close();
    return;
  }
  std::optional<OverlayTarget> target;
  std::optional<OverlayTip> tip;
  const std::uint8_t button = actions_.find_bar_hovered();
  if (button <= render::kFindBarClose) {
    static constexpr std::array<std::pair<base::TextId, CommandId>, 3> buttons{{
        {base::TextId::TooltipPreviousMatch, CommandId::SearchPrevious},
        {base::TextId::TooltipNextMatch, CommandId::SearchNext},
        {base::TextId::TooltipCloseSearch, CommandId::SearchClose},
    }};
    const auto& [text, command] = buttons[button];
    target = SearchButtonTarget{button};
    tip = OverlayTip{base::text_string(text), actions_.shortcut_label(command), {}};
  } else if (tooltips_.hovered_chrome) {
    tip = actions_.chrome_tip(*tooltips_.hovered_chrome);
    target = *tooltips_.hovered_chrome;
  }
  if (tip && !tip->label && !context_.settings().tooltips) tip.reset();
  if (tooltips_.popover.rest_on(std::move(target), std::move(tip),
                                base::clock_now(context_.clock()), pointer)) {
    context_.set_redraw_flag(kTooltipLayer);
  }
}

void ChromeTooltips::close() {
  if (tooltips_.popover.close()) context_.set_redraw_flag(kTooltipLayer);
}

bool ChromeTooltips::hover_chrome(float x, float y) {
  std::optional<ChromePartTarget>& stored = tooltips_.hovered_chrome;
  if (actions_.chrome_hover_allowed()) {
    for (const auto& [path, layout] : actions_.tab_layouts()) {
      const auto hit = render::hit_test_tab_strip(layout, x, y);
      if (!hit) continue;
      const auto kind = static_cast<std::uint8_t>(hit->kind);
      if (stored && stored->kind == kind && stored->path == path && stored->index == hit->index) {
        return false;
      }
      stored = ChromePartTarget{kind, path, hit->index};
      update();
      return true;
    }
  }
  if (!stored) return false;
  stored.reset();
  update();
  return true;
}

void ChromeTooltips::tick(base::Instant now) {
  const WindowState& state = context_.window_state();
  const PointerPosition pointer{state.last_cursor_x, state.last_cursor_y};
  if (tooltips_.popover.tick(now, pointer)) context_.set_redraw_flag(kTooltipLayer);
}

void ChromeTooltips::draw() {
  render::Renderer* renderer = context_.renderer();
  if (renderer == nullptr) return;
  const WindowState& state = context_.window_state();
  const std::optional<OverlayTip>& tip = tooltips_.popover.shown();
  std::optional<render::OverlayContent> content;
  if (tip) {
    const auto [font_px, cell] = actions_.text_metrics();
    const PointerPosition at = tooltips_.popover.anchor();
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
  if (content && part && part->kind == static_cast<std::uint8_t>(render::ChromeButton::Tab)) {
    const DockLeaf* leaf = leaf_at_path(state.dock_root, part->path);
    if (leaf != nullptr && part->index < leaf->sessions.size()) {
      const auto [font_px, cell] = actions_.text_metrics();
      const render::PixelRect area = actions_.window_area();
      const std::uint32_t top = content->rect.y + content->rect.height + cell.height / 2;
      const std::uint32_t bottom = area.y + area.height;
      if (bottom > top + cell.height) {
        const std::uint32_t width =
            std::min(area.x + area.width - content->rect.x, 64 * cell.width);
        preview = session_preview_card(
            actions_.session_preview(leaf->sessions[part->index]), context_.palette(), cell,
            font_px,
            {content->rect.x, top, width, std::min(bottom - top - cell.height, 13 * cell.height)});
      }
    }
  }
  renderer->set_overlay(0, kTooltipLayer, content);
  renderer->set_overlay(1, kTooltipLayer, preview);
}

}  // namespace vexa::app
