// Session titles: what enters the record is trimmed and cut by characters, the origin's label
// stands before the program's title unless they are the same, a rename wins, and an edit of the
// saved server reaches only ended sessions that still follow it. Also the command timing by the
// shell's prompt marks.
#include "app/model/session_titles.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/model/session_ops.h"
#include "session/transport_channels.h"
#include "session/transport_session.h"
#include "terminal/terminal.h"

namespace vexa::app {
namespace {

// Builds titles of a known character count from multi-byte pieces, where std::string's fill
// constructor can repeat only a single byte.
std::string repeat(std::string_view piece, std::size_t n) {
  std::string out;
  for (std::size_t i = 0; i < n; ++i) out += piece;
  return out;
}

// The launch target is the same for every origin here; the tests tell origins apart by label and
// server id.
SessionOrigin origin(std::optional<std::string> label, std::uint64_t server_id = 0) {
  return {std::move(label), server_id, LaunchTarget{session::LoginShell{"/bin/sh"}}};
}

TEST(SessionTitles, TitlesAreTrimmedAndCutByCharacters) {
  struct Case {
    std::string name;
    std::string title;
    std::string base;  // after set_title on a session started as "sh"
    bool changed;
  };
  // The last two rows tell characters from bytes: 128 two-byte characters take 256 bytes and must
  // survive whole, and 129 three-byte ones must lose exactly one character and not be split inside
  // one.
  const std::vector<Case> cases = {
      {"trimmed of Unicode white space", "\u3000 vim\u00a0\t", "vim", true},
      {"blank changes nothing", " \t\u2003", "sh", false},
      {"the same title changes nothing", "  sh ", "sh", false},
      {"300 characters keep their first 128", std::string(300, 'x'), std::string(128, 'x'), true},
      {"128 two-byte characters are kept whole", repeat("\u00e9", 128), repeat("\u00e9", 128),
       true},
      {"129 three-byte characters lose the last", repeat("\u65e5", 129), repeat("\u65e5", 128),
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Session session(SessionId{1});
    start_titles(session, "sh");
    EXPECT_EQ(set_title(session, c.title), c.changed);
    EXPECT_EQ(session.base_title, c.base);
    // With no origin and no rename the display title is the base title, so both must match. The
    // initial title keeps the launch's "sh" whatever the program sets.
    EXPECT_EQ(session.display_title, c.base);
    EXPECT_EQ(session.initial_title, "sh");
  }

  Session blank(SessionId{2});
  start_titles(blank, "   ");
  EXPECT_EQ(blank.initial_title, "   ") << "a blank title at creation is kept as given";
  EXPECT_EQ(blank.display_title, "   ");
  // A second call overwrites all three titles. The two trailing blanks are trimmed and 200
  // characters are cut to 128.
  start_titles(blank, std::string(200, 'y') + "  ");
  EXPECT_EQ(blank.initial_title, std::string(128, 'y'));
}

TEST(SessionTitles, TheOriginLabelStandsBeforeTheProgramsTitleAndARenameWins) {
  Session session(SessionId{1});
  start_titles(session, "build box");
  // The label equals the base title, so the name is shown once and not as "build box · build box".
  session.origin = origin("build box");
  refresh_display_title(session);
  EXPECT_EQ(session.display_title, "build box");

  struct Step {
    std::string name;
    std::optional<std::string> title;   // the program's
    std::optional<std::string> rename;  // "" clears it
    std::string shown;
  };
  // The steps share one session and depend on their order: "htop" is stored while the rename hides
  // it and appears only when the rename is cleared. In the last step the label's 9 characters and
  // the joiner's 3 leave 116 for the title.
  const std::vector<Step> steps = {
      {"the program's title beside the label", "vim", std::nullopt, "build box \u00b7 vim"},
      {"the label alone when the program sets it", "build box", std::nullopt, "build box"},
      {"a rename wins", "top", "work", "work"},
      {"the program's titles still count under a rename", "htop", std::nullopt, "work"},
      {"clearing the rename shows them again", std::nullopt, "", "build box \u00b7 htop"},
      {"the joined title is cut to 128 characters", std::string(200, 'z'), std::nullopt,
       "build box \u00b7 " + std::string(116, 'z')},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    if (step.title) set_title(session, *step.title);
    // set_rename ignores a blank name, so clearing resets the field directly. The refresh has to
    // follow, or the old rename would stay on display.
    if (step.rename && step.rename->empty()) {
      session.rename.reset();
      refresh_display_title(session);
    } else if (step.rename) {
      EXPECT_TRUE(set_rename(session, *step.rename));
    }
    EXPECT_EQ(session.display_title, step.shown);
  }
  EXPECT_FALSE(set_rename(session, " \t")) << "a blank rename changes nothing";
  // Stored as "work" without the blanks, which is why the next call with "work" finds the same
  // name and reports no change.
  EXPECT_TRUE(set_rename(session, " work "));
  EXPECT_FALSE(set_rename(session, "work"));
}

// A transport whose far end has ended, or one still running while the far end is held.
struct Transport {
  session::OneshotSender<session::SessionExit> exit;
};
Transport attach_transport(Session& session, bool ended) {
  session::TransportChannels channels;
  auto [exit_tx, exit_rx] = session::make_oneshot<session::SessionExit>();
  channels.exit = std::move(exit_rx);
  channels.exit_notice_kind = session::NoticeKind::LocalShell;
  Transport far{std::move(exit_tx)};
  // The exit is sent before the transport is built, so it is already waiting when
  // take_arrived_exit runs below. Sent later, the session would still count as running.
  if (ended) (void)far.exit.send(session::SessionExit{});
  session.transport =
      std::make_unique<session::TransportSession>(std::move(channels), nullptr, session.id.value);
  (void)session.transport->take_arrived_exit();
  // The sender goes back to the caller, whose variable decides how long the far end stays held.
  return far;
}

TEST(SessionTitles, AnEditedServerRenamesOnlyEndedSessionsThatStillFollowIt) {
  constexpr std::uint64_t kOld = 7;
  // The saved server comes back under a new id: sessions are looked up by 7 and end up holding 8.
  const SessionOrigin edited = origin("build box", 8);
  struct Case {
    std::string name;
    bool ended;
    std::optional<std::string> label;
    std::uint64_t server_id;
    bool removed;
    std::string program_title;  // none set when empty
    bool applied;
    std::string shown;
  };
  // Each refused row breaks one condition of apply_origin_update: a running transport, a removed
  // origin, another server id, or a missing label.
  const std::vector<Case> cases = {
      {"an ended session takes the new name", true, "box", kOld, false, "", true, "build box"},
      {"one titled by its program keeps that title", true, "box", kOld, false, "vim", true,
       "build box \u00b7 vim"},
      {"a running session keeps its name", false, "box", kOld, false, "", false, "box"},
      {"a session of a deleted server keeps its name", true, "box", kOld, true, "", false, "box"},
      {"a session of another server keeps its name", true, "box", 9, false, "", false, "box"},
      {"an origin without a label is left alone", true, std::nullopt, kOld, false, "", false,
       "box"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Session session(SessionId{1});
    // Has to stay in scope until the checks are done, because a running case counts as running
    // only while its sender is held.
    const Transport far = attach_transport(session, c.ended);
    start_titles(session, "box");
    session.origin = origin(c.label, c.server_id);
    refresh_display_title(session);
    session.origin_removed = c.removed;
    // Set after the origin is in place, so "vim" first shows as "box · vim" and then follows the
    // new label.
    if (!c.program_title.empty()) set_title(session, c.program_title);
    EXPECT_EQ(apply_origin_update(session, kOld, edited), c.applied);
    EXPECT_EQ(session.display_title, c.shown);
    // Also changes in the "vim" row: the initial title was still the old label even though the
    // base title was not.
    EXPECT_EQ(session.initial_title, c.applied ? "build box" : "box");
    EXPECT_EQ(session.origin->server_id, c.applied ? 8u : c.server_id);
  }
}

// A session whose shell marks no prompts records no command times; with marks, a command that
// comes back after more than 3 whole seconds records its finish and clears its start.
TEST(SessionTitles, CommandTimesFollowThePromptMarks) {
  Session session(SessionId{1});
  session.terminal = std::move(*terminal::Terminal::create(base::ColCount(20), base::RowCount(4),
                                                           terminal::TerminalColors{}));
  // after_output reads what the terminal has just parsed, so it follows the feed and gets the time
  // at which those bytes arrived.
  const auto feed = [&](std::string_view bytes, base::Instant at) {
    session.terminal->feed({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
    after_output(session, at);
  };
  // Ten seconds pass between these feeds, more than the 3 s threshold, so only the missing marks
  // can explain why no time is recorded.
  feed("$ ls\r\nfile\r\n$ ", {10, 0});
  feed("sleep 5\r\n", {20, 0});
  feed("$ ", {30, 0});
  EXPECT_FALSE(session.prompt_seen);
  EXPECT_FALSE(session.command_started_at);
  EXPECT_FALSE(session.command_finished_at);

  // In the OSC 133 convention, A marks the start of the prompt, B its end, and C the start of the
  // command's output. The byte 0x07 ends each sequence.
  feed("\x1b]133;A\x07$ \x1b]133;B\x07", {40, 0});
  EXPECT_TRUE(session.prompt_seen);
  feed("sleep 4\r\n\x1b]133;C\x07", {50, 0});
  EXPECT_EQ(session.command_started_at, (base::Instant{50, 0}));
  // The prompt returns 4 s after the start at 50, past the 3 s limit, so the finish is recorded as
  // 54.
  feed("\x1b]133;A\x07$ \x1b]133;B\x07", {54, 0});
  EXPECT_EQ(session.command_finished_at, (base::Instant{54, 0}));
  EXPECT_FALSE(session.command_started_at) << "the start goes once the prompt is back";
}

}  // namespace
}  // namespace vexa::app
