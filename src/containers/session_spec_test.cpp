// Session specs: the host defaults, and the validation rules as one table in their order (the
// first broken rule decides), DNS lists included.
#include "containers/session_spec.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace vexa::containers {
namespace {

using asio::ip::make_address;

TEST(SessionSpecTest, HostDefaults) {
  struct Case {
    std::uint64_t memory_mb;
    std::uint32_t processors;
    std::uint32_t want_memory;
    std::uint32_t want_processors;
  };
  for (const Case& c : std::vector<Case>{{65536, 8, 32768, 8},
                                         {3, 0, 1, 1},
                                         {1, 2, 2048, 2},
                                         {0, 2, 2048, 2},
                                         {std::uint64_t{1} << 33, 2, 4294967295u, 2}}) {
    SCOPED_TRACE(c.memory_mb);
    const SessionSpec spec = session_spec_defaults("vexa-dev", "/var/lib/vexa", c.memory_mb, c.processors);
    EXPECT_EQ(spec.memory_mb, c.want_memory);
    EXPECT_EQ(spec.processors, c.want_processors);
    EXPECT_EQ(spec.disk_mb, 1'048'576u);
    EXPECT_EQ(spec.boot_timeout, (base::Duration{30, 0}));
    EXPECT_TRUE(std::holds_alternative<dns_choices::Machine>(spec.dns));
  }
}

TEST(SessionSpecTest, ValidationInOrder) {
  using Change = std::function<void(SessionSpec&)>;
  struct Case {
    const char* name;
    Change change;
    std::optional<std::string_view> error;
  };
  const auto servers = [](std::vector<const char*> texts) {
    std::vector<asio::ip::address> addresses;
    for (const char* text : texts) addresses.push_back(make_address(text));
    return DnsChoice{dns_choices::Servers{addresses}};
  };
  const std::vector<Case> cases = {
      {"the defaults", [](SessionSpec&) {}, std::nullopt},
      {"255 units", [](SessionSpec& s) { s.name = std::string(255, 'a'); }, std::nullopt},
      {"256 units", [](SessionSpec& s) { s.name = std::string(256, 'a'); }, "a session's name is empty or too long"},
      {"128 astral characters", [](SessionSpec& s) {
         s.name.clear();
         for (int i = 0; i < 128; ++i) s.name += "\xF0\x9F\x98\x80";
       }, "a session's name is empty or too long"},
      {"empty name", [](SessionSpec& s) { s.name.clear(); }, "a session's name is empty or too long"},
      {"name with a slash", [](SessionSpec& s) { s.name = "a/b"; }, "a session's name is not a folder's name"},
      {"dot dot", [](SessionSpec& s) { s.name = ".."; }, "a session's name is not a folder's name"},
      {"relative storage", [](SessionSpec& s) { s.storage = "var/lib"; }, "a session's storage is not an absolute path"},
      {"relative storage and no memory", [](SessionSpec& s) {
         s.storage = "x";
         s.memory_mb = 0;
       }, "a session's storage is not an absolute path"},
      {"no processors", [](SessionSpec& s) { s.processors = 0; }, "a session has no processors, memory or disk"},
      {"no disk", [](SessionSpec& s) { s.disk_mb = 0; }, "a session has no processors, memory or disk"},
      {"no time to start", [](SessionSpec& s) { s.boot_timeout = {}; }, "a session has no time to start"},
      {"a nanosecond to start", [](SessionSpec& s) { s.boot_timeout = {0, 1}; }, std::nullopt},
      {"no idle time", [](SessionSpec& s) { s.idle_timeout = {}; }, std::nullopt},
      {"this computer's DNS", [](SessionSpec& s) { s.dns = dns_choices::Computer{}; }, std::nullopt},
      {"no servers", [&](SessionSpec& s) { s.dns = servers({}); }, "one to three DNS servers"},
      {"four servers", [&](SessionSpec& s) { s.dns = servers({"10.0.0.1", "10.0.0.2", "10.0.0.3", "10.0.0.4"}); },
       "one to three DNS servers"},
      {"loopback", [&](SessionSpec& s) { s.dns = servers({"127.0.0.1"}); }, "a DNS server is the VM's own loopback"},
      {"loopback then unspecified", [&](SessionSpec& s) { s.dns = servers({"::1", "0.0.0.0"}); },
       "a DNS server is no host's address"},
      {"multicast", [&](SessionSpec& s) { s.dns = servers({"10.0.0.1", "224.0.0.5"}); },
       "a DNS server is no host's address"},
      {"broadcast", [&](SessionSpec& s) { s.dns = servers({"255.255.255.255"}); }, "a DNS server is no host's address"},
      {"IPv6 multicast", [&](SessionSpec& s) { s.dns = servers({"ff02::1"}); }, "a DNS server is no host's address"},
      {"two good servers", [&](SessionSpec& s) { s.dns = servers({"10.0.0.1", "2001:db8::1"}); }, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SessionSpec spec = session_spec_defaults("vexa-dev", "/var/lib/vexa", 8192, 4);
    c.change(spec);
    const auto valid = validate_session_spec(spec);
    ASSERT_EQ(valid.has_value(), !c.error.has_value());
    if (c.error) {
      EXPECT_EQ(valid.error(), invalid(*c.error));
    }
  }
}

}  // namespace
}  // namespace vexa::containers
