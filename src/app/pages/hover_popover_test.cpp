// The hover popover's timers: shown 500 ms after the pointer rests on an element, hidden after
// a time that grows with the text, not shown again there until the pointer moves on.
#include "app/pages/hover_popover.h"

#include <gtest/gtest.h>

namespace vexa::app {
namespace {

using base::Duration;

// Kind 1 belongs to a tab, so its index counts; kind 3 ignores the index.
const OverlayTarget kClose = ChromePartTarget{1, {}, 0};
const OverlayTarget kNewTab = ChromePartTarget{3, {}, 0};

OverlayTip tip(std::string text) { return OverlayTip{std::move(text), std::nullopt, {}}; }

TEST(HoverPopover, LifetimeCountsCharactersOfTextAndLabel) {
  struct Case {
    std::string text;
    std::optional<std::string> label;
    std::uint64_t ms;
  };
  // The first case is 10 + 6 characters, so 2000 + 50 * 16 = 2800 ms. The 200 characters would
  // give 12,000 ms and are cut to 8000.
  const Case cases[] = {
      {"Close tab!", "Ctrl+W", 2800},
      {std::string(200, 'x'), std::nullopt, 8000},
      {"", std::nullopt, 2000},
      // "⇧" is three bytes and one character.
      {"Close tab!", "Ctrl+⇧+W", 2000 + 50 * (10 + 8)},
      {std::string(40'000, 'x'), std::string(40'000, 'y'), 8000},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(tip_lifetime({c.text, c.label, {}}).as_millis(), c.ms) << c.text.size();
  }
}

TEST(HoverPopover, ShowsAfterTheRestHidesAndStaysDismissedUntilAnotherElement) {
  HoverPopover popover;
  base::Instant t{100, 0};
  // False, since the rest only starts the delay and nothing on screen has changed yet.
  EXPECT_FALSE(popover.rest_on(kClose, tip("Close tab"), t, {5, 5}));
  EXPECT_EQ(popover.deadline(), t + Duration::from_millis(500));
  EXPECT_FALSE(popover.tick(t + Duration::from_millis(400), {6, 6}));
  EXPECT_FALSE(popover.shown());
  // The tick comes 100 ms after the deadline, and the anchor is the pointer position given to this
  // tick, not the one given when the rest began.
  EXPECT_TRUE(popover.tick(t + Duration::from_millis(600), {7, 7}));
  ASSERT_TRUE(popover.shown());
  EXPECT_EQ(popover.shown()->text, "Close tab");
  EXPECT_EQ(popover.anchor(), (PointerPosition{7, 7})) << "placed where the pointer rested";

  // Moving within the element keeps the popover where it appeared.
  EXPECT_FALSE(popover.rest_on(kClose, tip("Close tab"), t + Duration::from_millis(700), {9, 9}));
  EXPECT_EQ(popover.anchor(), (PointerPosition{7, 7}));

  // The lifetime counts from the tick that showed the popover, so t moves to that moment. The nine
  // characters of "Close tab" give 2450 ms, and a tick exactly at the deadline already hides it.
  t = t + Duration::from_millis(600);
  EXPECT_TRUE(popover.tick(t + tip_lifetime(tip("Close tab")), {7, 7}));
  EXPECT_FALSE(popover.shown());
  // Resting on the dismissed element sets no timer, so the later tick has nothing to show either.
  EXPECT_FALSE(popover.rest_on(kClose, tip("Close tab"), t + Duration::from_millis(20000), {7, 7}));
  EXPECT_FALSE(popover.tick(t + Duration::from_millis(30000), {7, 7}));
  EXPECT_FALSE(popover.shown()) << "a timed-out popover does not come back";

  const base::Instant later = t + Duration::from_millis(40000);
  // Another element clears the dismissal and starts a fresh delay of 500 ms.
  popover.rest_on(kNewTab, tip("New tab"), later, {30, 5});
  EXPECT_TRUE(popover.tick(later + Duration::from_millis(500), {30, 5}));
  EXPECT_EQ(popover.shown()->text, "New tab");
}

TEST(HoverPopover, MovingToAnotherElementRestartsTheDelayAndNothingCloses) {
  HoverPopover popover;
  const base::Instant t{100, 0};
  popover.rest_on(kClose, tip("Close tab"), t, {});
  popover.tick(t + Duration::from_millis(500), {});
  ASSERT_TRUE(popover.shown());
  // The old text leaves the screen as soon as the pointer rests on another element, hence true,
  // although the new one is not due yet.
  EXPECT_TRUE(popover.rest_on(kNewTab, tip("New tab"), t + Duration::from_millis(600), {}));
  EXPECT_FALSE(popover.shown());
  // The delay restarted at 600 ms, so 1000 ms is too early and 1100 ms is the first moment that
  // shows the new text.
  EXPECT_FALSE(popover.tick(t + Duration::from_millis(1000), {}));
  EXPECT_TRUE(popover.tick(t + Duration::from_millis(1100), {}));
  EXPECT_EQ(popover.shown()->text, "New tab");

  // Tabs are told apart by index; a tab's close button of another dock is another element.
  EXPECT_FALSE(same_element(ChromePartTarget{1, {}, 0}, ChromePartTarget{1, {}, 1}));
  // The dock path is compared as well: equal kind and index in docks {0} and {1} are two elements.
  EXPECT_FALSE(same_element(ChromePartTarget{1, {0}, 0}, ChromePartTarget{1, {1}, 0}));
  EXPECT_TRUE(same_element(ChromePartTarget{3, {}, 0}, ChromePartTarget{3, {}, 7}));
  // Both hold the number 1, but they are different variant alternatives and so never the same
  // element.
  EXPECT_FALSE(same_element(SearchButtonTarget{1}, ChromePartTarget{1, {}, 0}));

  // Resting on nothing closes the popover at once and leaves no timer running.
  EXPECT_TRUE(popover.rest_on(std::nullopt, std::nullopt, t + Duration::from_millis(2000), {}));
  EXPECT_FALSE(popover.shown());
  EXPECT_EQ(popover.deadline(), std::nullopt);
}

}  // namespace
}  // namespace vexa::app
