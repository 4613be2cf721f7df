/*
 * Keeps one tab bar's drawn state between frames and turns it into scene entries. A draw shapes
 * the titles, uploads the band if it differs from what was last uploaded, then matches tab views
 * to sessions, so that a view keeps its motion when its slot changes. Views no longer drawn are
 * either released or moved to the closing list, which later draws empty as the fades end. Pushing
 * to the scene and handing a tab to another bar both read the layout saved by the last draw.
 */
#include "render/chrome_view.h"

#include <algorithm>

#include "render/chrome_icons.h"
#include "render/ordered_release.h"
#include "render/overlay_slots.h"

namespace vexa::render {
namespace {

std::vector<ColorVertex> vertices_of(std::span<const OverlayShape> shapes) {
  std::vector<ColorVertex> out;
  out.reserve(shapes.size() * 6);
  for (const OverlayShape& s : shapes) push_rect(out, s.rect, s.color);
  return out;
}

// The new-tab plus, the sessions button's chevron while it shows no badge or count, and the
// window buttons.
std::vector<ChromeIcon> band_icons(const TabBarLayout& layout, const UiPalette& palette) {
  std::vector<ChromeIcon> icons;
  if (layout.new_tab) icons.push_back({*layout.new_tab, palette.text.color.rgba, ChromeIconKind::Plus});
  if (layout.sessions && !layout.badge_text && layout.sessions_text.empty()) {
    icons.push_back({*layout.sessions, palette.text_muted.color.rgba, ChromeIconKind::SmallChevron});
  }
  // Paired by index with layout.captions, so the order here must be the order of the buttons
  // there.
  constexpr ChromeIconKind kCaptions[kCaptionButtons] = {
      ChromeIconKind::Minimize, ChromeIconKind::Maximize, ChromeIconKind::Close};
  for (std::size_t i = 0; i < kCaptionButtons; ++i) {
    if (layout.captions[i]) icons.push_back({*layout.captions[i], palette.text.color.rgba, kCaptions[i]});
  }
  return icons;
}

// The result points into the layout and is null when the layout has no tab for that slot.
const TabBarTab* layout_tab(const TabBarLayout& layout, std::uint64_t slot) {
  for (const TabBarTab& t : layout.tabs) {
    if (t.slot == slot) return &t;
  }
  return nullptr;
}

// Slots without a tab are skipped. The whole source is searched, so a tab scrolled out of sight
// still counts as held.
bool source_holds(const DockTabSource& tabs, std::uint64_t session) {
  for (std::uint64_t i = 0; i < tabs.tab_count(); ++i) {
    const SessionTabView* tab = tabs.tab(i);
    if (tab != nullptr && tab->identity() == session) return true;
  }
  return false;
}

// The standard does not fix the order in which a vector destroys its elements, so each view is
// released explicitly, front to back, before the clear.
void release_all(std::vector<TabView>& tabs) {
  for (TabView& tab : tabs) release_now(tab);
  tabs.clear();
}

}  // namespace

ChromeView::ChromeView(RenderBackend& backend, const UiPalette& palette)
    : labels_(ChromeTextShaper(palette)),
      text_(backend),
      base_(backend.create_vertex_batch("vexa-dock-chrome-base-vertices")),
      icons_(backend.create_vertex_batch("vexa-dock-chrome-icons")) {}

ChromeView::~ChromeView() {
  release_all(tabs_);
  release_all(closing_);
}

std::size_t ChromeView::draw(RenderBackend& backend, const UiPalette& palette,
                             const DockTabSource& tabs, const ChromeViewInput& input,
                             const ChromeFrame& frame) {
  // Must come before draw_tab_strip, which reads the shaped titles from the cache.
  const std::size_t shaped = shape_chrome_label(labels_, tabs);
  TabStripDrawing drawing =
      draw_tab_strip(input.layout, tabs, labels_.shaped, palette, input.scale, input.sweep);
  const TabBarLayout& l = input.layout;
  const GridLayout grid{sat_add(l.rect.x, l.inset),
                        sat_add(l.rect.y, l.text_top),
                        l.rect.width,
                        l.cell_height,
                        l.cell_width,
                        l.cell_height,
                        0, 0, 0, 0,
                        static_cast<float>(input.metrics.baseline + input.metrics.descent),
                        l.columns,
                        1};
  GridLayout placement = grid;
  // Cells are uploaded relative to the grid's origin; push_to supplies that origin as a transform.
  placement.x = 0;
  placement.y = 0;
  const ChromeCellSpec cells{palette_, placement, input.metrics, input.font_px};

  std::vector<ChromeIcon> icons = band_icons(l, palette);
  // The grid is compared as well because the icon vertices and the text placement depend on its
  // cell size, which can change while the cells and icons stay equal.
  if (!uploaded_ || drawing.base != drawn_base_ || drawing.cells != drawn_cells_ ||
      !(grid == grid_) || icons != drawn_icons_) {
    upload_chrome_cells(backend, text_, drawing.cells, cells);
    base_.upload(backend, vertices_of(drawing.base));
    icons_.upload(backend, chrome_icon_vertices(icons, false, l.cell_width));
    drawn_base_ = std::move(drawing.base);
    drawn_cells_ = std::move(drawing.cells);
    drawn_icons_ = std::move(icons);
  }

  // Each tab keeps its view by session: from this bar, else from the bar that showed it.
  std::vector<TabView> old = std::move(tabs_);
  // A moved-from vector has no guaranteed content, so it is emptied explicitly before being
  // refilled.
  tabs_.clear();
  tabs_.reserve(drawing.tabs.size());
  // Read before the loop, which erases each reused view from old and could leave it empty even
  // though the bar had tabs.
  const bool had_tabs = !old.empty();
  const float slide = static_cast<float>(l.band);
  for (const TabDrawing& piece : drawing.tabs) {
    const TabBarTab* t = layout_tab(l, piece.slot);
    // A view skipped here stays in old and is dealt with after the loop.
    if (t == nullptr) continue;
    std::optional<Vec2> arrival;
    const auto same = std::find_if(old.begin(), old.end(), [&](const TabView& v) {
      return v.session() == piece.session;
    });
    if (same != old.end()) {
      tabs_.push_back(std::move(*same));
      // The donor is asked only when this bar has no live view of the session, since taking a tab
      // removes it from the bar that held it.
      old.erase(same);
    } else if (std::optional<MovedTab> moved =
                   frame.donor != nullptr ? frame.donor->take_tab(piece.session, frame.now)
                                          : std::nullopt) {
      // The distance from the new place back to where the tab was last shown: shown at x 500 with
      // its new place at x 120, it arrives with an offset of 380.
      arrival = Vec2{moved->shown_at[0] - static_cast<float>(t->rect.x),
                     moved->shown_at[1] - static_cast<float>(t->rect.y)};
      tabs_.push_back(std::move(moved->tab));
    } else {
      tabs_.emplace_back(backend, piece.session);
    }
    TabView& view = tabs_.back();
    std::vector<ChromeIcon> cross;
    if (t->close) {
      const bool active = t->slot == tabs.active_index();
      cross.push_back({*t->close,
                       active ? palette.text.color.rgba : palette.text_muted.color.rgba,
                       ChromeIconKind::Cross});
    }
    view.draw(backend, piece, chrome_icon_vertices(cross, false, l.cell_width), cells);
    // Kept relative to the bar, so a bar that moves as a whole does not change its tabs'
    // rectangles; take_tab adds the bar's position back.
    const PixelRect relative{sat_sub(t->rect.x, l.rect.x), sat_sub(t->rect.y, l.rect.y),
                             t->rect.width, t->rect.height};
    view.update({relative, frame.generation, had_tabs, slide, arrival, frame.now});
  }

  // Faded tabs go; tabs that left the dock sink and fade; tabs only scrolled out of sight go
  // at once, as they come back in place.
  std::vector<TabView> closing;
  for (TabView& tab : closing_) {
    if (tab.gone(frame.now)) {
      release_now(tab);
    } else {
      closing.push_back(std::move(tab));
    }
  }
  // What remains in old was not drawn this time. Whether the source still has the session tells a
  // hidden tab from one that left.
  for (TabView& tab : old) {
    if (source_holds(tabs, tab.session())) {
      release_now(tab);
    } else {
      tab.close(frame.now, slide);
      closing.push_back(std::move(tab));
    }
  }
  closing_ = std::move(closing);
  band_animating_ = drawing.animating;
  // Saved last, for push_to and for take_tab, which another bar may call before this one draws
  // again.
  layout_ = l;
  grid_ = grid;
  uploaded_ = true;
  return shaped;
}

std::optional<MovedTab> ChromeView::take_tab(std::uint64_t session, base::Instant now) {
  // The closing list is searched too: if this bar drew first after the tab left, its view is
  // already there.
  for (std::vector<TabView>* list : {&tabs_, &closing_}) {
    const auto found = std::find_if(list->begin(), list->end(), [&](const TabView& v) {
      // An unplaced view has no position to slide from, so it is passed over.
      return v.session() == session && v.placed();
    });
    if (found == list->end()) continue;
    const Vec2 offset = found->offset(now);
    // The bar's origin, the tab's place in it and its current motion add up to window pixels: 100
    // + 40 with an offset of -5 gives 135.
    const Vec2 at{static_cast<float>(sat_add(layout_.rect.x, found->rect().x)) + offset[0],
                  static_cast<float>(sat_add(layout_.rect.y, found->rect().y)) + offset[1]};
    MovedTab moved{std::move(*found), at};
    // Erasing invalidates found, so the position is read and the view moved out first.
    list->erase(found);
    return moved;
  }
  return std::nullopt;
}

bool ChromeView::animating(base::Instant now) const {
  // A finished fade leaves closing_ only in a later draw, so a list that is not empty counts as
  // moving until that draw has happened.
  if (band_animating_ || !closing_.empty()) return true;
  return std::any_of(tabs_.begin(), tabs_.end(),
                     [&](const TabView& t) { return t.animating(now); });
}

void ChromeView::push_to(Scene& scene, base::Instant now) const {
  if (!uploaded_ || layout_.band == 0) return;
  const Clip clip = layout_.rect;
  scene.push_vertices(PlaneList::ViewBase, clip, 0, base_);
  // Only the band's text uses this transform, because its cells were uploaded relative to the
  // grid; the base and icon batches are pushed with index 0.
  const uint32_t origin = scene.push_transform(
      {static_cast<float>(grid_.x), static_cast<float>(grid_.y), 1, 1, 1});
  GridLayout placement = grid_;
  placement.x = 0;
  placement.y = 0;
  scene.push_vertices(PlaneList::ViewText, clip, origin, text_.builtin_batch());
  scene.push(PlaneList::ViewText, TextDraw{clip, origin, text_.text_layer().id(), placement});
  scene.push_vertices(PlaneList::ViewTop, clip, 0, icons_);
  for (const TabView& tab : tabs_) tab.push_to(scene, layout_.rect, grid_, now);
  for (const TabView& tab : closing_) tab.push_to(scene, layout_.rect, grid_, now);
}

}  // namespace vexa::render
