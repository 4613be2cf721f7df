// The texts of the close and quit questions.
#include "app/pages/close_prompts.h"

#include <gtest/gtest.h>

namespace vexa::app {
namespace {

TEST(ClosePromptTexts, CountTabsAndSshSessions) {
  struct Case {
    std::size_t count;
    std::size_t ssh;
    const char* text;
  };
  for (const Case& c : {
           // Where ssh equals count the text speaks of active sessions, singular for 1 and 1;
           // where it is lower but not zero, as with 3 and 1, the SSH connections are counted
           // apart.
           Case{1, 0, "This will close 1 tab."},
           Case{3, 0, "This will close 3 tabs."},
           Case{1, 1, "This will close 1 tab and disconnect active session."},
           Case{3, 3, "This will close 3 tabs and disconnect active sessions."},
           Case{3, 1, "This will close 3 tabs, including 1 SSH connection."},
           Case{4, 2, "This will close 4 tabs, including 2 SSH connections."},
       }) {
    EXPECT_EQ(close_tabs_message(c.count, c.ssh), c.text) << c.count << " " << c.ssh;
  }
  // Counts 0, 1 and 3 reach the three endings: no forward clause, a clause without a number, and
  // one with the number.
  EXPECT_EQ(quit_message(0), "This closes all tabs and ends any active sessions.");
  EXPECT_EQ(quit_message(1),
            "This closes all tabs, ends any active sessions and stops the forward that is running.");
  EXPECT_EQ(quit_message(3), "This closes all tabs, ends any active sessions and stops the 3 "
                             "forwards that are running.");
}

// A blank title is "Untitled"; a program's title cannot bring emphasis marks into the prompt.
TEST(ClosePromptTexts, DisplayTitleIsTrimmedAndPlain) {
  Session session(SessionId{1});
  session.display_title = "  \t ";
  EXPECT_EQ(session_display_title(session), "Untitled");
  // The escapes are U+E000 and U+E001, private use characters that must vanish while the space
  // between the words stays.
  session.display_title = " \xee\x80\x80vim\xee\x80\x81 notes ";
  EXPECT_EQ(session_display_title(session), "vim notes");
}

}  // namespace
}  // namespace vexa::app
