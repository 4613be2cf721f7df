// Reading the configuration: files that contribute nothing, include depth and paths, argument
// splitting, and the settings rules that ssh -G cannot show (it refuses such files).
#include "transport/openssh_config.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <thread>

#include "base/testing/temp_dir.h"

namespace vexa::transport {
namespace {

using namespace std::chrono_literals;
using Reason = ConfigRefusal::Reason;

// Reads the files afresh on each call, so a test may rewrite ".ssh/config" and call this again to
// see the new text. The default user is "me", which is what a host gets when no User line takes
// effect. The refusals are dropped here, so a test that checks them calls read_openssh_config
// itself.
HostConfig config_for(const vexa::test_support::TempDir& dir, std::string_view alias) {
  return apply_config_block(read_openssh_config(dir.path() / ".ssh", "me"), alias);
}

TEST(OpenSshConfig, ArgumentsSplitLikeSsh) {
  const struct {
    std::string_view line;
    std::vector<std::string> args;
    bool ok;
  } cases[] = {
      {"a b  c", {"a", "b", "c"}, true},
      {"\"a b\" c", {"a b", "c"}, true},
      {"'single' x\"y z\"", {"single", "xy z"}, true},
      {"a\\ b", {"a b"}, true},
      {"\"say \\\"hi\\\"\"", {"say \"hi\""}, true},
      {"2200 # comment", {"2200"}, true},
      {"a#b", {"a#b"}, true},
      {"\"open", {}, false},
  };
  // The arguments are compared only when the split succeeds, because a false return promises
  // nothing about what is left in the output vector. The empty list in the unterminated-quote row
  // is therefore never checked.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    std::vector<std::string> args;
    EXPECT_EQ(detail::split_config_args(c.line, args), c.ok);
    if (c.ok) {
      EXPECT_EQ(args, c.args);
    }
  }
}

// The reading on a thread of its own, or none when it has not returned in time: a reading that
// blocks or never ends fails the test instead of hanging it (the thread is left behind).
std::optional<ConfigContext> read_in_time(const std::filesystem::path& ssh_dir) {
  // The promise is shared because the thread may outlive this call. After a timeout the thread's
  // copy of the pointer keeps the promise alive for a late set_value, and the folder is captured
  // by copy for the same reason.
  auto result = std::make_shared<std::promise<ConfigContext>>();
  std::future<ConfigContext> done = result->get_future();
  // Detached because a joinable std::thread ends the program when it is destroyed, and joining
  // would wait on the very reading that may never return. A future taken from a promise does not
  // block in its destructor, unlike one from std::async.
  std::thread([result, ssh_dir] {
    result->set_value(read_openssh_config(ssh_dir, "me"));
  }).detach();
  if (done.wait_for(20s) != std::future_status::ready) return std::nullopt;
  return done.get();
}

// A sparse file of that size: no disk space, all of it readable.
void write_sparse(const std::filesystem::path& path, off_t size) {
  // The temporary stream is flushed and closed at the end of this statement, so the size set next
  // is final. truncate then extends the file with a hole that reads as zero bytes.
  std::ofstream(path, std::ios::binary) << "Host inside\n";
  ASSERT_EQ(::truncate(path.c_str(), size), 0);
}

// Hostile files named by the configuration: each is refused, and named, without blocking and
// within the bounds, while the hosts around it still load.
struct HostileCase {
  const char* name;
  // Runs after the configuration is written and before it is read, to put the hostile files in
  // place.
  std::function<void(const vexa::test_support::TempDir&)> make;
  const char* include;  // the Include line's argument
  // Compared with ends_with, since the temporary folder in front of it differs from run to run.
  const char* refused;  // the end of the path refused for the reason
  Reason reason;

  // GoogleTest's printer hook, which must have this name.
  // NOLINTNEXTLINE(readability-identifier-naming)
  friend void PrintTo(const HostileCase& c, std::ostream* out) { *out << c.name; }
};

class HostileFiles : public ::testing::TestWithParam<HostileCase> {};

TEST_P(HostileFiles, AreRefusedWithinTheBounds) {
  const HostileCase& c = GetParam();
  vexa::test_support::TempDir dir;
  // The Include stands between two Host lines, so finding "before" first and "after" last shows
  // that the reading went on past the refused file.
  dir.write(".ssh/config", std::string("Host before\nInclude ") + c.include + "\nHost after\n");
  c.make(dir);
  const auto context = read_in_time(dir.path() / ".ssh");
  // Must be an ASSERT: the lines below dereference the optional, which is empty after a timeout.
  ASSERT_TRUE(context) << "the reading did not return";
  EXPECT_LE(context->files_read, kConfigFileLimit);
  EXPECT_LE(context->bytes_read, kConfigTotalByteLimit);
  ASSERT_FALSE(context->refused.empty());
  EXPECT_LE(context->refused.size(), kConfigRefusalsKept);
  // Looks for the first refusal with the expected reason rather than the first of all, so refusals
  // for other reasons may stand beside it.
  const auto named = std::find_if(context->refused.begin(), context->refused.end(),
                                  [&](const ConfigRefusal& r) { return r.reason == c.reason; });
  ASSERT_NE(named, context->refused.end());
  EXPECT_TRUE(named->path.ends_with(c.refused)) << named->path;
  const auto hosts = collect_config_hosts(*context);
  ASSERT_FALSE(hosts.empty());
  EXPECT_EQ(hosts.front(), "before");
  EXPECT_EQ(hosts.back(), "after");
}

INSTANTIATE_TEST_SUITE_P(
    OpenSshConfig, HostileFiles,
    ::testing::Values(
        HostileCase{"Fifo",
                    [](const auto& dir) {
                      // Opening a FIFO for reading normally blocks until a writer appears, and
                      // none ever does here.
                      ASSERT_EQ(::mkfifo((dir.path() / ".ssh/pipe").c_str(), 0600), 0);
                    },
                    "pipe", "/.ssh/pipe", Reason::NotRegularFile},
        HostileCase{"Device", [](const auto&) {}, "/dev/zero", "/dev/zero", Reason::NotRegularFile},
        HostileCase{"LinkToADevice",
                    [](const auto& dir) {
                      // The link's own path is expected in the refusal, not its target's, while
                      // the file type is judged by what the link leads to.
                      std::filesystem::create_symlink("/dev/zero", dir.path() / ".ssh/zero.conf");
                    },
                    "zero.conf", "/.ssh/zero.conf", Reason::NotRegularFile},
        HostileCase{"FanOut",
                    [](const auto& dir) {
                      // Three levels of this tree already name 10 + 100 + 1000 = 1110 files, over
                      // the limit of 1024, so the file count has to stop it before the depth alone
                      // would.
                      for (int i = 0; i < 10; ++i) {
                        dir.write(".ssh/inc/f" + std::to_string(i),
                                  "Include inc/*\nHost f" + std::to_string(i) + "\n");
                      }
                    },
                    "inc/*", "", Reason::TooManyFiles},
        HostileCase{
            "Oversized",
            [](const auto& dir) { write_sparse(dir.path() / ".ssh/big.conf", off_t{200} << 20); },
            "big.conf", "/.ssh/big.conf", Reason::TooLarge},
        HostileCase{"TooMuchInAll",
                    [](const auto& dir) {
                      std::filesystem::create_directories(dir.path() / ".ssh/part");
                      // Each file is 1048512 bytes, just under the limit for one file. Eight of
                      // them make 8388096, which leaves 512 bytes of the 8388608 allowed in all,
                      // enough for the short main file. The ninth, "8", is the one that goes over,
                      // provided the wildcard's matches are read in name order.
                      for (int i = 0; i < 9; ++i) {
                        write_sparse(dir.path() / ".ssh/part" / std::to_string(i),
                                     kConfigFileByteLimit - 64);
                      }
                    },
                    "part/*", "/.ssh/part/8", Reason::TotalTooLarge},
        HostileCase{"DeepChain",
                    [](const auto& dir) {
                      // The main file includes chain0, so chain7 is the eighth included file and
                      // chain8 the first one too deep. The chain runs on well past that point.
                      for (int i = 0; i < 40; ++i) {
                        dir.write(".ssh/chain" + std::to_string(i),
                                  "Include chain" + std::to_string(i + 1) + "\n");
                      }
                    },
                    "chain0", "/.ssh/chain8", Reason::TooDeep}),
    [](const ::testing::TestParamInfo<HostileCase>& info) { return std::string(info.param.name); });

TEST(OpenSshConfig, UnreadableFilesContributeNothing) {
  vexa::test_support::TempDir dir;
  // The byte 0xFF never occurs in UTF-8. It spoils only the User value, yet the whole file is
  // dropped, with its well-formed Host and Port lines.
  dir.write(".ssh/config", "Host bad\n  Port 1\n  User \xff\n");
  const auto binary = read_openssh_config(dir.path() / ".ssh", "me");
  EXPECT_TRUE(binary.items.empty());
  ASSERT_EQ(binary.refused.size(), 1U);
  EXPECT_EQ(binary.refused[0].reason, Reason::NotUtf8);
  dir.write(".ssh/config", "\xEF\xBB\xBFHost bom\n  User everyone\nHost other\n  Port 3\n");
  // The byte-order mark hides the first keyword: "bom" is no Host line, and the User line
  // below it stands before any Host line, so it applies to every alias.
  const auto context = read_openssh_config(dir.path() / ".ssh", "me");
  EXPECT_EQ(collect_config_hosts(context), std::vector<std::string>{"other"});
  EXPECT_EQ(apply_config_block(context, "other").user, "everyone");
  EXPECT_EQ(apply_config_block(context, "other").port, 3);
  // A missing configuration is no refusal: most users have none.
  const auto missing = read_openssh_config(dir.path() / "missing", "me");
  EXPECT_TRUE(missing.items.empty());
  EXPECT_TRUE(missing.refused.empty());
}

TEST(OpenSshConfig, RelativeIncludesAreBelowTheSshFolderAndNineFilesDeepIsTheLimit) {
  vexa::test_support::TempDir dir;
  dir.write(".ssh/config", "Include level1\n");
  for (int level = 1; level <= 9; ++level) {
    std::string body;
    // The Include goes ahead of the Host line so that it belongs to no Host block. Below "Host l1"
    // it would apply to l1 alone, and the ports of the deeper levels would not be found.
    if (level < 9) body += "Include ~/.ssh/level" + std::to_string(level + 1) + "\n";
    body += "Host l" + std::to_string(level) + "\n  Port " + std::to_string(1000 + level) + "\n";
    dir.write(".ssh/level" + std::to_string(level), body);
  }
  EXPECT_EQ(config_for(dir, "l1").port, 1001);
  EXPECT_EQ(config_for(dir, "l8").port, 1008);
  // The eighth included file's Include is not followed.
  EXPECT_EQ(config_for(dir, "l9").port, 22);
}

TEST(OpenSshConfig, SettingsThatDoNotReadLeaveRoomForLaterLines) {
  vexa::test_support::TempDir dir;
  dir.write(".ssh/config",
            "Host h\n  Port 70000\n  Port abc\n  HostName \"\"\n  IdentitiesOnly maybe\n"
            "  IdentitiesOnly yes\n  ProxyJump a,,b,c\n  IdentityFile %d/k\n  IdentityFile x%d\n"
            "  User \"unterminated\nHost h\n  Port 2022\n  HostName real\n");
  const HostConfig h = config_for(dir, "h");
  // 70000 is above 65535 and "abc" is no number, so neither settles the port and the second "Host
  // h" block supplies it. HostName works the same way, with the empty value passed over for
  // "real".
  EXPECT_EQ(h.port, 2022);
  EXPECT_EQ(h.hostname, "real");
  // Unlike the port, "maybe" does settle this setting: it counts as a no, and the later "yes"
  // comes too late.
  EXPECT_FALSE(h.identities_only);
  EXPECT_EQ(h.proxy_jump, (std::vector<std::string>{"a", "b", "c"}));
  // The unterminated quote voids the whole User line, which leaves the default user.
  EXPECT_EQ(h.user, "me");
  const std::string home = dir.path().string();
  // IdentityFile lines add up instead of the first one winning, and %d becomes the home folder
  // wherever it stands in the word.
  EXPECT_EQ(h.identity_files, (std::vector<std::string>{home + "/k", "x" + home}));
}

// The keepalive settings read as ssh reads them (a time with units, a plain count); a value that
// does not read leaves room for a later line, where ssh would refuse the whole file.
TEST(OpenSshConfig, KeepaliveSettingsReadLikeSsh) {
  using std::chrono::seconds;
  // Parts with units are summed, so "1m30s" is 60 + 30 = 90, and a number without a unit counts as
  // seconds. The largest value is 2147483647; one more does not read. "0" gives a value of zero,
  // which is distinct from no value.
  const struct {
    std::string_view interval;
    std::optional<seconds> seconds_read;
  } intervals[] = {
      {"5", seconds(5)},
      {"1m30s", seconds(90)},
      {"1m30", seconds(90)},
      {"10S", seconds(10)},
      {"2h", seconds(7200)},
      {"1w", seconds(604800)},
      {"+5", seconds(5)},
      {"0", seconds(0)},
      {"2147483647", seconds(2147483647)},
      {"2147483648", std::nullopt},
      {"5x", std::nullopt},
      {"m", std::nullopt},
      {"-1", std::nullopt},
      {"1m-5", std::nullopt},
  };
  vexa::test_support::TempDir dir;
  for (const auto& c : intervals) {
    SCOPED_TRACE(c.interval);
    dir.write(".ssh/config", "Host h\n  ServerAliveInterval " + std::string(c.interval) + "\n");
    EXPECT_EQ(config_for(dir, "h").server_alive_interval, c.seconds_read);
  }
  const struct {
    std::string_view count;
    std::optional<std::uint32_t> read;
  } counts[] = {{"2", 2},
                {"+2", 2},
                {"07", 7},
                {"0", 0},
                {"2147483647", 2147483647},
                {"2147483648", std::nullopt},
                {"-1", std::nullopt},
                {"x", std::nullopt}};
  for (const auto& c : counts) {
    SCOPED_TRACE(c.count);
    dir.write(".ssh/config", "Host h\n  ServerAliveCountMax " + std::string(c.count) + "\n");
    EXPECT_EQ(config_for(dir, "h").server_alive_count_max, c.read);
  }
  dir.write(".ssh/config",
            "Host h\n  ServerAliveInterval soon\n  ServerAliveCountMax many\nHost *\n  "
            "ServerAliveInterval 7\n"
            "  ServerAliveInterval 9\n  ServerAliveCountMax 1\n  ServerAliveCountMax 4\n");
  // The unreadable values under "Host h" are passed over, then the first readable line wins: 7
  // before 9, and below it 1 before 4.
  EXPECT_EQ(config_for(dir, "h").server_alive_interval, seconds(7));
  EXPECT_EQ(config_for(dir, "h").server_alive_count_max, 1u);
  dir.write(".ssh/config", "Host other\n  ServerAliveInterval 7\n");
  EXPECT_EQ(config_for(dir, "h").server_alive_interval, std::nullopt);
  EXPECT_EQ(config_for(dir, "h").server_alive_count_max, std::nullopt);
}

TEST(OpenSshConfig, MatchExecNeverRunsItsCommandAndNeverApplies) {
  vexa::test_support::TempDir dir;
  const auto marker = dir.path() / "ran";
  // touch would succeed, so running the command would both create the marker and let Port 1 apply.
  // The unknown criterion must likewise keep Port 2 out.
  dir.write(".ssh/config", "Match exec \"touch " + marker.string() + "\"\n  Port 1\n"
                           "Match nosuchcriterion x\n  Port 2\n");
  EXPECT_EQ(config_for(dir, "any").port, 22);
  EXPECT_FALSE(std::filesystem::exists(marker));
}

TEST(OpenSshConfig, ConcreteAliasesInFirstAppearanceOrder) {
  vexa::test_support::TempDir dir;
  dir.write(".ssh/extra.conf", "Host inner *.wild\n");
  dir.write(".ssh/config",
            "Host b a\nHost *.corp !neg\nHost a c\nInclude extra.conf\nHost ? Case case\n");
  // The second "a" is dropped, "inner" takes its place where the Include stands, and "Case" and
  // "case" stay two aliases.
  EXPECT_EQ(collect_config_hosts(read_openssh_config(dir.path() / ".ssh", "me")),
            (std::vector<std::string>{"b", "a", "c", "inner", "Case", "case"}));
}

TEST(OpenSshConfig, PatternTest) {
  // A pattern must cover the whole text, so "*.corp" fails on "x.corp.net". "*" may stand for
  // nothing, as in "a*b" against "ab", while "?" needs exactly one character. That character may
  // be several bytes: the last letter of the "caf?" text is two bytes in UTF-8.
  const struct {
    std::string_view pattern;
    std::string_view text;
    bool matches;
  } cases[] = {
      {"*", "", true},          {"a*b*c", "axxbyyc", true}, {"a*b", "ab", true},
      {"a?c", "abc", true},     {"a?c", "ac", false},       {"*.corp", "x.corp.net", false},
      {"caf?", "caf\xC3\xA9", true}, {"Host", "host", false}, {"a**", "a", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.pattern) + " ~ " + std::string(c.text));
    EXPECT_EQ(config_host_pattern_matches(c.pattern, c.text), c.matches);
  }
}

}  // namespace
}  // namespace vexa::transport
