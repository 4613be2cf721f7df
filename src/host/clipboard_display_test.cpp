// The clipboard on a real X server against xclip: text both ways (CR LF read as LF), a PNG
// offered by another program read back byte for byte, a JPEG read as PNG, and the primary
// selection written for other programs.
#include "host/clipboard.h"

#include "host/glib_ptr.h"
#include "host/testing/child_process.h"
#include "host/testing/main_loop.h"
#include "host/testing/test_display.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtk/gtk.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <vector>

namespace vexa::host {
namespace {

using testing::TestDisplay;

// Runs the main loop until the future is ready (a peer may be asking us for the clipboard).
template <class T>
T spin_until(std::future<T>& future) {
  testing::run_main_loop_until(
      [&] { return future.wait_for(std::chrono::milliseconds(0)) == std::future_status::ready; },
      std::chrono::seconds(20));
  return future.get();
}

std::string xclip(const TestDisplay& display, const std::string& arguments) {
  std::promise<std::string> out;
  std::future<std::string> answer = out.get_future();
  std::thread peer([&] {
    out.set_value(testing::run_child({"/bin/sh", "-c", "xclip " + arguments}, display.environment()).out);
    g_main_context_wakeup(nullptr);  // the answer came on this thread: the loop hears of it
  });
  std::string text = spin_until(answer);
  peer.join();
  return text;
}

std::optional<std::vector<std::uint8_t>> read(Clipboard& clipboard, const std::string& type) {
  std::optional<std::optional<std::vector<std::uint8_t>>> got;
  clipboard.read(type, [&](std::optional<std::vector<std::uint8_t>> bytes) { got = std::move(bytes); });
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!got && std::chrono::steady_clock::now() < deadline) g_main_context_iteration(nullptr, TRUE);
  return got.value_or(std::nullopt);
}

std::vector<std::uint8_t> picture(const char* format) {
  auto pixbuf = GObjectPtr<GdkPixbuf>::adopt(gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, 64, 48));
  gdk_pixbuf_fill(pixbuf.get(), 0x3366ccff);
  gchar* data = nullptr;
  gsize size = 0;
  EXPECT_TRUE(gdk_pixbuf_save_to_buffer(pixbuf.get(), &data, &size, format, nullptr, nullptr));
  std::vector<std::uint8_t> bytes(data, data + size);
  g_free(data);
  return bytes;
}

std::string temp_file(const std::string& name, const std::vector<std::uint8_t>& bytes) {
  const std::string path = ::testing::TempDir() + name;
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  return path;
}

class ClipboardDisplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(gtk_init_check());
    clipboard_ = std::make_unique<Clipboard>(gdk_display_get_default());
  }
  // xclip stays behind to serve what it took; its output must not hold our pipe open.
  // Waits until the clipboard offers the type: GDK hears of a new owner from the main loop.
  void offer(const std::string& arguments, const std::string& type) {
    display_.run({"/bin/sh", "-c", "xclip -selection clipboard " + arguments + " >/dev/null 2>&1"});
    GdkClipboard* clipboard = gdk_display_get_clipboard(gdk_display_get_default());
    testing::run_main_loop_until(
        [&] {
          return gdk_content_formats_contain_mime_type(gdk_clipboard_get_formats(clipboard),
                                                       type.c_str());
        },
        std::chrono::seconds(10));
  }
  TestDisplay display_;
  std::unique_ptr<Clipboard> clipboard_;
};

TEST_F(ClipboardDisplayTest, TextBothWaysWithLineFeeds) {
  const std::string file = temp_file("vexa-clip.txt", {'a', '\r', '\n', 'b', '\r', 'c', '\n'});
  offer("-i '" + file + "'", "text/plain;charset=utf-8");
  const auto text = read(*clipboard_, "text/plain;charset=utf-8");
  ASSERT_TRUE(text.has_value());
  EXPECT_EQ(std::string(text->begin(), text->end()), "a\nb\nc\n");

  ASSERT_TRUE(clipboard_->write_text("copied\ttext\n"));
  EXPECT_EQ(xclip(display_, "-o -selection clipboard"), "copied\ttext\n");
  clipboard_->write_primary_text("word");
  EXPECT_EQ(xclip(display_, "-o -selection primary"), "word");
}

TEST_F(ClipboardDisplayTest, PngComesAsOfferedAndJpegAsPng) {
  const std::vector<std::uint8_t> png = picture("png");
  offer("-t image/png -i '" + temp_file("vexa-clip.png", png) + "'", "image/png");
  const auto formats = clipboard_->available_formats();
  EXPECT_NE(std::find(formats.begin(), formats.end(), "image/png"), formats.end());
  EXPECT_EQ(read(*clipboard_, "image/png"), png);
  EXPECT_EQ(read(*clipboard_, "image/jpeg"), std::nullopt);

  offer("-t image/jpeg -i '" + temp_file("vexa-clip.jpg", picture("jpeg")) + "'", "image/jpeg");
  const auto converted = read(*clipboard_, "IMAGE/PNG");
  ASSERT_TRUE(converted.has_value());
  ASSERT_GE(converted->size(), 8u);
  EXPECT_EQ(std::string(converted->begin() + 1, converted->begin() + 4), "PNG");
}

}  // namespace
}  // namespace vexa::host
