// ChromeView: the renderer's resources for one dock's tab bar, kept between frames: the shaped
// titles, the band with its buttons and one TabView per tab shown, plus the tabs that left and
// still fade out. Drawing uploads only what changed since the last frame.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "base/clock.h"
#include "render/backend.h"
#include "render/chrome_icons.h"
#include "render/chrome_text.h"
#include "render/grid_layout.h"
#include "render/resources.h"
#include "render/scene.h"
#include "render/tab_bar_layout.h"
#include "render/tab_strip_drawing.h"
#include "render/tab_view.h"
#include "render/ui_palette.h"

namespace vexa::render {

// What one drawing of a bar needs besides its tabs.
struct ChromeViewInput {
  TabBarLayout layout;
  CellMetrics metrics;
  float font_px = 0.0f;
  double scale = 1.0;
  float sweep = 0.0f;  // the busy sweep's phase, 0..1
};

// A tab taken from another bar, with where that bar showed it in window pixels.
struct MovedTab {
  TabView tab;
  Vec2 shown_at;
};

// Gives up a session's tab that another bar has placed, so that it slides over from there.
class TabDonor {
 public:
  virtual ~TabDonor() = default;
  virtual std::optional<MovedTab> take_tab(std::uint64_t session, base::Instant now) = 0;
};

// When a drawing happens and what it may take from the other bars.
struct ChromeFrame {
  base::Instant now;
  std::uint64_t generation = 0;
  TabDonor* donor = nullptr;
};

class ChromeView {
 public:
  ChromeView(RenderBackend& backend, const UiPalette& palette);
  ChromeView(const ChromeView&) = delete;
  ChromeView& operator=(const ChromeView&) = delete;
  // Releases the live tabs in strip order, then the closing ones.
  ~ChromeView();

  // The number of titles shaped in this drawing (0 when none changed).
  std::size_t draw(RenderBackend& backend, const UiPalette& palette, const DockTabSource& tabs,
                   const ChromeViewInput& input, const ChromeFrame& frame);
  // The band and its buttons, then every tab with its own motion.
  void push_to(Scene& scene, base::Instant now) const;

  // A placed tab of the session, live or closing, taken out of this bar.
  std::optional<MovedTab> take_tab(std::uint64_t session, base::Instant now);

  const TabBarLayout& layout() const { return layout_; }
  const std::vector<TabView>& tabs() const { return tabs_; }
  const std::vector<TabView>& closing_tabs() const { return closing_; }
  // A busy sweep or an open-ended progress moves, or a tab still glides or fades.
  bool animating(base::Instant now) const;

 private:
  ChromeLabelCache labels_;
  UiTextBatches text_;
  VertexBatch base_;
  VertexBatch icons_;
  std::vector<TabView> tabs_;
  std::vector<TabView> closing_;
  PaletteRef palette_ = std::make_shared<const terminal::Palette>();
  std::vector<OverlayShape> drawn_base_;
  std::vector<OverlayCell> drawn_cells_;
  std::vector<ChromeIcon> drawn_icons_;
  TabBarLayout layout_;
  GridLayout grid_;
  bool band_animating_ = false;
  bool uploaded_ = false;
};

}  // namespace vexa::render
