/*
 * Draws a bar with one tab into a recording backend and reads the backend's log to tell whether
 * the title's characters came out as built-in shapes or as ordinary text.
 */
#include "render/chrome_view.h"

#include <gtest/gtest.h>

#include "render/testing/fake_tabs.h"
#include "render/testing/recording_backend.h"
#include "render/testing/test_palette.h"

namespace vexa::render {
namespace {

using testing::FakeTab;
using testing::FakeTabs;
using testing::test_palette;

// The vertex count of the last upload of the bar's built-in glyphs.
std::size_t builtin_vertices(const testing::RecordingBackend& backend) {
  std::size_t n = 0;
  for (const std::string& line : backend.log) {
    const std::size_t at = line.find("vexa-ui-builtin-vertices n=");
    if (line.starts_with("update_vertex_batch") && at != std::string::npos) {
      // The searched text is 27 characters long, so parsing starts at the first digit after `n=`;
      // change both together.
      n = std::stoul(line.substr(at + 27));
    }
  }
  return n;
}

TEST(ChromeViewTest, BoxAndPowerlineCellsInTitlesAreDrawnAsShapes) {
  struct Case {
    const char* title;
    bool shapes;
  };
  const Case cases[] = {
      {"main", false},
      {"\xee\x82\xb0 main \xe2\x94\x82", true},  // U+E0B0 and U+2502
  };
  for (const Case& c : cases) {
    // A new backend for each title keeps the uploads logged for one case from counting in the
    // next.
    testing::RecordingBackend backend;
    ChromeView view(backend, test_palette());
    FakeTab tab(c.title);
    FakeTabs tabs;
    tabs.slots = {&tab};
    const ChromeViewInput input{tab_bar_layout(1, {0, 0, 1000, 300}, 1.0, 10, 16, {}, true),
                                {10, 16, 12, 4}, 16.0f, 1.0, 0.0f};
    view.draw(backend, test_palette(), tabs, input, {});
    EXPECT_EQ(builtin_vertices(backend) > 0, c.shapes) << c.title;
  }
}

}  // namespace
}  // namespace vexa::render
