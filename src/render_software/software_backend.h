// software_backend: the drawing backend that renders every frame on the CPU. It owns the frame's
// damage list, the five resource pools, the text system and the band hashes of the previous
// frame, so that a frame redraws only the 16-row bands whose content changed. The frame is drawn
// into memory a lender gives it where there is one (the screen's image), else into its own.
// There is no graphics device: the surface operations answer constants.
#pragma once

#include <cstdint>
#include <expected>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "render/backend.h"
#include "render/scene.h"
#include "render_software/backend_resources.h"
#include "render_software/frame_lender.h"
#include "render_software/text_rasterizer.h"
#include "render_software/text_system.h"

namespace vexa::render_software {

struct SoftwareBackendConfig {
  render::FontSettings font;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  double scale = 1.0;
};

// What the last render drew, against which the next one finds its changed bands.
struct PreviousFrame {
  std::vector<std::uint64_t> band_hashes;
  std::uint32_t clear = 0;  // a colour_word
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

class SoftwareBackend final : public render::RenderBackend {
 public:
  static constexpr std::uint32_t kBandHeight = 16;
  static constexpr std::uint32_t kMaxTextureSize = 8192;

  // Builds the rasteriser first; its error text is handed back unchanged. The lender is asked for
  // the memory of every frame; while it lives, the backend keeps no frame of its own.
  static std::expected<std::unique_ptr<SoftwareBackend>, std::string> create(
      SoftwareBackendConfig config, TextRasterizerFactory factory,
      std::weak_ptr<FrameLender> lender = {});

  void resize_surface(std::uint32_t width, std::uint32_t height) override;
  render::FrameStatus acquire_frame() override;
  void render(const render::Scene& scene, const render::ClearColor& clear) override;
  std::optional<render::FramePixels> frame_pixels() override;
  bool redraw_on_activate() override;
  void suspend() override;
  std::expected<bool, std::string> recreate_surface() override;
  void trim_caches() override;
  void collect_released() override;
  void resize(std::uint32_t width, std::uint32_t height, double scale) override;
  std::uint32_t max_texture_size() override;

  render::VertexBatch create_vertex_batch(std::string_view label) override;
  void update_vertex_batch(std::uint32_t id, std::span<const ColorVertex> vertices) override;
  render::ShapeBatch create_shape_batch(std::string_view label) override;
  void update_shape_batch(std::uint32_t id, std::span<const ShapeVertex> vertices) override;
  render::ImageBatch create_image_batch(std::string_view label) override;
  void update_image_batch(std::uint32_t id, std::span<const ImageVertex> vertices) override;
  render::Texture create_texture(std::string_view label, std::uint32_t width,
                                 std::uint32_t height, std::uint32_t row_stride,
                                 std::span<const std::uint8_t> pixels) override;
  void update_texture(std::uint32_t id, std::uint32_t row_stride,
                      std::span<const std::uint8_t> pixels) override;
  render::Texture render_to_texture(const render::Scene& scene,
                                    const render::ClearColor& clear) override;

  render::FontSizeRule font_size_rule() override;
  bool font_has_glyph(std::string_view grapheme) override;
  render::CellMetrics cell_metrics(float font_px) override;
  std::optional<render::EmojiMetrics> emoji_metrics(float font_px) override;
  void layout_changed() override;
  void set_font(const render::FontSettings& font) override;

  render::TextLayer create_text_layer() override;
  void resize_text_layer(std::uint32_t id, std::uint64_t rows) override;
  void clear_text_layer(std::uint32_t id) override;
  void set_text_row(std::uint32_t id, std::uint64_t row, std::span<const render::TextCell> cells,
                    render::TextRowSpec spec) override;
  bool resources_lost() override;

  // For tests: the pools and the text system as the frame walk sees them.
  const BackendResources& resources() const { return resources_; }
  const TextSystem& text_system() const { return *text_; }
  const render::ReleaseQueueRef& release_queue() const { return queue_; }

 private:
  SoftwareBackend(std::unique_ptr<TextRasterizer> rasterizer, SoftwareBackendConfig config,
                  TextRasterizerFactory factory, std::weak_ptr<FrameLender> lender);

  void prepare_text(const render::Scene& scene);
  // Draws the scene into rows [y0, y1) of a width x height buffer.
  void render_span(const render::Scene& scene, std::uint32_t clear, std::uint32_t* pixels,
                   std::uint32_t width, std::uint32_t height, std::uint32_t overhang,
                   std::uint32_t y0, std::uint32_t y1);
  void hash_bands(const render::Scene& scene, std::uint32_t overhang);
  // Points frame_ at the memory this frame is drawn into; memory that does not hold the last
  // frame has every band drawn.
  void choose_frame_memory();

  std::weak_ptr<FrameLender> lender_;
  // The last frame: a loan (loan_serial_ its serial) or pixels_ (loan_serial_ 0).
  std::span<std::uint32_t> frame_;
  std::uint64_t loan_serial_ = 0;
  std::vector<std::uint32_t> pixels_;
  // The first frame's buffer where nothing lends one, allocated and its pages touched on a thread
  // of its own while the rest of the start goes on: for a maximised window that is megabytes of
  // page faults.
  std::future<std::vector<std::uint32_t>> first_pixels_;
  std::vector<render::DamageRect> damage_;
  std::vector<std::uint64_t> band_scratch_;
  std::unique_ptr<TextSystem> text_;
  BackendResources resources_;
  std::optional<PreviousFrame> previous_;
  TextRasterizerFactory factory_;
  render::ReleaseQueueRef queue_;
  std::uint32_t width_ = 0;
  std::uint32_t height_ = 0;
  double scale_ = 1.0;
  std::uint64_t texture_generation_ = 0;
  // Reused through a frame by vertex draws that use a prefix of their batch.
  std::vector<Primitive> primitive_scratch_;
};

}  // namespace vexa::render_software
