// The inline rename of a tab: opening the field over the tab, its keys and presses, drawing it
// over the tab strip, and saving the name.
#include "app/pages/tab_rename.h"
#include "app/model/window_state.h"

#include <algorithm>

#include "app/input/key_encoding.h"
#include "app/input/printable_text.h"
#include "app/input/shortcut_match.h"
#include "app/input/text_edit_keys.h"
#include "app/pages/focus_list.h"
#include "render/chrome_text.h"
#include "render/grid_layout.h"
#include "render/text_field_row.h"

namespace vexa::app {

namespace {

// The drawing and the redraw requests both name this layer, so a change to the field repaints the
// layer it is drawn in.
constexpr render::OverlayLayer kRenameLayer = render::OverlayLayer::Panels;
// Past the touch key bar's and the focus list's slots, which share the layer.
constexpr std::uint64_t kRenameSlot = 1010;

// The right and bottom edges lie outside: with x 100 and width 80, a press at 179.5 is inside and
// one at 180 is not.
bool contains(const render::PixelRect& r, double x, double y) {
  return x >= r.x && y >= r.y && x < static_cast<double>(r.x) + r.width &&
         y < static_cast<double>(r.y) + r.height;
}

}  // namespace

// The session is looked up in the dock tree afresh on each call, then matched by path and slot
// against the strips as last drawn, so the result follows a tab that moved.
std::optional<render::PixelRect> TabRename::tab_rect(SessionId id) const {
  const auto at = find_session_path(context_.window_state().dock_root, id);
  if (!at) return std::nullopt;
  std::optional<render::PixelRect> rect;
  for (const auto& [path, layout] : parts_.strips) {
    if (path != at->first) continue;
    for (const render::TabBarTab& tab : layout.tabs) {
      if (tab.slot == at->second) rect = tab.rect;
    }
  }
  return rect;
}

bool TabRename::begin(const DockPath& path, std::size_t index) {
  const DockLeaf* leaf = leaf_at_path(context_.window_state().dock_root, path);
  if (leaf == nullptr || index >= leaf->sessions.size()) return false;
  const Session& session = leaf->sessions[index];
  // The box stays empty until the first draw, and a press before then counts as one outside the
  // field.
  State rename{base::TextField(session.display_title, kTabRenameChars), session.id, std::nullopt,
               1};
  base::text_field_select_all(rename.field);
  state_ = std::move(rename);
  parts_.tooltips.close();
  context_.redraw(Redraw::layer(kRenameLayer));
  return true;
}

bool TabRename::finish(bool commit) {
  if (!state_) return false;
  State rename = std::move(*state_);
  // The state is moved out and cleared before the rename runs, so the field already reads as
  // closed while the session commands work.
  state_.reset();
  if (commit) parts_.sessions.rename(rename.session, base::text_field_text(rename.field));
  context_.redraw(Redraw::layer(kRenameLayer));
  return true;
}

bool TabRename::key(const KeyEvent& event) {
  if (!state_) return false;
  // Releases and bare modifiers are taken without effect, so they reach neither the shortcuts nor
  // the text.
  if (event.released || is_modifier_key(event)) return true;
  const std::uint32_t mods = parts_.keys.modifiers();
  if (const auto command =
          panel_shortcut_command(parts_.shortcuts, ShortcutContext::RenameField, event, mods)) {
    // A bound command of the field always closes it, and any command but RenameSave drops the
    // edited name.
    return finish(*command == CommandId::RenameSave);
  }
  const base::TextEditOutcome outcome = edit_text_field(state_->field, event, mods, false);
  using Kind = base::TextEditOutcome::Kind;
  if (outcome.kind == Kind::Copy || outcome.kind == Kind::Cut) {
    if (parts_.clipboard != nullptr) parts_.clipboard->write_text(outcome.text);
  }
  if (outcome.kind == Kind::Paste) request_list_field_paste(context_, parts_.clipboard);
  context_.redraw(Redraw::layer(kRenameLayer));
  return true;
}

bool TabRename::text_input(const std::string& text) {
  if (!state_) return false;
  // A redraw is asked for only when the insertion reports a change, yet the text counts as taken
  // either way.
  if (base::text_field_insert_text(state_->field, printable_text(text)))
    context_.redraw(Redraw::layer(kRenameLayer));
  return true;
}

void TabRename::paste(const std::string& line) {
  // Text that comes once the field has closed is dropped.
  if (!state_ || line.empty()) return;
  if (base::text_field_insert_text(state_->field, line)) {
    context_.redraw(Redraw::layer(kRenameLayer));
  }
}

// True means the press was taken. No value lets the event go on to other handlers, as moves and
// releases do even while the field is open.
std::optional<bool> TabRename::pointer(const PointerSample::Pointer& pointer) {
  if (!state_ || !pointer.position) return std::nullopt;
  if (pointer.action != PointerAction::Pressed) return std::nullopt;
  const double x = pointer.position->x;
  if (state_->box && contains(*state_->box, x, pointer.position->y)) {
    // Other buttons pressed inside the box are taken too, but leave the caret where it is.
    if (pointer.button.code == 0) {
      const render::FieldColumn column =
          render::column_at_x(*state_->box, state_->cell_width, static_cast<float>(x));
      // Columns count from the box's left edge, one ahead of the character index: column 3 gives
      // character 2, while columns 0 and 1 both give 0.
      base::text_field_click_at(state_->field, column.nearest > 0 ? column.nearest - 1 : 0);
      context_.redraw(Redraw::layer(kRenameLayer));
    }
    return true;
  }
  // A press anywhere else saves the name and goes on to what lies there.
  finish(true);
  return std::nullopt;
}

void TabRename::draw() {
  render::Renderer* renderer = context_.renderer();
  if (renderer == nullptr) return;
  const std::optional<render::PixelRect> tab =
      state_ ? tab_rect(state_->session) : std::nullopt;
  // A tab that went, or scrolled out of its strip, keeps no field.
  if (!tab || tab->width == 0) {
    // Without a box, no press can land in a field that is not shown. The rest of the state stays,
    // so the typed name returns when the tab is shown again.
    if (state_) state_->box.reset();
    renderer->set_overlay(kRenameSlot, kRenameLayer, std::nullopt);
    return;
  }
  const auto [font_px, cell] = std::pair{parts_.fonts.interface_px, parts_.fonts.interface_cell};
  const render::UiPalette& palette = context_.palette();
  // At least 1, since the width divides the tab's width below.
  const std::uint32_t cw = std::max(cell.width, 1u);
  const std::uint32_t ch = std::max(cell.height, 1u);
  // Only whole cells count: a tab 205 wide with cells of 10 gets 20 columns.
  const std::uint32_t columns = std::max<std::uint32_t>(tab->width / cw, 1);
  // The row is centred in the tab: height 30 with a cell of 18 starts 6 down. A tab no taller than
  // the cell starts at its own top, which keeps the difference from falling below zero.
  const std::uint32_t top = tab->y + (tab->height > ch ? (tab->height - ch) / 2 : 0);
  render::OverlayContent content;
  content.rect = *tab;
  // With at least one column and a full cell of height, the row can be larger than a small tab;
  // the clip keeps it within the tab.
  content.clip = *tab;
  content.metrics = cell;
  content.font_px = font_px;
  content.grid = render::cell_grid(tab->x, top, columns, 1, cw, ch, cell);
  content.surface_color = palette.surface_raised.color.rgba;
  content.edge_color = palette.accent.rgba;
  content.text_rows.resize(1);
  render::ChromeTextShaper shaper(palette);
  std::vector<render::ColorShape> shapes;
  std::vector<render::ColorShape> handles;
  render::TextFieldParams params;
  params.box = {tab->x, top, columns * cw, ch};
  params.field = &state_->field;
  params.focused = true;
  render::draw_text_field_row(palette, content.text_rows[0], shapes, handles, shaper,
                              {tab->x, top, cw, ch}, params);
  for (const render::ColorShape& shape : shapes) content.shapes.push_back({shape.rect, shape.color});
  // Presses are tested against this text row, not the whole tab, so one on the tab but above or
  // below the row saves the name. The cell width is kept with it, so that a press maps to columns
  // as they were drawn.
  state_->box = params.box;
  state_->cell_width = cw;
  renderer->set_overlay(kRenameSlot, kRenameLayer, content);
}

}  // namespace vexa::app
