// The inline rename of a tab: opening the field over the tab, its keys and presses, drawing it
// over the tab strip, and saving the name through rename_session.
#include "app/app.h"
#include "app/printable_text.h"
#include "app/text_edit_keys.h"
#include "render/text_field_row.h"

namespace vexa::app {

namespace {

constexpr std::uint8_t kRenameLayer = 7;
// Past the touch key bar's and the focus list's slots, which share the layer.
constexpr std::uint64_t kRenameSlot = 1010;

bool contains(const render::PixelRect& r, double x, double y) {
  return x >= r.x && y >= r.y && x < static_cast<double>(r.x) + r.width &&
         y < static_cast<double>(r.y) + r.height;
}

}  // namespace

bool App::begin_tab_rename(const DockPath& path, std::size_t index) {
  const DockLeaf* leaf = leaf_at_path(window_state_.dock_root, path);
  if (leaf == nullptr || index >= leaf->sessions.size()) return false;
  const Session& session = leaf->sessions[index];
  TabRename rename{base::TextField(session.title, kTabRenameChars), session.id, std::nullopt, 1};
  base::text_field_select_all(rename.field);
  tab_rename_ = std::move(rename);
  close_overlay();
  set_redraw_flag(kRenameLayer);
  return true;
}

bool App::finish_tab_rename(bool commit) {
  if (!tab_rename_) return false;
  TabRename rename = std::move(*tab_rename_);
  tab_rename_.reset();
  if (commit) rename_session(rename.session, base::text_field_text(rename.field));
  set_redraw_flag(kRenameLayer);
  return true;
}

bool App::tab_rename_key(const KeyEvent& event) {
  if (!tab_rename_) return false;
  if (event.released || is_modifier_key(event)) return true;
  const std::uint32_t mods = keys_.modifiers();
  if (const auto command =
          panel_shortcut_command(shortcuts_, ShortcutContext::RenameField, event, mods)) {
    return finish_tab_rename(*command == CommandId::RenameSave);
  }
  const base::TextEditOutcome outcome = edit_text_field(tab_rename_->field, event, mods, false);
  using Kind = base::TextEditOutcome::Kind;
  if ((outcome.kind == Kind::Copy || outcome.kind == Kind::Cut) && clipboard_) {
    clipboard_->write_text(outcome.text);
  }
  if (outcome.kind == Kind::Paste) focus_list_.request_paste();
  set_redraw_flag(kRenameLayer);
  return true;
}

std::optional<bool> App::tab_rename_pointer(const PointerSample::Pointer& pointer) {
  if (!tab_rename_ || !pointer.position) return std::nullopt;
  if (pointer.action != PointerAction::Pressed) return std::nullopt;
  const double x = pointer.position->x;
  if (tab_rename_->box && contains(*tab_rename_->box, x, pointer.position->y)) {
    if (pointer.button.code == 0) {
      const render::FieldColumn column =
          render::column_at_x(*tab_rename_->box, tab_rename_->cell_width, static_cast<float>(x));
      base::text_field_click_at(tab_rename_->field, column.nearest > 0 ? column.nearest - 1 : 0);
      set_redraw_flag(kRenameLayer);
    }
    return true;
  }
  // A press anywhere else saves the name and goes on to what lies there.
  finish_tab_rename(true);
  return std::nullopt;
}

void App::draw_tab_rename() {
  if (!renderer_) return;
  std::optional<render::PixelRect> tab;
  if (tab_rename_) {
    if (const auto at = find_session_path(window_state_.dock_root, tab_rename_->session)) {
      for (const auto& [path, layout] : tab_layouts_) {
        if (path != at->first) continue;
        for (const render::TabBarTab& t : layout.tabs) {
          if (t.slot == at->second) tab = t.rect;
        }
      }
    }
  }
  // A tab that went, or scrolled out of its strip, keeps no field.
  if (!tab || tab->width == 0) {
    if (tab_rename_) tab_rename_->box.reset();
    renderer_->set_overlay(kRenameSlot, kRenameLayer, std::nullopt);
    return;
  }
  const render::CellMetrics cell = fonts_.interface_cell;
  const std::uint32_t cw = std::max(cell.width, 1u);
  const std::uint32_t ch = std::max(cell.height, 1u);
  const std::uint32_t columns = std::max<std::uint32_t>(tab->width / cw, 1);
  const std::uint32_t top = tab->y + (tab->height > ch ? (tab->height - ch) / 2 : 0);
  render::OverlayContent content;
  content.rect = *tab;
  content.clip = *tab;
  content.metrics = cell;
  content.font_px = fonts_.interface_px;
  content.grid = render::cell_grid(tab->x, top, columns, 1, cw, ch, cell);
  content.surface_color = palette_.surface_raised.color.rgba;
  content.edge_color = palette_.accent.rgba;
  content.text_rows.resize(1);
  render::ChromeTextShaper shaper(palette_);
  std::vector<render::ColorShape> shapes;
  std::vector<render::ColorShape> handles;
  render::TextFieldParams params;
  params.box = {tab->x, top, columns * cw, ch};
  params.field = &tab_rename_->field;
  params.focused = true;
  render::draw_text_field_row(palette_, content.text_rows[0], shapes, handles, shaper,
                              {tab->x, top, cw, ch}, params);
  for (const render::ColorShape& shape : shapes) content.shapes.push_back({shape.rect, shape.color});
  tab_rename_->box = params.box;
  tab_rename_->cell_width = cw;
  renderer_->set_overlay(kRenameSlot, kRenameLayer, content);
}

}  // namespace vexa::app
