/*
 * Tests the bar rules that need no window: typed text to address, printable filtering, navigation
 * reports and Tab order. The two focus tests run a new bar for each row of their table, so rows do
 * not affect each other. In those tables the buttons are 0 back, 1 forward and 2 reload.
 */
#include "app/browser/browser_bar.h"

#include <gtest/gtest.h>

#include "app/input/printable_text.h"

namespace vexa::app {
namespace {

TEST(BrowserBarTest, TypedTextBecomesAnAddress) {
  const struct {
    const char* typed;
    std::optional<std::string> address;
  } cases[] = {
      {"   ", std::nullopt},
      {"", std::nullopt},
      {" Wiki/Start ", "https://Wiki/Start"},
      {"news", "https://news"},
      {"hello world", "https://hello world"},
      {"about:blank", "about:blank"},
      {":8080", "https://:8080"},
      {"my host:80", "https://my host:80"},
      {"C:\\temp", "C:\\temp"},
      {"\u3000http://127.0.0.1:8000/\u00a0", "http://127.0.0.1:8000/"},
      {"view-source+x.y:z", "view-source+x.y:z"},
      {"mailto:a@b.test", "mailto:a@b.test"},
      // A host and a port, as browsers take them: plain HTTP.
      {"localhost:8080", "http://localhost:8080"},
      {"127.0.0.1:8000/a/b?c#d", "http://127.0.0.1:8000/a/b?c#d"},
      {"Wiki.Test:81?q", "http://Wiki.Test:81?q"},
      {"[::1]:8080/x", "http://[::1]:8080/x"},
      {"host-1.test:65535#top", "http://host-1.test:65535#top"},
      // Not a port: the part before ":" stays a scheme.
      {"localhost:65536", "localhost:65536"},
      {"localhost:80a", "localhost:80a"},
      {"localhost:", "localhost:"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(normalize_address_text(c.typed), c.address) << c.typed;
  }
}

TEST(BrowserBarTest, TypedAndPastedTextKeepsOnlyPrintableCharacters) {
  // One control character from each range: below the space, 0x80 to 0x9f, and 0x7f.
  EXPECT_EQ(printable_text("a\u0007b\u0085c\x7f"), "abc");
  EXPECT_EQ(printable_text("\r\n"), "");
}

TEST(BrowserBarTest, AnAddressReportLeavesTextTheUserIsTyping) {
  BrowserBarState bar;
  browser_bar_set_navigation(bar, "http://a.test/", false, false, true);
  EXPECT_EQ(base::text_field_text(bar.field), "http://a.test/");
  // Writing to the field does not mark it as edited; the flag on the next line is what holds back
  // the new address.
  base::text_field_set_text(bar.field, "typed");
  bar.editing = true;
  browser_bar_set_navigation(bar, "http://b.test/", true, false, false);
  EXPECT_EQ(base::text_field_text(bar.field), "typed");
  // The new address is remembered although the field does not show it, which lets the reset below
  // bring it back.
  EXPECT_EQ(bar.url, "http://b.test/");
  EXPECT_TRUE(bar.can_go_back);
  // A report without an address keeps the last one.
  browser_bar_set_navigation(bar, std::nullopt, true, false, false);
  EXPECT_EQ(bar.url, "http://b.test/");
  browser_bar_reset_text(bar);
  EXPECT_EQ(base::text_field_text(bar.field), "http://b.test/");
  EXPECT_FALSE(bar.editing);
  EXPECT_EQ(bar.focus, BarFocus{});
}

TEST(BrowserBarTest, FocusOnAButtonThatBecomesDisabledMovesOn) {
  using P = BarFocusPart;
  const struct {
    std::uint8_t focused;
    bool back, forward;
    BarFocus after;
  } cases[] = {
      {1, true, false, {P::Button, 2}},  // forward off: reload
      {0, false, true, {P::Button, 1}},  // back off, forward on: forward
      {0, false, false, {P::Button, 2}},
      {2, false, false, {P::Button, 2}},  // reload stays enabled
      {1, true, true, {P::Button, 1}},
  };
  for (const auto& c : cases) {
    BrowserBarState bar;
    // Both start enabled, so a false in a row is a button turning off under the focus.
    bar.can_go_back = bar.can_go_forward = true;
    bar.focus = {P::Button, c.focused};
    browser_bar_set_navigation(bar, std::nullopt, c.back, c.forward, false);
    // The cast prints the button as a number; a std::uint8_t would print as a character.
    EXPECT_EQ(bar.focus, c.after) << int(c.focused) << c.back << c.forward;
  }
}

TEST(BrowserBarTest, TabWalksTheEnabledButtonsThenTheFieldThenLeaves) {
  using P = BarFocusPart;
  // With forward off, Tab from button 0 goes to 2. With back off too, Shift+Tab from 2 finds no
  // button and leaves the bar.
  const struct {
    BarFocus from;
    bool back_enabled;
    bool backward;
    BarFocus to;
    std::optional<bool> left_backward;
  } cases[] = {
      // Forward is disabled throughout: it is skipped.
      {{P::Button, 0}, true, false, {P::Button, 2}, {}},
      {{P::Button, 2}, true, false, {P::Address, 0}, {}},
      {{P::Button, 2}, true, true, {P::Button, 0}, {}},
      {{P::Button, 0}, true, true, {}, true},
      {{P::Button, 2}, false, true, {}, true},
      {{P::Address, 0}, true, false, {}, false},
      {{P::Address, 0}, false, true, {P::Button, 2}, {}},
      {{}, true, true, {}, true},
      {{}, true, false, {}, false},
  };
  for (const auto& c : cases) {
    BrowserBarState bar;
    bar.can_go_back = c.back_enabled;
    bar.focus = c.from;
    const BarFocusMove move = browser_bar_move_focus(bar, c.backward);
    EXPECT_EQ(move.focus, c.to);
    // An empty value and false differ here: the first is a focus still in the bar, the second one
    // that left it forward.
    EXPECT_EQ(move.left_backward, c.left_backward);
  }
}

}  // namespace
}  // namespace vexa::app
