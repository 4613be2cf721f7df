#include "render/session_status_overlay.h"

#include <gtest/gtest.h>

#include <string>

#include "base/fake_time_source.h"
#include "render/renderer.h"
#include "render/testing/recording_backend.h"

namespace vexa::render {
namespace {

const UiPalette& palette() {
  static const UiPalette p = build_ui_palette(AppearanceSettings::defaults(true), true);
  return p;
}

constexpr CellMetrics kCell{8, 16, 12, 4};

std::string row_text(const std::vector<OverlayCell>& row) {
  std::string out;
  for (const OverlayCell& cell : row) out += cell.text;
  return out;
}

SessionStatusRecord card(std::string_view message, std::optional<std::string_view> detail = {},
                         std::uint8_t tone = kStatusToneInfo,
                         PixelRect pane = {100, 40, 800, 400}) {
  return draw_session_status_overlay({message, detail, tone, {}}, palette(), pane, kCell, 0, 12.0f);
}

// The card hugs the pane's top-right corner a cell in from its edge, half a cell down, at least
// 46 columns wide; the mark and the message open its first row, the detail follows.
TEST(SessionStatusOverlay, CardInTheTopRightCornerWithMarkMessageAndDetail) {
  const SessionStatusRecord r = card("Shell exited", "code 3");
  ASSERT_EQ(r.rows.size(), 2u);
  EXPECT_EQ(row_text(r.rows[0]), "iShell exited");
  EXPECT_EQ(r.rows[0][0].column, 0);
  EXPECT_EQ(r.rows[0][0].color, palette().accent_text.color.packed);
  EXPECT_EQ(r.rows[0][1].column, 2) << "the message starts after the mark and a space";
  EXPECT_EQ(r.rows[0][1].style, 1) << "bold";
  EXPECT_EQ(row_text(r.rows[1]), "code 3");
  EXPECT_EQ(r.rows[1][0].color, palette().text.color.packed);
  EXPECT_EQ(r.panel.width, 46u * 8 + 2 * 8);
  EXPECT_EQ(r.panel.x + r.panel.width, 100u + 800 - 8);
  EXPECT_EQ(r.panel.y, 40u + 8);
  EXPECT_EQ(r.panel.height, 2u * 16 + 2 * 8);
  EXPECT_EQ(r.grid.x + r.grid.pad_left, r.panel.x + 8);
}

// Words wrap greedily to the text width; a word wider than a whole line is broken; an error
// shows "!" in the attention colour; blank lines make no empty rows.
// A server's message cannot steer the card: its controls are blanks between words.
TEST(SessionStatusOverlay, ControlsInTheMessageSeparateWords) {
  const SessionStatusRecord r = card("refused\x1b[2J\tby\xc2\x9b" "host", "wide \u4e2d");
  ASSERT_EQ(r.rows.size(), 2u);
  EXPECT_EQ(row_text(r.rows[0]), "irefused [2J by host");
  ASSERT_EQ(r.rows[1].size(), 6u);
  EXPECT_EQ(r.rows[1][5].width, 2) << "a wide character keeps its two cells";
}

TEST(SessionStatusOverlay, WrapsByWordsAndMarksErrors) {
  const PixelRect pane{0, 0, 20 * 8, 400};
  const SessionStatusRecord r =
      card("connection refused by peer\n\nabcdefghijklmnopqrstuvwxyz", {}, kStatusToneError, pane);
  const std::uint32_t width = r.grid.columns - 2;
  std::vector<std::string> texts;
  for (const auto& row : r.rows) texts.push_back(row_text(row));
  ASSERT_GE(texts.size(), 4u);
  EXPECT_EQ(texts[0].substr(0, 1), "!");
  EXPECT_EQ(r.rows[0][0].color, palette().danger.color.packed);
  for (std::size_t i = 1; i < r.rows.size(); ++i) {
    EXPECT_LE(r.rows[i].back().column + r.rows[i].back().width, 2 + width) << texts[i];
    EXPECT_EQ(r.rows[i].front().column, 2u);
  }
  EXPECT_EQ(texts[0], "!connection");
  EXPECT_EQ(texts[1], "refused by peer") << "as many words as fit the 15 columns";
  std::string joined;
  for (std::size_t i = 0; i < texts.size(); ++i) joined += (i == 0 ? texts[i].substr(1) : texts[i]);
  std::erase(joined, ' ');
  EXPECT_EQ(joined, "connectionrefusedbypeerabcdefghijklmnopqrstuvwxyz") << "every character kept";
  for (const std::string& t : texts) EXPECT_FALSE(t.empty());
}

// Text beyond the row budget ends in dots on the last row that fits; an empty pane gets no card.
TEST(SessionStatusOverlay, OverflowEndsInDotsAndAnEmptyPaneHasNoRows) {
  std::string many;
  for (int i = 0; i < 40; ++i) many += "line" + std::to_string(i) + "\n";
  const SessionStatusRecord r = card(many);
  ASSERT_EQ(r.rows.size(), 11u) << "at most eleven rows";
  EXPECT_TRUE(row_text(r.rows.back()).ends_with("...")) << row_text(r.rows.back());

  EXPECT_TRUE(card("x", {}, kStatusToneInfo, {5, 5, 0, 100}).rows.empty());
  const SessionStatusRecord narrow = card("hello", {}, kStatusToneInfo, {0, 0, 12, 100});
  EXPECT_EQ(narrow.grid.columns, 1u) << "a pane narrower than two cells gets one column";
}

// Progress draws a track and a fill along the bottom edge inside the border; out-of-range
// values are clamped.
// The buttons go under the text after a blank row, from the indent, with their hit rectangles;
// they take rows from the text's budget and a third of a cell of bottom padding.
TEST(SessionStatusOverlay, ButtonRowUnderTheTextWithHitRectangles) {
  const PixelRect pane{100, 40, 800, 400};
  SessionStatusView view{"Shell exited", "code 3", kStatusToneError, {}};
  view.buttons = {{"Reconnect", 0, true, false, false}, {"Close", std::nullopt, false, false, true}};
  const SessionStatusRecord r = draw_session_status_overlay(view, palette(), pane, kCell, 0, 12.0f);
  ASSERT_EQ(r.rows.size(), 4u) << "message, detail, a blank row, the buttons";
  EXPECT_EQ(row_text(r.rows[3]), "ReconnectClose");
  ASSERT_EQ(r.button_rects.size(), 2u);
  const PixelRect reconnect = r.button_rects[0];
  EXPECT_GE(reconnect.x, r.grid.x + 2 * 8) << "from the indent";
  EXPECT_EQ(reconnect.width, (9u + 2) * 8);
  EXPECT_GT(r.button_rects[1].x, reconnect.x + reconnect.width) << "one blank column between";
  EXPECT_EQ(r.panel.height, 4u * 16 + r.grid.pad_top + 8 + 16 / 3);
  EXPECT_FALSE(r.shapes.empty());
  EXPECT_EQ(status_button_at(r, reconnect.x + 2.0f, reconnect.y + 2.0f), 0u);
  EXPECT_EQ(status_button_at(r, r.panel.x + 1.0f, r.panel.y + 1.0f), std::nullopt);
  EXPECT_EQ(status_overlay_content(r, palette()).shapes.size(), r.shapes.size());

  // A long message keeps room for the buttons.
  std::string words;
  for (int i = 0; i < 200; ++i) words += "word ";
  view.message = words;
  const SessionStatusRecord full = draw_session_status_overlay(view, palette(), pane, kCell, 0, 12.0f);
  EXPECT_LE(full.rows.size(), 11u);
  EXPECT_EQ(row_text(full.rows.back()), "ReconnectClose");
}

TEST(SessionStatusOverlay, ProgressBarAlongTheBottom) {
  SessionStatusRecord r = card("Copying");
  EXPECT_TRUE(status_overlay_content(r, palette()).shapes.empty());
  for (const float progress : {0.5f, 1.5f, -0.2f}) {
    r.progress = progress;
    const OverlayContent content = status_overlay_content(r, palette());
    ASSERT_EQ(content.shapes.size(), 2u);
    const PixelRect& track = content.shapes[0].rect;
    const PixelRect& fill = content.shapes[1].rect;
    EXPECT_EQ(track.x, r.panel.x + 1);
    EXPECT_EQ(track.y + track.height, r.panel.y + r.panel.height - 1);
    EXPECT_EQ(track.height, 2u);
    const float clamped = std::clamp(progress, 0.0f, 1.0f);
    EXPECT_EQ(fill.width, static_cast<std::uint32_t>(std::lround(track.width * clamped)));
    EXPECT_EQ(content.shapes[1].color, palette().accent.rgba);
  }
}

// Slots are made up to the index content asks for and kept hidden below it; a clear past the
// end makes nothing; removal moves the later slots down. Shown slots of the status layer are drawn
// in the plane after the moving tabs, hidden ones not at all.
TEST(OverlaySlots, SetClearRemoveAndDrawInTheirPlane) {
  auto time = std::make_shared<base::FakeTimeSource>();
  auto owned = std::make_unique<testing::RecordingBackend>();
  testing::RecordingBackend* backend = owned.get();
  Renderer renderer(std::move(owned), 800, 600, 1.0, base::clock_new(time), palette());
  EXPECT_FALSE(renderer.set_overlay(0, OverlayLayer::SessionStatus, std::nullopt));
  EXPECT_TRUE(renderer.overlay_layer(OverlayLayer::SessionStatus).empty());

  const OverlayContent content = status_overlay_content(card("Shell exited"), palette());
  EXPECT_FALSE(renderer.set_overlay(2, OverlayLayer::SessionStatus, content));
  const auto& slots = renderer.overlay_layer(OverlayLayer::SessionStatus);
  ASSERT_EQ(slots.size(), 3u);
  EXPECT_FALSE(slots[0].shown());
  EXPECT_TRUE(slots[2].shown());
  EXPECT_EQ(backend->text_rows(slots[2].text().text_layer().id()).at(0).text, "iShell exited");
  EXPECT_EQ(backend->vertices(slots[2].edges().id()).size(), 24u) << "four edges";

  const auto top_items = [&](std::size_t plane) {
    const Scene scene = renderer.build_scene({}, time->monotonic_now());
    return scene.planes().at(plane).list(PlaneList::Top).size();
  };
  EXPECT_EQ(top_items(3), 3u) << "surface, text and edges; no fills without progress";
  EXPECT_EQ(top_items(1), 0u);

  renderer.remove_overlay(0, OverlayLayer::SessionStatus);
  ASSERT_EQ(slots.size(), 2u);
  EXPECT_TRUE(slots[1].shown()) << "the shown slot moved down";
  renderer.set_overlay(1, OverlayLayer::SessionStatus, std::nullopt);
  EXPECT_FALSE(slots[1].shown());
  EXPECT_EQ(top_items(3), 0u);
}

}  // namespace
}  // namespace vexa::render
