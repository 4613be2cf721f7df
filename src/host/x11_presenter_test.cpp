// The X11 present path on a real X server: a frame's damaged bands, and only those, reach the
// screen; a frame after an invalidation or a move goes whole, and so does the first one into an
// image made ahead. The software backend's frames drawn into the lent image show their colours,
// with a shared image and without one.
// gtest goes before Xlib, whose macros (None, Bool) would break it.
#include <gtest/gtest.h>

#include "host/testing/test_display.h"
#include "host/x11_presenter.h"
#include "render/pixel_format.h"
#include "render_software/software_backend.h"
#include "render_software/testing/backend_fixture.h"

#include <gdk/x11/gdkx.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace vexa::host {
namespace {

constexpr uint32_t kRed = render::frame_pixel(0xFF, 0, 0);
constexpr uint32_t kGreen = render::frame_pixel(0, 0xFF, 0);
constexpr uint32_t kBlue = render::frame_pixel(0, 0, 0xFF);

struct Frame {
  uint32_t width, height;
  std::vector<uint32_t> pixels;
  std::vector<render::DamageRect> damage;

  Frame(uint32_t w, uint32_t h, uint32_t fill) : width(w), height(h), pixels(size_t{w} * h, fill) {}
  void fill_rows(uint32_t y0, uint32_t y1, uint32_t value) {
    std::fill(pixels.begin() + size_t{y0} * width, pixels.begin() + size_t{y1} * width, value);
  }
  render::FramePixels view() const { return {pixels, uint64_t{width} * height * 4, damage, width, height}; }
};

// A row of the screen as 0xRRGGBB words, from the root window (the frame's window is a child of
// the toplevel, and only the root shows what is on the screen whatever the depths).
std::vector<unsigned long> screen_row(GtkWidget* window, int x, int y, int width) {
  GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(window));
  Display* dpy = gdk_x11_display_get_xdisplay(gdk_surface_get_display(surface));
  XSync(dpy, False);
  Window child = 0;
  int rx = 0, ry = 0;
  XTranslateCoordinates(dpy, gdk_x11_surface_get_xid(surface), DefaultRootWindow(dpy), x, y, &rx, &ry, &child);
  XImage* image = XGetImage(dpy, DefaultRootWindow(dpy), rx, ry, static_cast<unsigned>(width), 1, AllPlanes, ZPixmap);
  std::vector<unsigned long> out;
  if (image == nullptr) return out;
  for (int i = 0; i < width; ++i) out.push_back(XGetPixel(image, i, 0) & 0xFFFFFF);
  XDestroyImage(image);
  return out;
}

unsigned long pixel_at(GtkWidget* window, int x, int y) {
  const auto row = screen_row(window, x, y, 1);
  return row.empty() ? 0xDEADBEEF : row[0];
}

// The pixel once it is `expected`, the main loop running meanwhile (it handles the exposures of
// a window that became viewable after the put), or what it is after a few seconds.
unsigned long pixel_once(GtkWidget* window, int x, int y, unsigned long expected) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  unsigned long seen = pixel_at(window, x, y);
  while (seen != expected && std::chrono::steady_clock::now() < deadline) {
    g_main_context_iteration(nullptr, FALSE);
    seen = pixel_at(window, x, y);
  }
  return seen;
}

// A presenter opened on the display, and a shown toplevel to attach it to.
class X11PresenterTest : public ::testing::Test {
 protected:
  explicit X11PresenterTest(const std::vector<std::string>& server_options = {})
      : display("us", server_options) {}
  void SetUp() override {
    ASSERT_TRUE(gtk_init_check());
    presenter = X11Presenter::open(gdk_display_get_default());
    ASSERT_TRUE(presenter);
    window = gtk_window_new();
    gtk_window_set_default_size(GTK_WINDOW(window), 80, 60);
    gtk_window_present(GTK_WINDOW(window));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (!gtk_widget_get_mapped(window) && std::chrono::steady_clock::now() < deadline) {
      g_main_context_iteration(nullptr, FALSE);
    }
    ASSERT_TRUE(gtk_widget_get_mapped(window));
  }
  bool attach() { return presenter->attach(gtk_native_get_surface(GTK_NATIVE(window))); }
  void TearDown() override {
    presenter.reset();
    if (window != nullptr) gtk_window_destroy(GTK_WINDOW(window));
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
  }

  testing::TestDisplay display;
  GtkWidget* window = nullptr;
  std::shared_ptr<X11Presenter> presenter;  // the backend's lender
};

// A display without MIT-SHM, as a server on another machine is: the image is the program's own
// memory, put by copying it into the request.
class X11PresenterWithoutShmTest : public X11PresenterTest {
 protected:
  X11PresenterWithoutShmTest() : X11PresenterTest({"-extension", "MIT-SHM"}) {}
};

// Two frames of the software backend drawn into the presenter's image: the first shows whole in
// its colours, the second redraws one band in place and leaves the others as they were drawn.
void shows_frames_drawn_in_its_image(const std::shared_ptr<X11Presenter>& presenter,
                                     GtkWidget* window) {
  constexpr uint32_t width = 32, height = 48;
  auto backend = render_software::SoftwareBackend::create(
      {{{"fixed"}, render::FontWeight::regular}, width, height, 1.0},
      render_software::testing::fixed_metrics_factory(
          {}, std::make_shared<render_software::testing::RasterizerLog>()),
      presenter);
  ASSERT_TRUE(backend);
  render_software::SoftwareBackend& b = **backend;
  render::VertexBatch top = b.create_vertex_batch("vexa-test");
  render::VertexBatch bottom = b.create_vertex_batch("vexa-test");
  top.upload(b, render_software::testing::rect_vertices(0, 0, width, 16, {1, 0.5f, 0, 1}));
  bottom.upload(b, render_software::testing::rect_vertices(0, 32, width, height, {0, 0.25f, 1, 1}));
  render::Scene scene;
  scene.push(render::PlaneList::GridFill, render_software::testing::vertices_item(top));
  scene.push(render::PlaneList::GridFill, render_software::testing::vertices_item(bottom));
  const render::ClearColor clear{0.5, 0.5, 0.5, 1.0};

  b.render(scene, clear);
  auto frame = b.frame_pixels();
  ASSERT_TRUE(frame);
  const auto image = presenter->lend(width, height);
  ASSERT_TRUE(image);
  EXPECT_EQ(frame->pixels.data(), image->pixels.data()) << "drawn into the image";
  EXPECT_TRUE(presenter->present(*frame, 0, 0));
  EXPECT_EQ(pixel_once(window, 0, 0, 0xFF8000u), 0xFF8000u);
  EXPECT_EQ(pixel_at(window, 0, 20), 0x808080u);
  EXPECT_EQ(pixel_at(window, width - 1, height - 1), 0x0040FFu);

  top.upload(b, render_software::testing::rect_vertices(0, 0, width, 16, {0, 1, 0.5f, 1}));
  b.render(scene, clear);
  frame = b.frame_pixels();
  ASSERT_TRUE(frame);
  ASSERT_EQ(frame->damage.size(), 1u);
  EXPECT_EQ(frame->damage[0].height, 32u) << "the top rectangle's bands, not the bottom one's";
  EXPECT_TRUE(presenter->present(*frame, 0, 0));
  EXPECT_EQ(pixel_once(window, 0, 0, 0x00FF80u), 0x00FF80u);
  // The image, put whole, still holds the bands drawn with the first frame.
  presenter->invalidate();
  EXPECT_TRUE(presenter->present(*frame, 0, 0));
  EXPECT_EQ(pixel_at(window, 0, 20), 0x808080u);
  EXPECT_EQ(pixel_at(window, width - 1, height - 1), 0x0040FFu);
}

TEST_F(X11PresenterTest, PutsOnlyTheDamagedBands) {
  Frame frame(32, 24, kRed);
  frame.damage = {{0, 0, 32, 8}};
  EXPECT_FALSE(presenter->present(frame.view(), 2, 3)) << "nothing is put before the window";
  ASSERT_TRUE(attach());
  EXPECT_FALSE(attach()) << "one window";
  // The first frame goes whole; the toplevel may become viewable only after it, and then the
  // exposure is repainted from what was put.
  EXPECT_TRUE(presenter->present(frame.view(), 2, 3));
  EXPECT_EQ(pixel_once(window, 2, 3, 0xFF0000u), 0xFF0000u);
  EXPECT_EQ(pixel_once(window, 33, 26, 0xFF0000u), 0xFF0000u);

  // Pixels outside the damage changed too, but only the band is put.
  frame.fill_rows(0, 24, kBlue);
  frame.fill_rows(8, 16, kGreen);
  frame.damage = {{0, 8, 32, 8}};
  EXPECT_TRUE(presenter->present(frame.view(), 2, 3));
  EXPECT_EQ(screen_row(window, 2, 3 + 8, 32), std::vector<unsigned long>(32, 0x00FF00u));
  EXPECT_EQ(pixel_at(window, 2, 3 + 7), 0xFF0000u);
  EXPECT_EQ(pixel_at(window, 2, 3 + 16), 0xFF0000u);
  frame.damage = {};
  EXPECT_FALSE(presenter->present(frame.view(), 2, 3));

  presenter->invalidate();
  EXPECT_TRUE(presenter->present(frame.view(), 2, 3));
  EXPECT_EQ(pixel_at(window, 2, 3), 0x0000FFu);

  // Moved, the frame goes whole at its new place.
  frame.fill_rows(0, 24, kGreen);
  EXPECT_TRUE(presenter->present(frame.view(), 5, 3));
  EXPECT_EQ(pixel_at(window, 5, 3), 0x00FF00u);
  EXPECT_EQ(pixel_at(window, 5, 3 + 23), 0x00FF00u);
}

// The server answers each shared put, so a later frame needs no round trip to know it may write
// the image again.
TEST_F(X11PresenterTest, TheServerAnswersEachPut) {
  ASSERT_TRUE(attach());
  Frame frame(32, 24, kRed);
  ASSERT_TRUE(presenter->present(frame.view(), 0, 0));
  ASSERT_TRUE(presenter->puts_pending());
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (presenter->puts_pending() && std::chrono::steady_clock::now() < deadline) {
    g_main_context_iteration(nullptr, FALSE);
  }
  EXPECT_FALSE(presenter->puts_pending());
  frame.fill_rows(0, 24, kGreen);
  frame.damage = {{0, 0, 32, 24}};
  EXPECT_TRUE(presenter->present(frame.view(), 0, 0));
  EXPECT_EQ(pixel_once(window, 0, 0, 0x00FF00u), 0x00FF00u);
}

// An image made ahead of the window (and made again for a size predicted better) takes the
// first frame whole at the window's corner; a frame of another size gets an image of its own.
TEST_F(X11PresenterTest, AnImageMadeAheadTakesTheFirstFrame) {
  presenter->prepare(64, 48);
  ASSERT_TRUE(attach());
  presenter->prepare(32, 24);

  Frame frame(32, 24, kRed);
  frame.damage = {{0, 0, 32, 8}};
  EXPECT_TRUE(presenter->present(frame.view(), 0, 0));
  EXPECT_EQ(pixel_once(window, 0, 0, 0xFF0000u), 0xFF0000u);
  EXPECT_EQ(pixel_once(window, 31, 23, 0xFF0000u), 0xFF0000u) << "the window has the frame's size";

  Frame larger(40, 30, kGreen);
  larger.damage = {{0, 0, 40, 30}};
  EXPECT_TRUE(presenter->present(larger.view(), 0, 0));
  EXPECT_EQ(pixel_once(window, 39, 29, 0x00FF00u), 0x00FF00u);
}

TEST_F(X11PresenterTest, ShowsFramesDrawnIntoItsSharedImage) {
  ASSERT_TRUE(attach());
  shows_frames_drawn_in_its_image(presenter, window);
  EXPECT_TRUE(presenter->puts_pending()) << "the image was shared";
}

TEST_F(X11PresenterWithoutShmTest, ShowsFramesDrawnIntoItsOwnImage) {
  ASSERT_TRUE(attach());
  shows_frames_drawn_in_its_image(presenter, window);
  EXPECT_FALSE(presenter->puts_pending());
}

}  // namespace
}  // namespace vexa::host
