#include "host/shells/container_terminal.h"

#include <gtest/gtest.h>

namespace vexa::host::shells {
namespace {

std::string through(std::initializer_list<std::string_view> reads) {
  char previous = 0;
  session::Bytes out;
  for (const std::string_view read : reads) append_log_bytes(read, previous, out);
  return std::string(out.begin(), out.end());
}

TEST(ContainerLogBytes, BareLineFeedsBecomeCrLfAcrossReads) {
  EXPECT_EQ(through({"a\nb"}), "a\r\nb");
  EXPECT_EQ(through({"a\r\nb"}), "a\r\nb");
  EXPECT_EQ(through({"a\r", "\nb"}), "a\r\nb");
  EXPECT_EQ(through({"a\n\n"}), "a\r\n\r\n");
  EXPECT_EQ(through({"a", "\n", "\n"}), "a\r\n\r\n");
}

TEST(ContainerTerminalTarget, OnlyContainerKindsAreContainerTabs) {
  EXPECT_FALSE(container_terminal_target(session::LoginShell{"/bin/sh"}));
  const auto shell = container_terminal_target(session::ContainerShell{"web", "abc", ""});
  ASSERT_TRUE(shell);
  EXPECT_FALSE(std::get<container_targets::Shell>(*shell).shell);
  const auto logs = container_terminal_target(session::ContainerLogs{"web logs", "abc"});
  ASSERT_TRUE(logs);
  EXPECT_EQ(std::get<container_targets::Logs>(*logs).id, "abc");
}

}  // namespace
}  // namespace vexa::host::shells
