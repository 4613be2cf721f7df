// A test whose peer (sshd's test user, a Podman service) could not start: skipped on a
// developer's machine, failed under CI (the environment variable CI set), where every peer must
// start and a skip would pass a broken set-up as green.
//   if (!user) VEXA_PEER_MISSING() << "needs root to make the test user";
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>

namespace vexa::test_support {

inline bool running_in_ci() {
  const char* ci = std::getenv("CI");
  return ci != nullptr && ci[0] != '\0';
}

inline ::testing::TestPartResult::Type peer_missing_result() {
  return running_in_ci() ? ::testing::TestPartResult::kFatalFailure : ::testing::TestPartResult::kSkip;
}

}  // namespace vexa::test_support

#define VEXA_PEER_MISSING() \
  return GTEST_MESSAGE_("The peer could not start", ::vexa::test_support::peer_missing_result())
