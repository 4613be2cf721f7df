// The session's process without Podman: run folders that are refused, and the supervisor
// recording how a stand-in service ended (its status and the tail of its standard error), which
// is what a session that fails to start reports.
#include "containers/session_service.h"

#include <signal.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <fstream>

#include "containers/engine_session.h"
#include "base/testing/temp_dir.h"

namespace vexa::containers {
namespace {

std::filesystem::path script(const test_support::TempDir& dir, std::string_view body) {
  const auto path = dir.write("fake-podman", "#!/bin/sh\n" + std::string(body) + "\n");
  std::filesystem::permissions(path, std::filesystem::perms::owner_all);
  return path;
}

TEST(SessionServiceTest, RunFoldersThatAreNotTheUsersOwn) {
  test_support::TempDir dir;
  const auto base = dir.path() / "run";
  const auto made = prepare_run_folder(base, "vexa-dev", "CreateSession");
  ASSERT_TRUE(made) << describe(made.error());
  struct stat info {};
  ASSERT_EQ(::stat(made->c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  // Another user's folder, or one that others may enter, is not used.
  const auto open_base = dir.path() / "open";
  std::filesystem::create_directory(open_base);
  std::filesystem::permissions(open_base, std::filesystem::perms::all);
  EXPECT_EQ(prepare_run_folder(open_base, "x", "CreateSession").error(), os_failure("CreateSession", EACCES));
  // A link in place of the session's folder is not followed.
  std::filesystem::create_symlink(dir.path(), base / "linked");
  EXPECT_FALSE(prepare_run_folder(base, "linked", "CreateSession"));
}

TEST(SessionServiceTest, AServiceThatFailsAtOnceIsReportedWithItsWords) {
  test_support::TempDir dir;
  const EngineService service(script(dir, "echo \"$@\" > \"$(dirname \"$0\")/args\"; "
                                          "echo 'cannot use the storage' >&2; exit 3"),
                              dir.path() / "run");
  SessionSpec spec = session_spec_defaults("broken", dir.path() / "machine", 1024, 1);
  spec.idle_timeout = {2, 5};
  const auto session = service.create_session_new(spec);
  ASSERT_FALSE(session);
  const auto& call = std::get<engine_errors::ServiceCall>(session.error().value);
  EXPECT_EQ(call.method, "CreateSession");
  EXPECT_EQ(call.message, "cannot use the storage");
  const auto end = read_service_end(dir.path() / "run" / "broken");
  ASSERT_TRUE(end);
  EXPECT_TRUE(end->exited);
  EXPECT_EQ(end->code, 3);
  std::ifstream args(dir.path() / "args");
  std::string line;
  std::getline(args, line);
  const std::string run = (dir.path() / "run" / "broken").string();
  EXPECT_EQ(line, "--root " + (dir.path() / "machine" / "storage").string() + " --runroot " + run +
                      " system service --time 3 unix://" + run + "/podman.sock");
}

TEST(SessionServiceTest, TheReasonIsTheLastLineWithoutItsLogRecordWords) {
  const struct {
    std::string_view tail;
    std::optional<std::string> reason;
  } cases[] = {
      {"", std::nullopt},
      {" \n\r\n", std::nullopt},
      {"Error: no such storage\n", "Error: no such storage"},
      {"WARN[0000] ignored\nError: read-only file system\n\n", "Error: read-only file system"},
      {"time=\"2026-01-01T00:00:00Z\" level=error msg=\"reading \\\"/etc/x.conf\\\": toml: line 2\"\n",
       "reading \"/etc/x.conf\": toml: line 2"},
      {"level=fatal msg=\"unterminated", "level=fatal msg=\"unterminated"},
  };
  for (const auto& c : cases) EXPECT_EQ(service_reason(c.tail), c.reason) << c.tail;
}

TEST(SessionServiceTest, AServiceThatNeverAnswersMissesItsStartLimit) {
  test_support::TempDir dir;
  const EngineService service(script(dir, "exec sleep 30"), dir.path() / "run");
  SessionSpec spec = session_spec_defaults("silent", dir.path() / "machine", 1024, 1);
  spec.boot_timeout = {0, 300'000'000};
  const auto session = service.create_session_new(spec);
  ASSERT_FALSE(session);
  EXPECT_EQ(session.error(), os_failure("CreateSession", ETIMEDOUT));
  const auto pid = service_pid(dir.path() / "run" / "silent");
  ASSERT_TRUE(pid);
  ::kill(*pid, SIGKILL);
}

TEST(SessionServiceTest, NamesAndPathsRefusedBeforeAnythingStarts) {
  test_support::TempDir dir;
  const EngineService service("/nonexistent/podman", dir.path() / std::string(100, 'r'));
  SessionSpec spec = session_spec_defaults("vexa-dev", dir.path() / "machine", 1024, 1);
  EXPECT_EQ(service.create_session_new(spec).error(), invalid("a session's socket path is too long"));
  spec.name = "../elsewhere";
  EXPECT_EQ(service.create_session_new(spec).error(), invalid("a session's name is not a folder's name"));
  EXPECT_FALSE(service.open_session_by_name(spec).value());
}

}  // namespace
}  // namespace vexa::containers
