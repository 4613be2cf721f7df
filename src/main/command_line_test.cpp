/*
 * Checks the command line at two levels. One test runs the built program as a child process and
 * compares its exit status and both output streams exactly; the other calls parse_command_line
 * in-process and compares the CommandLine it returns. Each walks a table of cases, so a new
 * behaviour usually needs just a new row. The expected texts are written out here, not taken from
 * the functions under test, so a change of wording, limits or version has to be repeated here.
 */
#include "main/command_line.h"

#include "host/testing/child_process.h"

#include <gtest/gtest.h>

namespace vexa::main {
namespace {

using host::testing::environment_with;
using host::testing::run_child;

// Compared byte for byte, column padding included. The first three lines equal kVersion below,
// because the usage text starts with the version text, so the two strings change together.
const std::string kUsage =
    "vexa 1.1.0\n"
    "SSH terminal and SFTP client\n"
    "https://vexa.invalid/\n"
    "\n"
    "Usage: vexa [options] [file...]\n"
    "\n"
    "Options:\n"
    "  -h, --help                       Show this help and exit\n"
    "  -V, --version                    Show the version and exit\n"
    "\n"
    "Window:\n"
    "  --scale <n>                      Fix the display scale, from 0.25 to 8\n"
    "  --browser-user-data-dir <path>   Keep the browser's profile in this folder\n"
    "\n"
    "Environment:\n"
    "  VEXA_SCALE=<n>                   Same as --scale\n"
    "  VEXA_PHONE=1                     Start in the touch layout, with the key bar\n"
    "\n"
    "An option on the command line wins over its variable.\n";

const std::string kVersion = "vexa 1.1.0\nSSH terminal and SFTP client\nhttps://vexa.invalid/\n";

// The value is expected between quotes exactly as typed: for " 9 " the spaces stay in the message.
std::string invalid(const std::string& source, const std::string& value) {
  return "vexa: " + source + " must be a number from 0.25 to 8, not \"" + value + "\"\n";
}

// The program itself: arguments and VEXA_SCALE against status and both streams. None of these
// starts the window.
TEST(CommandLineTest, ProgramAnswersHelpVersionAndErrors) {
  // In these rows status 0 goes with text on standard output and status 2 with text on standard
  // error; the other stream must stay empty.
  struct Case {
    std::vector<std::string> args;
    std::string scale_variable;  // "-" leaves VEXA_SCALE unset
    int status;
    std::string out;
    std::string err;
  };
  // Several rows pin down order. "--version --help" and "--help -V" both give the usage, while
  // "--help --scale=9" is an error because the scan goes on after the help option. With "abc" in
  // the variable, help and version still succeed, but a start without arguments fails and names
  // VEXA_SCALE as the source.
  const Case cases[] = {
      {{"--help"}, "-", 0, kUsage, ""},
      {{"-h"}, "-", 0, kUsage, ""},
      {{"--version"}, "-", 0, kVersion, ""},
      {{"-V"}, "-", 0, kVersion, ""},
      {{"--version", "--help"}, "-", 0, kUsage, ""},
      {{"--help", "-V"}, "-", 0, kUsage, ""},
      {{"-v"}, "-", 2, "", "vexa: unknown option -v; --help lists them all\n"},
      {{"-H"}, "-", 2, "", "vexa: unknown option -H; --help lists them all\n"},
      {{"--help=x"}, "-", 2, "", "vexa: unknown option --help=x; --help lists them all\n"},
      {{"--version=1"}, "-", 2, "", "vexa: unknown option --version=1; --help lists them all\n"},
      {{"--Scale=2"}, "-", 2, "", "vexa: unknown option --Scale=2; --help lists them all\n"},
      {{"--\xff"}, "-", 2, "", "vexa: unknown option --\xff; --help lists them all\n"},
      {{"--scale"}, "-", 2, "", "vexa: --scale needs a value\n"},
      {{"--scale="}, "-", 2, "", "vexa: --scale needs a value\n"},
      {{"--scale", ""}, "-", 2, "", "vexa: --scale needs a value\n"},
      {{"--browser-user-data-dir"}, "-", 2, "", "vexa: --browser-user-data-dir needs a value\n"},
      {{"--browser-user-data-dir="}, "-", 2, "", "vexa: --browser-user-data-dir needs a value\n"},
      {{"--edge-user-data-dir="}, "-", 2, "", "vexa: --edge-user-data-dir needs a value\n"},
      {{"--scale=0.2"}, "-", 2, "", invalid("--scale", "0.2")},
      {{"--scale", "8.01"}, "-", 2, "", invalid("--scale", "8.01")},
      {{"--scale=nan"}, "-", 2, "", invalid("--scale", "nan")},
      {{"--scale=inf"}, "-", 2, "", invalid("--scale", "inf")},
      {{"--scale= 9 "}, "-", 2, "", invalid("--scale", " 9 ")},
      {{"--scale=1=2"}, "-", 2, "", invalid("--scale", "1=2")},
      {{"--scale", "--help"}, "-", 2, "", invalid("--scale", "--help")},
      {{"--scale=1", "--scale=x"}, "-", 2, "", invalid("--scale", "x")},
      {{"--help", "--bogus"}, "-", 2, "", "vexa: unknown option --bogus; --help lists them all\n"},
      {{"--help", "--scale=9"}, "-", 2, "", invalid("--scale", "9")},
      {{"--help"}, "abc", 0, kUsage, ""},
      {{"--version"}, "abc", 0, kVersion, ""},
      {{}, "abc", 2, "", invalid("VEXA_SCALE", "abc")},
      {{}, " 12 ", 2, "", invalid("VEXA_SCALE", " 12 ")},
  };
  for (const Case& c : cases) {
    // The program path comes first, as argv[0]; the parser's arguments are those after it.
    std::vector<std::string> argv{VEXA_PROGRAM};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    std::string trace;
    // Brackets make empty arguments and spaces visible in a failure: "--scale" followed by an
    // empty argument shows as "[--scale][]".
    for (const auto& a : c.args) trace += "[" + a + "]";
    SCOPED_TRACE(trace + " VEXA_SCALE=" + c.scale_variable);
    // A bare name without "=" stands for a variable that is not set, which differs from
    // "VEXA_SCALE=", set but empty.
    const auto env = environment_with(
        {c.scale_variable == "-" ? "VEXA_SCALE" : "VEXA_SCALE=" + c.scale_variable});
    const auto result = run_child(argv, env);
    // Expectations, not assertions, so one mismatch still reports the other two results and lets
    // the remaining cases run.
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.out, c.out);
    EXPECT_EQ(result.err, c.err);
  }
}

// The values a normal start runs with.
TEST(CommandLineTest, RunValues) {
  // Here nullopt means the variable is not set and "" that it is set but empty. The expected
  // values are listed in member order: scale, browser folder, files.
  struct Case {
    std::vector<std::string> args;
    std::optional<std::string_view> scale_variable;
    CommandLine expected;
  };
  // The scales used, such as 0.25 and 1.5, are exact in binary, so they are compared with plain
  // equality. The rows for 0.25 and 8 show that both limits are allowed. The row starting with
  // "notes.txt" shows that an operand does not end option parsing: "--scale=2" after it still
  // counts, and the files keep their order.
  const Case cases[] = {
      {{}, std::nullopt, {}},
      {{"--scale=1.5"}, std::nullopt, {1.5, std::nullopt, {}}},
      {{"--scale", "1.5"}, std::nullopt, {1.5, std::nullopt, {}}},
      {{"--scale=0.25"}, std::nullopt, {0.25, std::nullopt, {}}},
      {{"--scale=8"}, std::nullopt, {8.0, std::nullopt, {}}},
      {{"--scale= 2 "}, std::nullopt, {2.0, std::nullopt, {}}},
      {{"--scale=2", "--scale=3"}, std::nullopt, {3.0, std::nullopt, {}}},
      {{"--browser-user-data-dir=/a", "--browser-user-data-dir", "/b"},
       std::nullopt,
       {std::nullopt, "/b", {}}},
      // The name earlier versions took is still read, and the later option wins.
      {{"--browser-user-data-dir=/a", "--edge-user-data-dir", "/b"},
       std::nullopt,
       {std::nullopt, "/b", {}}},
      {{"--edge-user-data-dir=/a"}, std::nullopt, {std::nullopt, "/a", {}}},
      {{}, "1.25", {1.25, std::nullopt, {}}},
      {{}, "", {}},                                     // an empty variable is no scale
      {{"--scale=2"}, "abc", {2.0, std::nullopt, {}}},  // the option wins, the variable is not read
      // Operands are files, whatever bytes they hold; after "--" so is what looks like an option.
      {{"notes.txt", "--scale=2", "/a b", "\xff", "-"},
       std::nullopt,
       {2.0, std::nullopt, {"notes.txt", "/a b", "\xff", "-"}}},
      {{"--", "--help", "-x"}, std::nullopt, {std::nullopt, std::nullopt, {"--help", "-x"}}},
  };
  for (const Case& c : cases) {
    // Calling front() on an empty vector is undefined, hence the separate label for cases without
    // arguments.
    SCOPED_TRACE(c.args.empty() ? std::string("(none)") : c.args.front());
    const auto outcome = parse_command_line(c.args, c.scale_variable);
    // This has to stop the test: std::get below throws when the outcome holds another alternative.
    ASSERT_TRUE(std::holds_alternative<CommandLine>(outcome));
    EXPECT_EQ(std::get<CommandLine>(outcome), c.expected);
  }
}

}  // namespace
}  // namespace vexa::main
