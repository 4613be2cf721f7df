// Font settings over fake shells and the recording renderer: a weight, size or text scale picked
// on the Theme page reaches every open pane and every new tab at once, and leaving the page
// unsaved puts the saved fonts back.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "app/app_core.h"
#include "app/model/dock_tree.h"
#include "app/model/testing/key_events.h"
#include "app/model/window_state.h"
#include "app/pages/settings_pages.h"
#include "app/testing/shell_app.h"
#include "render/testing/recording_backend.h"
#include "terminal/terminal.h"

namespace vexa::app {
namespace {

using testing::char_key;

class FontSettingsTest : public testing::ShellApp {
 protected:
  FontSettingsTest() : ShellApp(true) { register_settings_pages(*app_); }
  void new_tab() { chord(modifier::ctrl | modifier::shift, char_key("T", KeyCode::KeyT)); }
  void zoom_in() { chord(modifier::ctrl | modifier::shift, char_key("+", KeyCode::Equal)); }
  void preview(const render::AppearanceSettings& appearance) {
    app_->perform_settings_action(SettingsAction{SettingsAction::PreviewAppearance{appearance}});
  }
  std::vector<float> sizes() {
    std::vector<float> out;
    for_each_session(app_->window_state().dock_root, [&](Session& s) {
      if (s.kind == SessionKind::Terminal) out.push_back(s.font_size);
    });
    return out;
  }
  bool font_set(std::string_view line) {
    return std::ranges::find(backend_->log, line) != backend_->log.end();
  }
  // The recording backend's pixels a point.
  static constexpr float kPoint = 4.0f / 3.0f;
};

TEST_F(FontSettingsTest, APickedSizeWeightAndScaleReachEveryPaneAndNewTabs) {
  new_tab();
  const std::uint16_t columns = active().terminal->size().columns;
  render::AppearanceSettings a = app_->settings().appearance();
  a.font_size = 15.0f;
  a.font_weight = render::FontWeight::semibold;
  preview(a);
  EXPECT_EQ(sizes(), (std::vector<float>{15.0f * kPoint, 15.0f * kPoint}));
  EXPECT_TRUE(font_set("set_font Cascadia Mono weight=2")) << "the new weight is the renderer's";
  EXPECT_LT(active().terminal->size().columns, columns) << "larger cells, fewer columns";
  EXPECT_EQ(active().cell_metrics, backend_->cell_metrics(15.0f * kPoint));
  new_tab();
  EXPECT_FLOAT_EQ(active().font_size, 15.0f * kPoint) << "a new tab takes the new size";

  a.terminal_text_scale = 10;  // 1.50
  preview(a);
  EXPECT_FLOAT_EQ(active().font_size, 15.0f * kPoint * 1.5f);
}

// A zoomed pane keeps its zoom over the new size; closing the page unsaved brings the saved
// size back to every pane.
TEST_F(FontSettingsTest, ZoomedPanesKeepTheirZoomAndAnUnsavedPreviewGoes) {
  new_tab();
  zoom_in();
  const float zoomed = active().font_size;
  const float saved = 12.0f * kPoint;
  LaunchRequest theme;
  theme.applet = Applet::Theme;
  ASSERT_TRUE(app_->launch(theme));
  render::AppearanceSettings a = app_->settings().appearance();
  a.font_size = 24.0f;
  preview(a);
  EXPECT_EQ(sizes(), (std::vector<float>{24.0f * kPoint, zoomed * 2.0f}));
  app_->close_current_page();
  EXPECT_EQ(sizes(), (std::vector<float>{saved, zoomed}));
  EXPECT_FALSE(font_set("set_font Cascadia Mono weight=1")) << "the weight never changed";
}

}  // namespace
}  // namespace vexa::app
