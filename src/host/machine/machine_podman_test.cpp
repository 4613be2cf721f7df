// The machine against a real Podman service, with further instances as helper processes.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <expected>
#include <fstream>
#include <string>
#include <thread>

#include "base/testing/peer_missing.h"
#include "base/testing/scoped_env.h"
#include "base/testing/wait_until.h"
#include "host/machine/machine_identity.h"
#include "host/machine/machine_lock.h"
#include "host/machine/machine_session.h"
#include "host/machine/testing/machine_fixture.h"

namespace vexa::host::machine {
namespace {

using testing::HelperProcess;
using testing::MachineFixture;
using Clock = std::chrono::steady_clock;

#define SKIP_WITHOUT_PODMAN(fixture) \
  if (!(fixture).failure().empty()) VEXA_PEER_MISSING() << (fixture).failure()

// Whether an instance holds the users file exclusively, as the last one does while it stops the
// machine; read from /proc/locks, since a probing lock would count as a user.
bool users_file_held_exclusively() {
  const auto path = users_lock_path();
  struct stat file {};
  if (!path || ::stat(path->c_str(), &file) != 0) return false;
  const std::string inode = ":" + std::to_string(file.st_ino) + " ";
  std::ifstream locks("/proc/locks");
  for (std::string line; std::getline(locks, line);) {
    if (line.find("FLOCK") != std::string::npos && line.find("WRITE") != std::string::npos &&
        line.find(inode) != std::string::npos) {
      return true;
    }
  }
  return false;
}

// The container runs, as the machine tells (started again when it is not running).
bool container_running(const std::string& id) {
  auto session = machine_session();
  if (!session) return false;
  auto container = (*session)->session.open_container(id);
  if (!container) return false;
  const auto inspect = container->inspect(false);
  return inspect && inspect->running;
}

struct Quit {
  std::string container;   // left running
  Clock::duration took{};  // from the word to quit to the instance's end
  int status = -1;
};

// Creates the machine with a busybox running (as a container's first process it takes no
// SIGTERM, so its stop takes the full 10 s); a helper instance joins it and quits.
std::expected<Quit, std::string> quit_beside_a_running_container(MachineFixture& fixture) {
  if (!fixture.create_machine()) return std::unexpected("the machine was not created");
  auto started = fixture.start_busybox();
  if (!started) return std::unexpected(started.error());
  HelperProcess quitting({"quitting"});
  if (quitting.read_line() != "joined")
    return std::unexpected("the instance did not join the machine");
  const auto asked = Clock::now();
  quitting.send_line("go");
  Quit quit{std::move(*started)};
  quit.status = quitting.wait();
  quit.took = Clock::now() - asked;
  return quit;
}

TEST(MachineLocks, AKilledHoldersLockIsTakenAtOnce) {
  MachineFixture fixture;
  SKIP_WITHOUT_PODMAN(fixture);
  HelperProcess holder({"hold-lock"});
  ASSERT_EQ(holder.read_line(), "locked");
  EXPECT_TRUE(machine_busy_elsewhere());
  holder.kill_now();
  (void)holder.wait();
  bool waited = false;
  const auto start = Clock::now();
  auto lock = lock_machine([&waited] { waited = true; });
  ASSERT_TRUE(lock);
  EXPECT_FALSE(waited);
  EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(500));
  EXPECT_FALSE(machine_busy_elsewhere()) << "this process's own hold is not another's";
}

TEST(MachineLocks, AJoinerGivesUpAfterAboutFiveSecondsWhileTheLastUserStops) {
  MachineFixture fixture;
  SKIP_WITHOUT_PODMAN(fixture);
  base::UniqueFd leaving = last_user_handle();
  ASSERT_TRUE(leaving);
  const auto start = Clock::now();
  EXPECT_FALSE(join_machine_users());
  const auto waited = Clock::now() - start;
  EXPECT_GE(waited, std::chrono::milliseconds(4500));
  EXPECT_LT(waited, std::chrono::milliseconds(6500));
  EXPECT_FALSE(take_users_handle());
  leaving.reset();
  EXPECT_TRUE(join_machine_users());
  EXPECT_TRUE(take_users_handle());
}

// A service that ends as it starts is told of in its own words, not by a number.
TEST(MachineLifecycle, AServiceThatCannotStartGivesItsReason) {
  MachineFixture fixture;
  SKIP_WITHOUT_PODMAN(fixture);
  ASSERT_TRUE(fixture.create_machine());
  {
    auto lock = lock_machine({});
    ASSERT_TRUE(lock);
    ASSERT_TRUE(stop_machine_session());
  }
  std::ofstream(fixture.home() / "broken.conf") << "[engine\n";
  const test_support::ScopedEnv broken("CONTAINERS_CONF", (fixture.home() / "broken.conf").c_str());
  const auto session = machine_session();
  ASSERT_FALSE(session);
  const std::string text = vexa::machine::container_error_text(vexa::machine::container_error_from(session.error()));
  EXPECT_NE(text.find("broken.conf"), std::string::npos) << text;
  EXPECT_EQ(text.find("0x"), std::string::npos) << text;
  EXPECT_EQ(text.find("level="), std::string::npos) << "the reason without its log record words: " << text;
}

TEST(MachineLifecycle, OfTwoInstancesClosingTogetherExactlyOneStopsTheMachine) {
  MachineFixture fixture;
  SKIP_WITHOUT_PODMAN(fixture);
  ASSERT_TRUE(fixture.create_machine());
  HelperProcess first({"instance"});
  HelperProcess second({"instance"});
  ASSERT_EQ(first.read_line(), "joined");
  ASSERT_EQ(second.read_line(), "joined");
  first.send_line("go");
  second.send_line("go");
  const auto a = first.read_line();
  const auto b = second.read_line();
  ASSERT_TRUE(a && b);
  EXPECT_EQ((*a == "stopped=1") + (*b == "stopped=1"), 1) << *a << " " << *b;
  EXPECT_FALSE(MachineFixture::machine_running());
}

// Quitting with stop-on-exit hands the stop to the leaver: the instance ends at once, and the
// machine stops after it with its container.
TEST(MachineLifecycle, QuittingEndsAtOnceAndTheMachineStopsAfter) {
  MachineFixture fixture;
  SKIP_WITHOUT_PODMAN(fixture);
  const auto quit = quit_beside_a_running_container(fixture);
  ASSERT_TRUE(quit) << quit.error();
  EXPECT_EQ(quit->status, 0);
  EXPECT_LT(quit->took, std::chrono::seconds(2));
  EXPECT_TRUE(test_support::wait_until([] { return !MachineFixture::machine_running(); },
                                       std::chrono::seconds(60)))
      << "the machine was left running";
  EXPECT_FALSE(container_running(quit->container))
      << "the container was not stopped with the machine";
}

// An instance that starts while the leaver stops the machine neither joins the stopping service
// nor breaks the stop: it waits for it, then starts the machine again.
TEST(MachineLifecycle, AnInstanceStartingDuringTheStopStartsTheMachineAfterIt) {
  MachineFixture fixture;
  SKIP_WITHOUT_PODMAN(fixture);
  const auto quit = quit_beside_a_running_container(fixture);
  ASSERT_TRUE(quit) << quit.error();
  ASSERT_TRUE(test_support::wait_until(users_file_held_exclusively, std::chrono::seconds(30)))
      << "the leaver never began to stop the machine";
  HelperProcess next({"instance", "keep"});
  ASSERT_EQ(next.read_line(), "joined");
  // Once the leaver is done with the machine (its lock is free), the next instance's machine runs.
  ASSERT_TRUE(lock_machine({}));
  EXPECT_TRUE(MachineFixture::machine_running())
      << "the next instance joined the machine that stopped";
  EXPECT_FALSE(container_running(quit->container));
}

TEST(MachineLifecycle, KeepRunningLeavesTheMachineOnWithTheLastInstance) {
  MachineFixture fixture;
  SKIP_WITHOUT_PODMAN(fixture);
  ASSERT_TRUE(fixture.create_machine());
  HelperProcess only({"instance", "keep"});
  ASSERT_EQ(only.read_line(), "joined");
  only.send_line("go");
  EXPECT_EQ(only.read_line(), "stopped=0");
  EXPECT_TRUE(MachineFixture::machine_running());
  // Its users handle is closed: nobody counts as a user now.
  EXPECT_TRUE(last_user_handle());
}

TEST(MachineLifecycle, TheServicesIdleExitIsNoticedAndTheNextUseStartsItAgain) {
  MachineFixture fixture;
  SKIP_WITHOUT_PODMAN(fixture);
  vexa::machine::MachineSettings settings;
  settings.idle_seconds = 2;
  set_machine_settings(settings);
  ASSERT_TRUE(fixture.create_machine());
  ASSERT_TRUE(current_machine_session());
  std::this_thread::sleep_for(std::chrono::seconds(5));
  EXPECT_FALSE(current_machine_session());
  EXPECT_FALSE(last_unexpected_end()) << "an idle exit is no failure";
  const auto record = load_machine_ini();
  ASSERT_TRUE(record.containers);
  EXPECT_EQ(record.containers->idle_seconds, 2u);
  EXPECT_TRUE(record.made_disk_gb);
  auto again = machine_session();
  ASSERT_TRUE(again) << vexa::machine::container_error_text(vexa::machine::container_error_from(again.error()));
  EXPECT_TRUE((*again)->session.state().value_or(false));
}

TEST(MachineLifecycle, CreatingKeepsAStoreWhoseMarkerIsGoneAndClearsAFolderWithout) {
  MachineFixture fixture;
  SKIP_WITHOUT_PODMAN(fixture);
  const auto folder = machine_folder();
  ASSERT_TRUE(folder);
  std::filesystem::create_directories(*folder);
  std::ofstream(*folder / "left-over") << "x";
  ASSERT_TRUE(fixture.create_machine());
  EXPECT_FALSE(std::filesystem::exists(*folder / "left-over"));
  const auto started = fixture.start_busybox();
  ASSERT_TRUE(started) << started.error();
  {
    auto lock = lock_machine({});
    ASSERT_TRUE(stop_machine_session());
  }
  std::filesystem::remove(*folder / kMachineMarker);
  ASSERT_TRUE(fixture.create_machine());
  auto session = machine_session();
  ASSERT_TRUE(session);
  EXPECT_TRUE((*session)->session.open_container(*started)) << "the store survived";
  EXPECT_TRUE(std::filesystem::exists(*folder / kMachineMarker));
}

}  // namespace
}  // namespace vexa::host::machine
