/*
 * Feeds program output to a real terminal of 20 columns by 5 rows and checks what
 * scrolls_locally() then answers. Each case builds its own session, so no mode carries over from
 * one to the next.
 */
#include "app/terminal_view/terminal_view_geometry.h"

#include <gtest/gtest.h>

#include <string>

#include "terminal/terminal.h"

namespace vexa::app {
namespace {

void feed(terminal::Terminal& t, const std::string& bytes) {
  t.feed(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

// The program's modes decide, read from the real engine as it takes the program's output.
TEST(ScrollsLocally, OnlyWhileTheProgramLeavesThePaneItsOwnView) {
  struct Case {
    const char* what;
    std::string output;
    bool local;
  };
  // A final h sets a mode and a final l resets it, so the two paired cases must end as local as
  // plain output.
  for (const Case& c : {Case{"a shell's plain output", "$ ls\r\n", true},
                        Case{"a full-screen program", "\x1b[?1049h", false},
                        Case{"mouse tracking on the main screen", "\x1b[?1000h", false},
                        Case{"mouse tracking turned off again", "\x1b[?1002h\x1b[?1002l", true},
                        Case{"back from the alternate screen", "\x1b[?1049h\x1b[?1049l", true}}) {
    SCOPED_TRACE(c.what);
    Session session(SessionId{1});
    session.terminal =
        std::move(*terminal::Terminal::create(base::ColCount(20), base::RowCount(5), terminal::TerminalColors{}));
    feed(*session.terminal, c.output);
    EXPECT_EQ(scrolls_locally(session), c.local);
  }
  Session browser(SessionId{2});
  browser.kind = SessionKind::Browser;
  // Neither session here is given a terminal, so the differing answers show that the browser kind
  // is tested before the missing terminal.
  EXPECT_FALSE(scrolls_locally(browser));
  EXPECT_TRUE(scrolls_locally(Session(SessionId{3})));
}

}  // namespace
}  // namespace vexa::app
