// The details of each kind of terminal session, and none for a page.
#include "app/pages/session_details.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/model/launcher.h"

namespace vexa::app {
namespace {

using Rows = std::vector<std::pair<std::string, std::string>>;

// The state is left at its default, which the expected rows below read as "starting".
Session terminal(session::ShellKind kind) {
  Session session(SessionId{1});
  session.kind = SessionKind::Terminal;
  session.origin = SessionOrigin{std::nullopt, 0, LaunchTarget{std::move(kind)}};
  return session;
}

// An empty connected_at stands for a connection still being made; a set one is the start of the
// shown duration.
Session ssh(std::optional<base::Instant> connected_at) {
  Session session(SessionId{2});
  session.kind = SessionKind::Terminal;
  session.is_ssh = true;
  SshSessionInfo info;
  info.host = "build.example";
  info.user = "ada";
  info.port = 2222;
  info.connected_at = connected_at;
  session.ssh = std::move(info);
  return session;
}

TEST(SessionDetails, EachKindOfSessionNamesWhatApplies) {
  // A fixed clock keeps the durations exact: 1000 less 925 is 75 seconds, shown as 1m 15s.
  const base::Instant now{1000, 0};
  struct Case {
    const char* name;
    Session session;
    Rows rows;
  };
  std::vector<Case> cases;
  cases.push_back({"connecting", ssh(std::nullopt),
                   {{"Type", "SSH"}, {"Host", "build.example"}, {"Port", "2222"}, {"User", "ada"},
                    {"Status", "Connecting"}}});
  cases.push_back({"connected 75 s ago", ssh(base::Instant{925, 0}),
                   {{"Type", "SSH"}, {"Host", "build.example"}, {"Port", "2222"}, {"User", "ada"},
                    {"Status", "Connected for 1m 15s"}}});
  // A connect time one second ahead of now must give 0s, neither a negative duration nor a huge
  // wrapped one.
  cases.push_back({"a connect time after now", ssh(base::Instant{1001, 0}),
                   {{"Type", "SSH"}, {"Host", "build.example"}, {"Port", "2222"}, {"User", "ada"},
                    {"Status", "Connected for 0s"}}});
  cases.push_back({"local shell", terminal(session::LoginShell{"/bin/bash"}),
                   {{"Type", "Terminal"}, {"Status", "starting"}}});
  // Host takes the container's first field, "web", and not "c0ffee". Port and User are left out
  // because only the SSH cases expect them.
  cases.push_back({"container shell", terminal(session::ContainerShell{"web", "c0ffee", "/bin/sh"}),
                   {{"Type", "Container shell"}, {"Host", "web"}, {"Status", "starting"}}});
  cases.push_back({"container logs", terminal(session::ContainerLogs{"web", "c0ffee"}),
                   {{"Type", "Container logs"}, {"Host", "web"}, {"Status", "starting"}}});
  // The case name is streamed into both checks, since a failure inside the loop would not tell
  // which session it came from.
  for (const Case& c : cases) {
    EXPECT_TRUE(has_session_details(c.session)) << c.name;
    EXPECT_EQ(session_detail_rows(c.session, now), c.rows) << c.name;
  }

  // The two functions must agree: a session said to have no details also yields no rows.
  Session page(SessionId{3});
  page.kind = SessionKind::Page;
  EXPECT_FALSE(has_session_details(page));
  EXPECT_TRUE(session_detail_rows(page, now).empty());
}

}  // namespace
}  // namespace vexa::app
