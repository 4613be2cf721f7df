// Key letters of button rows: first come, first served, letters and digits only, lower-cased.
#include "app/access_keys.h"

#include <gtest/gtest.h>

#include "app/page_requests.h"
#include "app/status_buttons.h"

namespace vexa::app {
namespace {

std::vector<AccessKey> keys(std::vector<std::optional<std::string_view>> labels) {
  return assign_access_keys(labels);
}

TEST(AccessKeys, FirstComeFirstServed) {
  const auto a = keys({"Save", "Send", "Stop"});
  EXPECT_EQ(a[0], (AccessKey{0, U's'}));
  EXPECT_EQ(a[1], (AccessKey{1, U'e'}));
  EXPECT_EQ(a[2], (AccessKey{1, U't'}));
  EXPECT_EQ(keys({"Save", "Start"})[1], (AccessKey{1, U't'}));
  EXPECT_EQ(keys({"... !"})[0].key, std::nullopt);
  EXPECT_EQ(keys({"2 more"})[0], (AccessKey{0, U'2'}));
  EXPECT_EQ(keys({"\u00c4nderung"})[0], (AccessKey{0, U'\u00e4'}));
  EXPECT_EQ(keys({std::nullopt, "Close"})[0].key, std::nullopt);
  EXPECT_EQ(button_for_key(a, U'T'), 2u);
  EXPECT_EQ(button_for_key(a, U'x'), std::nullopt);
}

TEST(AccessKeys, StatusButtonsCloseAndCancelGetNone) {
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
  EXPECT_FALSE(holder.take(first));
  EXPECT_TRUE(holder.take(second));
  EXPECT_FALSE(second_token.is_cancelled()) << "an answered request is not cancelled";
  std::optional<ssh_client::CancelToken> dropped;
  {
    RequestHolder closing;
    dropped = closing.renew().second;
  }
  EXPECT_TRUE(dropped->is_cancelled()) << "closing a page cancels its request";
  RequestSlot slot;
  const std::uint64_t usage = slot.renew(1).first;
  const std::uint64_t details = slot.renew(0).first;
  EXPECT_EQ(slot.take(usage), std::nullopt);
  EXPECT_EQ(slot.take(details), 0u);
}

}  // namespace
}  // namespace vexa::app
