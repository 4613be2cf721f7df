// Key letters of button rows: first come, first served, letters and digits only, lower-cased.
#include "app/input/access_keys.h"

#include <gtest/gtest.h>

#include "app/model/page_requests.h"
#include "app/model/testing/key_events.h"
#include "app/pages/status_buttons.h"

namespace vexa::app {
namespace {

// Takes the labels by value so that a test can pass a braced list; a nullopt label stands for a
// button that gets no key.
std::vector<AccessKey> keys(std::vector<std::optional<std::string_view>> labels) {
  return assign_access_keys(labels);
}

TEST(AccessKeys, FirstComeFirstServed) {
  // Save takes s; Send finds s taken and moves on to e, Stop likewise to t. The first field is the
  // letter's position in its label, hence 1 for both.
  const auto a = keys({"Save", "Send", "Stop"});
  EXPECT_EQ(a[0], (AccessKey{0, U's'}));
  EXPECT_EQ(a[1], (AccessKey{1, U'e'}));
  EXPECT_EQ(a[2], (AccessKey{1, U't'}));
  EXPECT_EQ(keys({"Save", "Start"})[1], (AccessKey{1, U't'}));
  EXPECT_EQ(keys({"... !"})[0].key, std::nullopt);
  EXPECT_EQ(keys({"2 more"})[0], (AccessKey{0, U'2'}));
  EXPECT_EQ(keys({"\u00c4nderung"})[0], (AccessKey{0, U'\u00e4'}));
  EXPECT_EQ(keys({std::nullopt, "Close"})[0].key, std::nullopt);
  // The pressed key is matched by its lower case, so T finds t; the result is the button's index,
  // 2 for Stop, not a position in the label.
  EXPECT_EQ(button_for_key(a, U'T'), 2u);
  EXPECT_EQ(button_for_key(a, U'x'), std::nullopt);
}

TEST(AccessKeys, ACharacterWhoseLowerCaseIsSeveralStaysAsItIs) {
  // The full lower case of U+0130 is two code points, i and a combining dot above, which a
  // one-character key cannot hold.
  EXPECT_EQ(access_key_of(U'\u0130'), U'\u0130');
  EXPECT_EQ(access_key_of(U'\u00c4'), U'\u00e4');
  const auto dotted = keys({"\u0130zmir", "Iris"});
  EXPECT_EQ(dotted[0].key, U'\u0130');
  EXPECT_EQ(dotted[1].key, U'i');
  EXPECT_EQ(button_for_key(dotted, U'\u0130'), 0u);
  EXPECT_EQ(button_for_key(dotted, U'I'), 1u);
}

TEST(ChoiceSteps, KeysMoveRoundChooseAndCancel) {
  // The cases hold spans into this vector and the empty one below, so both must be named objects
  // that outlive the table.
  const auto three = keys({"Save", "Send", "Stop"});
  const std::vector<AccessKey> none;
  struct Case {
    const char* what;
    UiKey key;
    std::span<const AccessKey> items;
    std::optional<std::size_t> current;
    ChoiceOutcome outcome;
  };
  // The items' keys are s, e and t, so T chooses index 2 though 0 is current. Without a current
  // item, Next starts at 0 and Previous at 2.
  const Case cases[] = {
      {"activate chooses the current", ui_key::Activate, three, 1, choice::Choose{1}},
      {"activate without a current does nothing", ui_key::Activate, three, std::nullopt, choice::None{}},
      {"cancel", ui_key::Cancel, three, 0, choice::Cancel{}},
      {"next wraps from the last", ui_key::Next, three, 2, choice::Move{0}},
      {"next without a current", ui_key::Next, three, std::nullopt, choice::Move{0}},
      {"previous wraps from the first", ui_key::Previous, three, 0, choice::Move{2}},
      {"previous without a current takes the last", ui_key::Previous, three, std::nullopt, choice::Move{2}},
      {"next on no items", ui_key::Next, none, std::nullopt, choice::None{}},
      {"a capital chooses by its lower case", U'T', three, 0, choice::Choose{2}},
      {"a character no item has", U'x', three, 0, choice::None{}},
      {"other navigation keys do nothing", ui_key::Down, three, 0, choice::None{}},
  };
  for (const Case& c : cases) {
    const ChoiceOutcome got = step_choice_index(c.key, c.items, c.current);
    // Has to be an ASSERT: the std::get calls below throw when the expected outcome holds another
    // alternative than the one returned.
    ASSERT_EQ(got.index(), c.outcome.index()) << c.what;
    if (const auto* chose = std::get_if<choice::Choose>(&got)) {
      EXPECT_EQ(chose->index, std::get<choice::Choose>(c.outcome).index) << c.what;
    }
    if (const auto* moved = std::get_if<choice::Move>(&got)) {
      EXPECT_EQ(moved->index, std::get<choice::Move>(c.outcome).index) << c.what;
    }
  }
}

TEST(NavigationKeys, NamedKeysAltAndShiftF10) {
  using testing::char_key;
  using testing::named_key;
  struct Case {
    const char* what;
    KeyEvent event;
    std::uint32_t modifiers;
    std::optional<UiKey> key;
  };
  // Of the Alt rows only the left arrow yields a key, and Ctrl with a letter yields none; a plain
  // character comes back as its own code point.
  const Case cases[] = {
      {"alt+left is back", named_key(NamedKey::ArrowLeft), modifier::alt, ui_key::Back},
      {"alt+right is none", named_key(NamedKey::ArrowRight), modifier::alt, std::nullopt},
      {"alt+a is none", char_key("a"), modifier::alt, std::nullopt},
      {"left", named_key(NamedKey::ArrowLeft), 0, ui_key::Left},
      {"page down", named_key(NamedKey::PageDown), 0, ui_key::PageDown},
      {"backspace is back", named_key(NamedKey::Backspace), 0, ui_key::Back},
      {"shift+F10 is the menu", named_key(NamedKey::F10), modifier::shift, ui_key::Menu},
      {"F10 alone is none", named_key(NamedKey::F10), 0, std::nullopt},
      {"enter", named_key(NamedKey::Enter), 0, ui_key::Activate},
      {"shift+tab", named_key(NamedKey::Tab), modifier::shift, ui_key::Previous},
      {"a character", char_key("\u00e9"), 0, U'\u00e9'},
      {"ctrl+a is none", char_key("a"), modifier::ctrl, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(key_navigation_code(c.event, c.modifiers), c.key) << c.what;
}

TEST(AccessKeys, StatusButtonsCloseAndCancelGetNone) {
  // Close gets no key but keeps its place in the result, so indexes still match the buttons. Retry
  // finds r taken by Reconnect and falls to e at position 1.
  const auto k = status_action_access_keys(
      {StatusAction::Reconnect, StatusAction::Close, StatusAction::Retry});
  EXPECT_EQ(k[0], (AccessKey{0, U'r'}));
  EXPECT_EQ(k[1].key, std::nullopt);
  EXPECT_EQ(k[2], (AccessKey{1, U'e'}));
}

// Request numbers start at 2^48 and are never reused; renewing cancels the held request and a
// result of it is no longer awaited.
TEST(PageRequests, RenewingCancelsAndStaleResultsAreNotTaken) {
  RequestHolder holder;
  const auto [first, first_token] = holder.renew();
  EXPECT_GE(first, std::uint64_t{1} << 48);
  const auto [second, second_token] = holder.renew();
  EXPECT_EQ(second, first + 1);
  EXPECT_TRUE(first_token.is_cancelled());
  // Refusing the stale number must leave the second request awaited, or the next take would fail.
  EXPECT_FALSE(holder.take(first));
  EXPECT_TRUE(holder.take(second));
  EXPECT_FALSE(second_token.is_cancelled()) << "an answered request is not cancelled";
  // Declared outside the block so that the token outlives its holder and can be asked after the
  // holder is destroyed.
  std::optional<ssh_client::CancelToken> dropped;
  {
    RequestHolder closing;
    dropped = closing.renew().second;
  }
  EXPECT_TRUE(dropped->is_cancelled()) << "closing a page cancels its request";
  RequestSlot slot;
  // The value given to renew() comes back from take(). Renewing for details replaces the usage
  // request although the values differ; details then yields 0, which is a held value and not an
  // empty optional.
  const std::uint64_t usage = slot.renew(1).first;
  const std::uint64_t details = slot.renew(0).first;
  EXPECT_EQ(slot.take(usage), std::nullopt);
  EXPECT_EQ(slot.take(details), 0u);
}

}  // namespace
}  // namespace vexa::app
