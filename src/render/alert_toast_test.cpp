/*
 * Checks toast geometry, row contents and hit testing with a fixed 10 by 20 px cell, so the
 * expected pixels can be worked out by hand. Each test builds a model, passes it through the toast
 * helper to draw_alert_toast, and reads the returned layout; nothing is rendered. The expected
 * numbers follow from the padding, margins and limits in the drawing code and must change with
 * them.
 */
#include "render/alert_toast.h"

#include <gtest/gtest.h>

#include <string>

#include "render/overlay_text.h"

namespace vexa::render {
namespace {

const UiPalette kPalette = build_ui_palette(AppearanceSettings::defaults(true), true);
constexpr CellMetrics kCell{10, 20, 16, 4};
constexpr PixelRect kArea{0, 0, 1200, 800};

// Joins cell texts without the empty columns between them, so chips and note run together and
// their positions are not checked by it.
std::string text_of(const std::vector<OverlayCell>& row) {
  std::string out;
  for (const OverlayCell& cell : row) out += cell.text;
  return out;
}

std::optional<AlertToastLayout> toast(const AlertToastModel& model, PixelRect area = kArea,
                                      bool portrait = false) {
  return draw_alert_toast(kPalette, model, area, portrait, 14.0f, kCell);
}

TEST(AlertToast, BottomRightFortyFourColumnsWithShowAndDismiss) {
  const auto t = toast({"  build  ", "Dismiss", std::nullopt, "rang the bell", std::nullopt, "Show",
                        "Ctrl+Shift+J", kToastOutside});
  ASSERT_TRUE(t);
  const PixelRect r = t->content.rect;
  // 44 text columns plus one column of padding on each side.
  EXPECT_EQ(r.width, 46u * 10);
  EXPECT_EQ(r.x, 1200u - 460 - 10);
  EXPECT_EQ(r.y + r.height, 800u - 10) << "half a cell above the bottom";
  // Title, body and one button row; the note shares the button row and adds none.
  ASSERT_EQ(t->content.text_rows.size(), 3u);
  EXPECT_EQ(text_of(t->content.text_rows[0]), "build");
  EXPECT_EQ(text_of(t->content.text_rows[2]), "ShowDismissCtrl+Shift+J");
  ASSERT_EQ(t->buttons.size(), 2u);
  EXPECT_EQ(t->buttons[0].kind, kToastShow);
  const PixelRect dismiss = t->buttons[1].rect;
  EXPECT_EQ(alert_toast_part(*t, dismiss.x + 1.0f, dismiss.y + 1.0f), kToastDismiss);
  // In the top-right padding, where there is no button, the card itself is hit; two pixels further
  // right is already outside, as the right edge is exclusive.
  EXPECT_EQ(alert_toast_part(*t, r.x + r.width - 2.0f, r.y + 2.0f), kToastBody);
  EXPECT_EQ(alert_toast_part(*t, r.x + r.width + 0.0f, r.y + 2.0f), kToastOutside);
  EXPECT_EQ(t->bar.y + t->bar.height + 1, r.y + r.height) << "the bar along the bottom edge";
}

TEST(AlertToast, LongTextsAreCutAndABlankTitleShowsNothing) {
  EXPECT_FALSE(toast({" \t ", "Dismiss", std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                      std::nullopt, kToastOutside}));
  // Far beyond the shaping limit, so this goes through both the byte cut and the column cut: 43
  // letters and the ellipsis fill the 44 columns.
  const std::string title(40'000, 't');
  std::string body;
  for (int i = 0; i < 60; ++i) body += "word ";
  // The same text serves as subtitle and body, so the subtitle row must vanish, and a 60-column
  // note cannot fit in 44 columns.
  const auto t = toast({title, "Dismiss", body, body, "waited 5s", std::nullopt, std::string(60, 'k'),
                        kToastOutside});
  ASSERT_TRUE(t);
  const auto& rows = t->content.text_rows;
  ASSERT_EQ(rows.size(), 1u + 3 + 1 + 1) << "title, three body lines, detail, one button row";
  EXPECT_EQ(right_edge(rows[0]), 44u);
  EXPECT_EQ(rows[0].back().text, "…");
  EXPECT_EQ(rows[3].back().text, "…") << "the third body line ends in an ellipsis";
  EXPECT_EQ(text_of(rows[4]), "waited 5s");
  EXPECT_EQ(text_of(rows[5]), "Dismiss") << "the note does not fit and the subtitle repeats the body";

  // Portrait: top centre.
  const auto p = toast({"x", "Dismiss", std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                        std::nullopt, kToastOutside},
                       {0, 0, 400, 900}, true);
  ASSERT_TRUE(p);
  EXPECT_EQ(p->content.rect.y, 10u);
  // 36 columns fit in 400 px, giving a 380 px card with 10 px on each side.
  EXPECT_EQ(p->content.rect.x, (400u - p->content.rect.width) / 2);
}

}  // namespace
}  // namespace vexa::render
