// Sessions against a real Podman service: created under the supervisor, reached by name, the
// version checked, the end recorded; storage that is not there.
#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>

#include "containers/service_cgroup.h"
#include "containers/session_service.h"
#include "containers/testing/podman_service.h"

namespace vexa::containers {
namespace {

using testing::PodmanService;

TEST(EngineSessionPodmanTest, RunsAndIsReachedByName) {
  PodmanService podman;
  ASSERT_TRUE(podman.running()) << podman.failure();
  EXPECT_TRUE(podman.session().state().value());
  EXPECT_FALSE(podman.session().termination().value());
  EXPECT_GE(podman.session().version(), kOldestApi);
  EXPECT_EQ(podman.curl("/_ping"), "OK");
  auto again = podman.service().open_session_by_name(podman.spec());
  ASSERT_TRUE(again) << describe(again.error());
  ASSERT_TRUE(*again);
  EXPECT_EQ((*again)->socket(), podman.session().socket());
  SessionSpec other = podman.spec();
  other.name = "nobody";
  EXPECT_FALSE(podman.service().open_session_by_name(other).value());
}

TEST(EngineSessionPodmanTest, TerminateRecordsAnOrderlyEnd) {
  PodmanService podman;
  ASSERT_TRUE(podman.running()) << podman.failure();
  // A running container's helpers outlive the service; the end is recorded all the same.
  auto container = podman.session().create_container(testing::busybox({"sleep", "1000"}));
  ASSERT_TRUE(container && container->start());
  EXPECT_FALSE(podman.session().wait_terminated(base::Duration{0, 0}).value());
  ASSERT_TRUE(podman.session().terminate()) << "terminate";
  EXPECT_FALSE(podman.session().state().value());
  EXPECT_EQ(podman.session().termination().value(), (SessionTermination{0, std::nullopt}));
  EXPECT_FALSE(podman.service().open_session_by_name(podman.spec()).value());
  EXPECT_EQ(podman.session().list_containers(true).error().kind(), EngineErrorKind::SessionStopped);
  std::string running;
  EXPECT_EQ(podman.podman("ps -q", &running), 0);
  EXPECT_EQ(running.substr(0, 12), container->id().substr(0, 12));
}

TEST(EngineSessionPodmanTest, AServiceThatFailsLeavesItsWords) {
  PodmanService podman;
  ASSERT_TRUE(podman.running()) << podman.failure();
  // Killed from outside: the supervisor records the signal, and the end is no orderly one.
  const auto pid = service_pid(podman.session().run_folder());
  ASSERT_TRUE(pid);
  ::kill(*pid, SIGKILL);
  const auto ended = podman.session().wait_terminated(base::Duration{30, 0});
  ASSERT_TRUE(ended && *ended);
  EXPECT_EQ((*ended)->kind, 1);
  const auto record = read_service_end(podman.session().run_folder());
  ASSERT_TRUE(record);
  EXPECT_FALSE(record->exited);
  EXPECT_EQ(record->code, SIGKILL);
  // Started again over the storage that is now there.
  auto restarted = podman.service().create_session_existing(podman.spec());
  ASSERT_TRUE(restarted) << describe(restarted.error());
  EXPECT_TRUE(restarted->state().value());
}

TEST(EngineSessionPodmanTest, StorageThatIsNotThere) {
  PodmanService podman;
  ASSERT_TRUE(podman.running()) << podman.failure();
  SessionSpec spec = podman.spec();
  spec.name = "elsewhere";
  spec.storage = podman.dir() / "missing";
  const auto session = podman.service().create_session_existing(spec);
  ASSERT_FALSE(session);
  EXPECT_EQ(session.error().kind(), EngineErrorKind::SessionStorageMissing);
}

// The service records what came of its limits; where they hold, its containers' cgroups are
// below the one that holds them. Where neither road can be had here, the reason is the choice's.
TEST(EngineSessionPodmanTest, TheServiceAndItsContainersKeepToTheLimits) {
  PodmanService podman;
  ASSERT_TRUE(podman.running()) << podman.failure();
  const auto limits = podman.session().limits();
  ASSERT_TRUE(limits);
  auto container = podman.session().create_container(testing::busybox({"sleep", "1000"}));
  ASSERT_TRUE(container && container->start());
  const LimitRoad road = choose_limit_road(this_process_cgroup_view());
  if (!*limits) {
    if (const auto* none = std::get_if<limit_roads::None>(&road)) {
      EXPECT_EQ(limits->error(), none->gap);
    }
    std::cout << "limits not enforced here, reason " << static_cast<int>(limits->error()) << "\n";
    return;
  }
  const auto pid = service_pid(podman.session().run_folder());
  ASSERT_TRUE(pid);
  const ServiceLimits asked{podman.spec().processors, podman.spec().memory_mb};
  EXPECT_EQ(held_limits(*pid, kCgroupMount, asked), *limits);
  bool below = false;
  const std::filesystem::path top = std::filesystem::path(kCgroupMount) / (*limits)->substr(1);
  for (const auto& entry : std::filesystem::recursive_directory_iterator(top)) {
    const bool its_own = entry.path().filename().string().find(container->id()) != std::string::npos;
    below = below || (entry.is_directory() && its_own);
  }
  EXPECT_TRUE(below) << "no cgroup of " << container->id() << " below " << top;
}

}  // namespace
}  // namespace vexa::containers
