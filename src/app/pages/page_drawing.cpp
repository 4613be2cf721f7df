// The page layer step: keeps the session page stacks in step with the dock tree, draws the
// application-wide page and each pane's page into their own layers (seven slots a page), and
// keeps an open menu on the page element it was opened from. PageStacks::draw_page draws one
// page: it asks the page for what it shows, builds the drawing model, keeps the layout for hit
// tests and places the page's slots at its scroll, which the scroll steps move later.
#include <algorithm>
#include <cmath>

#include "app/model/app_action.h"
#include "app/model/docks_area.h"
#include "app/input/access_keys.h"
#include "app/model/font_sizes.h"
#include "app/pages/page_focus.h"
#include "app/pages/page_stacks.h"
#include "app/pages/popup_menu.h"
#include "app/pages/pull_refresh.h"
#include "render/page_model.h"

namespace vexa::app {

namespace {

constexpr base::Duration kSlide = base::Duration::from_millis(160);
constexpr render::OverlayLayer kPaneLayer = render::OverlayLayer::PanePages;
constexpr render::OverlayLayer kPageLayer = render::OverlayLayer::WindowPage;

std::array<render::OverlaySlotId, 7> slots_from(std::uint64_t first, render::OverlayLayer layer) {
  std::array<render::OverlaySlotId, 7> slots;
  for (std::uint64_t i = 0; i < slots.size(); ++i) slots[i] = {first + i, layer};
  return slots;
}

// The shown fields as the form drawer reads them.
render::FormView form_view(const std::vector<FormField>& fields, FieldRange shown,
                           const PageRecord& record) {
  render::FormView form;
  form.first_id = shown.first;
  form.selected = record.focused_field;
  form.focused = record.focused_field.has_value() && !record.focused_button;
  form.ring = record.row_focus_mode == FocusMode::Keyboard;
  const bool as_tabs = record.page->tabs().empty() && !page_field_sections(fields).empty();
  for (std::size_t i = shown.first; i < shown.end && i < fields.size(); ++i) {
    const FormField& f = fields[i];
    render::FormFieldView view;
    view.kind = static_cast<render::FormFieldView::Kind>(f.kind);
    view.masked = (f.flags & FormField::kMasked) != 0;
    view.input = f.input;
    view.value = f.kind == FormField::Kind::TextInput ? f.hint : f.value.value_or(std::string());
    view.label = f.label;
    // Sections shown one at a time are named by the tab strip already.
    if (!as_tabs) view.section = f.section;
    form.fields.push_back(std::move(view));
  }
  return form;
}

// A window of `size` rows around `row`, inside [0, total).
std::uint64_t window_around(std::uint64_t row, std::uint64_t size, std::uint64_t total) {
  const std::uint64_t start = row > size / 2 ? row - size / 2 : 0;
  return std::min(start, total > size ? total - size : 0);
}

float shown_scroll(const PageRecord& record) {
  return render::rubber_offset(record.scroll, record.overscroll);
}

}  // namespace

void PageStacks::draw() {
  render::Renderer* renderer = context_.renderer();
  if (renderer == nullptr || context_.window_state().dock_layout.empty()) return;
  const WindowState& window = context_.window_state();

  // Pages of sessions that left the tree close, top first.
  for (auto it = session_pages_.begin(); it != session_pages_.end();) {
    if (find_session_path(window.dock_root, it->first)) {
      ++it;
      continue;
    }
    PageList closing = std::move(it->second);
    it = session_pages_.erase(it);
    while (!closing.empty()) {
      PageRecord record = std::move(closing.back());
      closing.pop_back();
      carry_out(record.page->close_action());
    }
  }

  // A session page's open action runs once, when it is first the current page.
  if (app_stack_.empty()) {
    if (PageRecord* current = current_page(); current != nullptr && !current->first_drawn) {
      current->first_drawn = true;
      carry_out(current->page->open_action());
    }
  }

  draw_page(false, {}, docks_area(context_), slots_from(0, kPageLayer));

  std::size_t drawn = 0;
  for (const Pane& pane : panes()) {
    draw_page(true, pane.session, pane.rect, slots_from(7 * drawn, kPaneLayer));
    ++drawn;
  }
  for (std::size_t k = drawn; k < panes_drawn; ++k) {
    for (const render::OverlaySlotId slot : slots_from(7 * k, kPaneLayer)) {
      renderer->set_overlay(slot.index, slot.layer, std::nullopt);
    }
  }
  panes_drawn = drawn;

  follow_menu_anchor();
}

// An open menu follows the element it was opened from.
void PageStacks::follow_menu_anchor() {
  const PageRecord* current = current_page();
  if (menu_.shown() && current != nullptr && current->layout &&
      current->anchor != AnchorKind::None) {
    const render::PageLayout& layout = *current->layout;
    const float shown = render::rubber_offset(current->scroll, current->overscroll);
    std::optional<render::PixelRect> anchor;
    switch (current->anchor) {
      case AnchorKind::FooterButton: anchor = layout.rect_d(current->anchor_id); break;
      case AnchorKind::Subtitle: anchor = layout.subtitle_picker; break;
      case AnchorKind::Field: anchor = layout.rect_c(current->anchor_id, shown); break;
      case AnchorKind::RowMenu: anchor = layout.rect_b(current->anchor_id, shown).or_else([&] {
        return layout.rect_a(current->anchor_id, shown);
      }); break;
      case AnchorKind::Banner: anchor = layout.banner_action; break;
      case AnchorKind::None: break;
    }
    if (anchor && *anchor != menu_.shown()->anchor) {
      menu_.shown()->anchor = *anchor;
      context_.redraw(Redraw::layer(render::OverlayLayer::Menu));
    }
  }
}

void PageStacks::draw_page(bool session_page, render::SessionId session, const render::PixelRect& rect,
                           const std::array<render::OverlaySlotId, 7>& slots) {
  render::Renderer& renderer = *context_.renderer();
  PageRecord* record = nullptr;
  bool back_enabled = false;
  if (!session_page) {
    if (!app_stack_.empty()) record = &app_stack_.back();
  } else if (auto found = session_pages_.find(session);
             found != session_pages_.end() && !found->second.empty()) {
    record = &found->second.back();
    back_enabled = found->second.size() > 1 || record->page->can_navigate_back();
  }
  if (record == nullptr) {
    for (const render::OverlaySlotId slot : slots) renderer.set_overlay(slot.index, slot.layer, std::nullopt);
    return;
  }
  const double scale = context_.window().scale_factor();
  const auto [font_px, cell] = interface_text(fonts_, false);
  Page& page = *record->page;
  page_row_count(*record);
  const std::uint32_t padding =
      session_page ? render::round_to_u32(std::max(scale, 1.0) * (context_.palette().desktop ? 10.0 : 5.0)) : 0;
  const std::uint16_t columns =
      render::page_column_count(rect, cell.width, session_page, padding, page.file_list_style());

  render::PageModel model;
  model.title = page.title();
  model.subtitle = page.subtitle();
  model.status_badge = page.status_badge().transform(
      [](const Banner& b) { return render::PageBadge{b.text, std::min(b.tone, Banner::kNeutral)}; });
  model.subtitle_picker = model.subtitle && (!page.path_segments().empty() ||
                                             (!page.refresh_action().is_none() && !model.status_badge));
  model.back_enabled = back_enabled;
  if (const std::optional<base::TextId> pull = page_pull_hint(*record)) {
    model.pull_text = base::text_string(*pull);
  }
  model.pixel_padding = session_page;
  model.padding_px = padding;
  model.wide_list = page.file_list_style();
  // The card keeps the size it has had since the page opened: its buttons stay under the pointer.
  if (record->layout) {
    model.least_columns = record->layout->columns;
    model.least_rows = record->layout->rows;
    model.kept_card = record->layout->card;
  }
  if (const std::optional<Banner> banner = page.banner()) {
    model.banner = render::PageBanner{banner->text, banner->tone == Banner::kWarning,
                                      !page.banner_action().is_none()};
  }
  model.tabs = page_tab_labels(page);
  model.selected_tab = page_selected_tab(*record);
  if (record->tab_focus) model.focused_tab = model.selected_tab;
  model.tab_scroll = record->tab_scroll;

  // Lists and documents are handed over as a window of their rows around what is shown.
  const std::vector<ListItem> items = page.list_items();
  const TextDocument* document = page.text_document();
  if (document != nullptr) {
    const std::uint16_t wrap = text_document_wrap_width(*document, columns);
    const bool fresh = !record->text_cache || record->text_cache->document_id != document->id ||
                       record->text_cache->width != wrap;
    record->text_cache = layout_text_document(*document, wrap, std::move(record->text_cache));
    if (fresh) {
      record->text_selection.reset();
      record->selection_active = false;
    }
    record->window_total = record->text_cache->lines.size();
  } else {
    record->text_cache.reset();
    record->window_total = items.size();
  }
  const std::uint64_t total = record->window_total;
  if (record->reveal_pending && record->focused_row && document == nullptr) {
    const std::uint64_t row = *record->focused_row;
    if (row < record->text_window_start || row >= record->text_window_start + record->text_window_size) {
      record->text_window_start = window_around(row, record->text_window_size, total);
    }
  }
  record->text_window_start = std::min(record->text_window_start,
                                       total > record->text_window_size ? total - record->text_window_size : 0);
  const std::uint64_t first = record->text_window_start;
  const std::uint64_t end = std::min(total, first + record->text_window_size);
  if (document != nullptr) {
    model.has_document = true;
    for (std::uint64_t i = first; i < end; ++i) model.document_lines.push_back(record->text_cache->lines[i]);
    model.document_first = first;
    model.document_total = total;
    if (record->text_selection) {
      const auto end = [](const render::PageTextPoint& p) {
        return render::SelectionEnd{static_cast<std::uint32_t>(std::min<std::uint64_t>(p.row, 0xFFFF'FFFF)), p.column};
      };
      model.text_selection = render::TextSelection{end(record->text_selection->start), end(record->text_selection->end)};
      model.selection_handles = context_.window_state().touch_mode;
    }
    model.document_width = document->width;
  } else {
    for (std::uint64_t i = first; i < end; ++i) {
      const ListItem& item = items[i];
      model.list_rows.push_back({item.title, item.detail,
                                 item.subtitle ? std::optional<std::string_view>(*item.subtitle) : std::nullopt,
                                 !page.item_menu(i).empty()});
    }
    model.list_first = first;
    model.list_total = total;
  }
  model.list_style = page.text_list_style();
  if (record->row_focus_mode != FocusMode::None && !record->focused_button)
    model.focused_row = record->focused_row;
  model.keyboard_mode = record->row_focus_mode == FocusMode::Keyboard;
  const std::vector<FormField> fields = page.form_fields();
  const FieldRange shown_fields = page_visible_fields(*record, fields);
  model.field_count = shown_fields.end - shown_fields.first;
  model.form = form_view(fields, shown_fields, *record);
  model.preview_image = page.preview_image();
  model.preview_placeholder = page.preview_placeholder();
  model.description = page.description();
  model.empty_message = page.empty_message();
  const std::vector<FooterButton> buttons = page.buttons();
  const std::vector<AccessKey> keys = footer_button_access_keys(buttons);
  const bool enabled = page.buttons_enabled();
  for (std::size_t i = 0; i < buttons.size(); ++i) {
    std::optional<std::uint64_t> key;
    if (context_.settings().button_keys && keys[i].key) key = keys[i].position;
    model.buttons.push_back({buttons[i].label, key, buttons[i].style == FooterButton::kPrimary,
                             !enabled || buttons[i].disabled, false});
  }
  if (enabled && record->row_focus_mode == FocusMode::Keyboard)
    model.focused_button = record->focused_button;
  model.back_focused = record->focus_kind == 5;

  render::PageLayout layout =
      render::draw_page(model, context_.palette(), rect, static_cast<float>(scale), cell, font_px, slots[0]);

  renderer.set_overlay(slots[0].index, slots[0].layer, layout.fixed);
  renderer.set_overlay(slots[1].index, slots[1].layer, layout.content);
  renderer.set_overlay(slots[3].index, slots[3].layer, layout.second);
  renderer.set_overlay(slots[6].index, slots[6].layer, layout.tab_band);
  std::optional<render::OverlayContent> selection = layout.selection;
  if (selection) selection->follows = slots[1];
  renderer.set_overlay(slots[5].index, slots[5].layer, selection);
  renderer.set_overlay(slots[4].index, slots[4].layer, layout.tab_labels);
  renderer.set_overlay(slots[2].index, slots[2].layer, layout.scrollbar);

  const bool first_draw = !record->layout;
  const bool slots_changed = first_draw || record->overlay_slots != slots;
  record->layout = std::move(layout);
  record->overlay_slots = slots;
  const std::uint8_t direction = std::exchange(record->entry_direction, 2);
  if (first_draw || direction != 2 || slots_changed) {
    for (const std::size_t s : {1u, 3u, 5u}) {
      if (first_draw || direction != 2) {
        renderer.animate_overlay(slots[s], {render::OverlayAnimation::Kind::Opacity,
                                              base::Easing::Linear, {0.0f, 0.0f}, {}});
      }
      renderer.animate_overlay(slots[s], {render::OverlayAnimation::Kind::Opacity,
                                            base::Easing::QuadraticOut, {1.0f, 0.0f}, kSlide});
    }
  }

  const bool current = !session_page ||
                       (app_stack_.empty() && context_.window_state().active_session().id == session);
  const render::PageLayout& drawn = *record->layout;
  if (current) {
    if (slots_changed) {
      record->applied_scroll.reset();
      record->applied_tab_scroll.reset();
    }
    if (const auto tab = std::exchange(record->tab_reveal, std::nullopt); tab && drawn.tab_strip) {
      for (const render::HitRect& t : drawn.tab_strip->tabs) {
        if (t.id != *tab) continue;
        const float start = static_cast<float>(t.rect.x - drawn.tab_strip->rect.x);
        const float end_x = start + static_cast<float>(t.rect.width);
        const float visible = drawn.tab_strip->visible_length();
        float s = record->tab_scroll;
        if (s + visible < end_x) s = end_x - visible;
        if (start < s) s = start;
        record->tab_scroll = std::clamp(s, 0.0f, std::max(drawn.tab_strip->max_scroll, 0.0f));
        record->tab_velocity = 0.0f;
      }
    }
    if (record->reveal_pending && record->focused_row && document == nullptr) {
      record->scroll = drawn.body.scroll_to_reveal(record->scroll, *record->focused_row);
      record->overscroll = 0.0f;
    }
    record->reveal_pending = false;
    apply_scroll(kSlide);
    apply_tab_strip_scroll(kSlide);
    if (direction != 2) {
      const float d = 0.6f * static_cast<float>(cell.height) * ((direction & 1) != 0 ? -1.0f : 1.0f);
      const float y = -render::rubber_offset(record->scroll, record->overscroll);
      for (const std::size_t s : {1u, 3u}) {
        renderer.animate_overlay(slots[s], {render::OverlayAnimation::Kind::Offset,
                                              base::Easing::Linear, {d, y}, {}});
        renderer.animate_overlay(slots[s], {render::OverlayAnimation::Kind::Offset,
                                              base::Easing::QuadraticOut, {0.0f, y}, kSlide});
      }
    }
  } else {
    record->scroll = drawn.body.clamp_scroll(record->scroll);
    record->overscroll = 0.0f;
    record->applied_scroll = record->scroll;
    const render::OverlayAnimation rest{render::OverlayAnimation::Kind::Offset, base::Easing::Linear,
                                        {0.0f, -record->scroll}, {}};
    renderer.animate_overlay(slots[1], rest);
    renderer.animate_overlay(slots[3], rest);
    if (drawn.scrollbar) {
      renderer.animate_overlay(slots[2], {render::OverlayAnimation::Kind::Offset, base::Easing::Linear,
                                            {0.0f, record->scroll * drawn.scrollbar_ratio}, {}});
    }
  }
  context_.window().request_redraw();
}

void PageStacks::apply_scroll(base::Duration duration) {
  PageRecord* record = current_page();
  render::Renderer* renderer = context_.renderer();
  if (record == nullptr || !record->layout || renderer == nullptr) return;
  const render::PageLayout& layout = *record->layout;
  record->scroll = layout.body.clamp_scroll(record->scroll);
  if (std::isnan(record->overscroll)) record->overscroll = 0.0f;
  if (record->window_total > record->text_window_size) {
    // Keep the window of rows handed to the drawing around what is shown.
    const float r = std::max(layout.text_row_height, 1.0f);
    const auto visible = static_cast<std::uint64_t>(
        std::ceil(static_cast<float>(layout.body.viewport.height) / r));
    const auto first = static_cast<std::uint64_t>(std::max(record->scroll, 0.0f) / r);
    const std::uint64_t margin = std::max<std::uint64_t>(visible, 1);
    const std::uint64_t start = record->text_window_start;
    const std::uint64_t size = record->text_window_size;
    const std::uint64_t end = start + size;
    const std::uint64_t total = record->window_total;
    const bool above = start == 0 || first >= start + margin;
    const bool below = end >= total || first + visible + margin <= end;
    if (!above || !below) {
      const std::uint64_t half = size > visible ? (size - visible) / 2 : 0;
      const std::uint64_t wanted = first > half ? first - half : 0;
      const std::uint64_t next = std::min(wanted, total > size ? total - size : 0);
      if (next != start) {
        record->text_window_start = next;
        redraw();
      }
    }
  }
  const float shown = shown_scroll(*record);
  if (record->applied_scroll == shown) return;
  const base::Duration d = record->applied_scroll ? duration : base::Duration{};
  record->applied_scroll = shown;
  const render::Vec2 to = layout.body.vertical ? render::Vec2{0.0f, -shown} : render::Vec2{-shown, 0.0f};
  const render::OverlayAnimation move{render::OverlayAnimation::Kind::Offset,
                                      base::Easing::QuadraticOut, to, d};
  renderer->animate_overlay(record->overlay_slots[1], move);
  renderer->animate_overlay(record->overlay_slots[3], move);
  if (layout.scrollbar) {
    renderer->animate_overlay(record->overlay_slots[2],
                               {render::OverlayAnimation::Kind::Offset, base::Easing::QuadraticOut,
                                {0.0f, record->scroll * layout.scrollbar_ratio}, d});
  }
  context_.window().request_redraw();
}

void PageStacks::apply_tab_strip_scroll(base::Duration duration) {
  PageRecord* record = current_page();
  render::Renderer* renderer = context_.renderer();
  if (record == nullptr || !record->layout || !record->layout->tab_strip || renderer == nullptr) return;
  const render::TabStripView& strip = *record->layout->tab_strip;
  const float max = std::max(strip.max_scroll, 0.0f);
  const float clamped = std::isnan(record->tab_scroll) ? 0.0f : std::clamp(record->tab_scroll, 0.0f, max);
  record->tab_scroll = clamped;
  record->tab_velocity = 0.0f;
  const float drawn = record->layout->drawn_tab_scroll;
  const bool crossed = (drawn > 0.5f) != (clamped > 0.5f) ||
                       (drawn < max - 0.5f) != (clamped < max - 0.5f);
  if (crossed) redraw();
  if (record->applied_tab_scroll == clamped) return;
  const base::Duration d = record->applied_tab_scroll ? duration : base::Duration{};
  record->applied_tab_scroll = clamped;
  const render::Vec2 to = strip.horizontal ? render::Vec2{-clamped, 0.0f} : render::Vec2{0.0f, -clamped};
  renderer->animate_overlay(record->overlay_slots[4], {render::OverlayAnimation::Kind::Offset,
                                                        base::Easing::QuadraticOut, to, d});
  context_.window().request_redraw();
}

}  // namespace vexa::app
