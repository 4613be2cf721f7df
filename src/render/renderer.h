// Renderer: the render front end the application owns. It owns the backend and everything that
// outlives a frame (terminal views, pane layout animation, separators, texture quads, the theme
// fade), forwards the backend operations the application uses, and builds each frame's scene.
// Chrome views, overlay layers, the touch key bar and the drag indicator join it with their
// own code.
#pragma once

#include <cstdint>
#include <expected>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/clock.h"
#include "render/backend.h"
#include "render/chrome_view.h"
#include "render/drag_indicator.h"
#include "render/drop_indicator.h"
#include "render/overlay_slots.h"
#include "render/scene.h"
#include "render/session_id.h"
#include "render/terminal_view.h"
#include "render/texture_quad.h"
#include "render/transition.h"
#include "render/ui_palette.h"

namespace vexa::render {

// One visible dock leaf with its active session, in the application's layout order.
struct VisibleSession {
  GridLayout pane_layout;
  uint64_t dock_id = 0;
  SessionId session_id;
  friend bool operator==(const VisibleSession&, const VisibleSession&) = default;
};

// The animated rectangle of a dock leaf and where it was last laid out.
struct PaneTransition {
  TransitionVec4 transition;
  PixelRect target;
};

// A photograph of the frame before an appearance change, drawn fading over the new look.
struct ThemeFade {
  ImageBatch batch;  // declared first so that the texture's release is queued first
  Texture texture;
  base::Instant started;
};

class Renderer {
 public:
  static constexpr base::Duration kPaneAnimation = base::Duration::from_millis(180);
  static constexpr float kThemeFadeSeconds = 0.22f;

  Renderer(std::unique_ptr<RenderBackend> backend, uint32_t width, uint32_t height, double scale,
           base::Clock clock, UiPalette palette);
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;
  // Releases the backend first, then the views, lists, transitions, batches and quads.
  ~Renderer();

  // Forwarded unchanged.
  void render(const Scene& scene, const ClearColor& clear) { backend_->render(scene, clear); }
  FrameStatus acquire_frame() { return backend_->acquire_frame(); }
  std::optional<FramePixels> frame_pixels() { return backend_->frame_pixels(); }
  bool redraw_on_activate() { return backend_->redraw_on_activate(); }
  void suspend() { backend_->suspend(); }
  std::expected<bool, std::string> recreate_surface() { return backend_->recreate_surface(); }
  void trim_caches() { backend_->trim_caches(); }
  void collect_released() { backend_->collect_released(); }
  void resize_surface(uint32_t width, uint32_t height) { backend_->resize_surface(width, height); }
  FontSizeRule font_size_rule() { return backend_->font_size_rule(); }
  bool font_has_glyph(std::string_view text) { return backend_->font_has_glyph(text); }
  CellMetrics cell_metrics(float font_px) { return backend_->cell_metrics(font_px); }
  std::optional<EmojiMetrics> emoji_metrics(float font_px) {
    return backend_->emoji_metrics(font_px);
  }
  void layout_changed() { backend_->layout_changed(); }
  bool resources_lost() { return backend_->resources_lost(); }

  // Calls the backend only when the size or the scale (by 2^-52 or more) changed.
  void resize(uint32_t width, uint32_t height, double scale);
  // The palette's font family and weight.
  void set_font();
  // The first paint: an empty scene in the clear colour.
  void render_empty(const ClearColor& clear);
  void upload_separators(std::span<const ColorVertex> vertices);
  // A new palette for the next frames (after an appearance change).
  void set_palette(UiPalette palette) { palette_ = std::move(palette); }

  // Terminal views, keyed by session.
  const TerminalRenderView* find_terminal_view(SessionId id) const;
  struct TerminalViewAccess {
    TerminalRenderView& view;
    RenderBackend& backend;
  };
  std::optional<TerminalViewAccess> terminal_view(SessionId id);
  void ensure_terminal_view(SessionId id);
  // Also forgets the session among the recently shown panes.
  void remove_terminal_view(SessionId id);
  // Keeps the views of the visible panes and of the two most recently hidden ones; releases the
  // others.
  void sync_visible_panes(std::span<const SessionId> visible);
  const std::vector<SessionId>& visible_panes() const { return visible_panes_; }
  const std::vector<SessionId>& recent_panes() const { return recent_panes_; }
  std::vector<uint32_t> pane_images_to_upload(
      SessionId id, std::optional<std::span<const ImagePlacement>> placements) const;
  void update_pane_images(SessionId id, std::optional<std::vector<ImagePlacement>> placements,
                          const GridGeometry& grid, std::map<uint32_t, RgbaImage>& images);
  // Without a view the spec is dropped, releasing its palette reference.
  void set_pane_text_row(SessionId id, uint64_t row, std::span<const TextCell> cells,
                         TextRowSpec spec);
  void clear_pane_text(SessionId id);
  void resize_pane_text(SessionId id, uint64_t rows);

  // Overlays: shows, updates or clears the overlay at (layer, index), creating the slots up to
  // the index when content comes. True when the backend lost resources on the way. Indices
  // from kMaxOverlaySlots on are refused.
  bool set_overlay(uint64_t index, OverlayLayer layer,
                   const std::optional<OverlayContent>& content);
  // The layer's fixed slot, index 0.
  bool set_overlay_fixed(OverlayLayer layer, const std::optional<OverlayContent>& content) {
    return set_overlay(0, layer, content);
  }
  // Removes the slot; the later slots of the layer move down by one.
  void remove_overlay(uint64_t index, OverlayLayer layer);
  // Removes every slot of the layer from `keep` on.
  void remove_overlay_range(OverlayLayer layer, uint64_t keep);
  // Moves or fades a slot; nothing when it does not exist.
  void animate_overlay(OverlaySlotId slot, const OverlayAnimation& animation);
  void set_overlay_meter(OverlaySlotId slot, const std::optional<PixelRect>& rect);
  const OverlaySlot* overlay_slot(OverlaySlotId slot) const;
  const std::vector<OverlaySlot>& overlay_layer(OverlayLayer layer) const {
    return overlay_layers_[overlay_layer_index(layer)];
  }
  // Whether an overlay still moves or fades at that instant.
  bool overlays_animating(base::Instant now) const;
  // When the next frame is due for a moving overlay: 16 ms from now while one moves.
  std::optional<base::Instant> next_overlay_deadline(base::Instant now) const;

  // Pane layout animation, after every relayout of the docks.
  void update_pane_transitions(std::span<const std::pair<uint64_t, PixelRect>> layout);
  // True when the pane's content offset changed.
  bool set_pane_offset(SessionId id, float y);

  // Chrome views, keyed by dock id: the tab bar of each drawn dock. Drawing one creates it
  // when missing; the answer is the number of titles shaped.
  std::size_t render_chrome_view(uint64_t dock_id, const DockTabSource& tabs,
                                 const ChromeViewInput& input);
  // Releases the views of the docks not listed.
  void sync_chrome_views(std::span<const uint64_t> dock_ids);
  const ChromeView* chrome_view(uint64_t dock_id) const;
  const std::map<uint64_t, ChromeView>& chrome_views() const { return chrome_views_; }
  // A view shows a busy sweep or an open-ended progress, which moves with every frame, or a
  // tab still glides or fades.
  bool chrome_animating() const;
  // Raised by every change of the surface's size or scale: tabs then snap into place.
  uint64_t chrome_generation() const { return chrome_generation_; }

  // The tab drag's picture: its tiles at once, its landing (the landing area, else the marker)
  // gliding there; none fades the landing out. Frames follow while it moves.
  void update_drag_indicator(const std::optional<DropIndicator>& drop);
  const std::optional<DragIndicator>& drag_indicator() const { return drag_indicator_; }

  // Texture quads keyed by the caller.
  void clear_texture_quads();
  void draw_texture_quad(uint64_t key, const PixelRect& rect, uint32_t width, uint32_t height,
                         std::span<const uint8_t> pixels);

  // The frame's scene at one instant; reads the state only.
  Scene build_scene(std::span<const VisibleSession> sessions, base::Instant now) const;

  // Photographs the current frame before an appearance change is applied.
  void start_theme_fade(const ClearColor& clear, std::span<const VisibleSession> sessions);
  void end_theme_fade_if_done();
  bool theme_fade_running() const { return theme_fade_.has_value(); }

  uint32_t width() const { return width_; }
  uint32_t height() const { return height_; }
  double scale() const { return scale_; }
  const UiPalette& palette() const { return palette_; }
  const base::Clock& clock() const { return clock_; }
  const std::map<uint64_t, PaneTransition>& pane_transitions() const { return pane_transitions_; }
  const TransitionF32& layout_transition() const { return layout_transition_; }
  const TextureQuadMap& texture_quads() const { return texture_quads_; }

 private:
  // The layer's shown slots, each moved with the slot it follows.
  void push_overlay_layer(Scene& scene, std::size_t layer, base::Instant now) const;
  // Seconds since the fade started over its length: at or past 1 it is over.
  float theme_fade_progress(base::Instant now) const;

  std::unique_ptr<RenderBackend> backend_;
  // Ordered maps, so scenes and releases follow a fixed order.
  std::map<SessionId, TerminalRenderView> terminal_views_;
  std::map<uint64_t, ChromeView> chrome_views_;
  std::vector<SessionId> visible_panes_;
  std::vector<SessionId> recent_panes_;
  std::map<uint64_t, PaneTransition> pane_transitions_;
  std::optional<VertexBatch> separators_;
  std::optional<VertexBatch> drop_indicator_;
  std::optional<VertexBatch> drop_landing_;
  // Absent until a drag first finds a target; then kept, faded out between drags.
  std::optional<DragIndicator> drag_indicator_;
  TextureQuadMap texture_quads_;
  OverlayLayers overlay_layers_;
  std::optional<ThemeFade> theme_fade_;
  base::Clock clock_;
  UiPalette palette_;
  uint32_t width_;
  uint32_t height_;
  double scale_;
  uint64_t chrome_generation_ = 0;
  TransitionF32 layout_transition_ = TransitionF32::settled(1.0f);
};

}  // namespace vexa::render
