// Dropped and handed names reach bash and dash exactly as they are named, and names a shell
// could be tricked by are refused whole.
#include "app/pages/dropped_items.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace vexa::app {
namespace {

// Percent-encodes every byte but letters, digits and "/", as a file manager's URI list would.
std::string file_uri(std::string_view path) {
  std::string uri = "file://";
  for (const char c : path) {
    // Without the cast a byte above 7F could be negative, which isalnum does not allow and which
    // would print as more than two hex digits.
    const auto byte = static_cast<unsigned char>(c);
    if (std::isalnum(byte) || c == '/') {
      uri += c;
    } else {
      // Room for the percent sign, two digits and the closing NUL that snprintf writes.
      std::array<char, 4> hex{};
      std::snprintf(hex.data(), hex.size(), "%%%02X", byte);
      uri += hex.data();
    }
  }
  return uri;
}

// What the shell prints for `printf '%s\0' ` followed by the typed text.
std::string run_printf(const char* shell, const std::string& typed) {
  // The process id keeps test processes that run at the same time from sharing a script.
  const std::filesystem::path script =
      std::filesystem::temp_directory_path() / ("vexa-drop-" + std::to_string(::getpid()) + ".sh");
  // The text goes through a file so that the shell started by popen does not parse it too. The
  // temporary stream closes at the end of this statement, so the script is complete before it
  // runs.
  std::ofstream(script) << "printf '%s\\0' " << typed << "\n";
  const std::string command = std::string(shell) + " " + script.string();
  std::string out;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    std::array<char, 4096> buffer{};
    // Appends by length, because the output holds NUL bytes that would end a C string early.
    for (std::size_t n; (n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0;) out.append(buffer.data(), n);
    ::pclose(pipe);
  }
  std::filesystem::remove(script);
  return out;
}

// The shell's printf repeats its format for each argument, so each name comes back with a NUL
// after it. No file name can hold a NUL, so a name that was split, joined or expanded shows up as
// a difference.
TEST(DroppedItems, ShellsReadBackTheExactNames) {
  const std::vector<std::string> names = {
      "/tmp/plain.txt",  "/tmp/with space", "/tmp/it's", "/tmp/''",      "/tmp/$HOME",
      "/tmp/`id`",       "/tmp/a&b;c|d",    "/tmp/line\nbreak", "/tmp/\xc3\xa9t\xc3\xa9",
      "/tmp/-rf",        "/tmp/*",          "/tmp/back\\slash", "/tmp/\"q\"", "/tmp/~x",
  };
  std::vector<std::string> uris;
  std::string expected;
  for (const std::string& name : names) {
    uris.push_back(file_uri(name));
    // The NUL is added as a char; as a string literal it would add nothing.
    expected += name + '\0';
  }
  const auto typed = dropped_items_text(uris);
  ASSERT_TRUE(typed.has_value());
  EXPECT_TRUE(typed->ends_with("' "));
  for (const char* shell : {"bash", "dash"}) EXPECT_EQ(run_printf(shell, *typed), expected) << shell;
}

// Paths handed over by another program (a file manager's "Open with", a second start) take
// the same quoting without the URI step.
TEST(DroppedItems, HandedPathsReachTheShellsAsTheyAre) {
  // The entry -n has no leading slash: quoted_paths_text takes any path, and only the URI route
  // demands an absolute one.
  const std::vector<std::string> paths = {"/tmp/a b", "/tmp/it's", "/tmp/$(id)", "-n",
                                          "/tmp/line\nbreak"};
  std::string expected;
  for (const std::string& path : paths) expected += path + '\0';
  const auto typed = quoted_paths_text(paths);
  ASSERT_TRUE(typed.has_value());
  for (const char* shell : {"bash", "dash"})
    EXPECT_EQ(run_printf(shell, *typed), expected) << shell;
  // The first path alone would pass, so this shows that one bad name refuses the whole list.
  const std::vector<std::string> hostile = {"/tmp/ok", "/tmp/esc\x1b[2J"};
  const auto refused = quoted_paths_text(hostile);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error(), DropRefusal::ControlCharacter);
}

TEST(DroppedItems, QuotesEveryPathWithOneSpaceAfter) {
  // An empty path still yields a word of its own rather than vanishing from the command line.
  EXPECT_EQ(shell_quote_path(""), "'' ");
  EXPECT_EQ(shell_quote_path("/a"), "'/a' ");
  EXPECT_EQ(shell_quote_path("/tmp/it's here"), "'/tmp/it'\\''s here' ");
}

TEST(DroppedItems, RefusesTheWholeDrop) {
  struct Case {
    std::vector<std::string> uris;
    DropRefusal why;
  };
  // The first case puts a good item before the bad one. An encoded NUL and a broken percent escape
  // expect NotLocal, as they fail in the URI step before the control character check.
  const std::vector<Case> cases = {
      {{"file:///tmp/ok", "file:///tmp/tab%09name"}, DropRefusal::ControlCharacter},
      {{"file:///tmp/esc%1B%5B2J"}, DropRefusal::ControlCharacter},
      {{"file:///tmp/cr%0D"}, DropRefusal::ControlCharacter},
      {{"file:///tmp/del%7F"}, DropRefusal::ControlCharacter},
      {{"file:///tmp/csi%C2%9B"}, DropRefusal::ControlCharacter},
      {{"sftp://host/tmp/x"}, DropRefusal::NotLocal},
      {{"file:///tmp/bad%zz"}, DropRefusal::NotLocal},
      {{"file:///tmp/nul%00"}, DropRefusal::NotLocal},
  };
  for (const Case& c : cases) {
    const auto typed = dropped_items_text(c.uris);
    ASSERT_FALSE(typed.has_value()) << c.uris.back();
    EXPECT_EQ(typed.error(), c.why) << c.uris.back();
  }
  // The fallback text tells a refusal apart from the empty text that an empty drop gives.
  EXPECT_EQ(dropped_items_text({}).value_or("<refused>"), "");
}

}  // namespace
}  // namespace vexa::app
