// Answers captured from the real Podman 4.3 service (testdata/podman_*.json: a container with a
// published port, a volume and a read-only bind, created and then running; Podman's own list of a
// running, an exited and a created container), read by the same roads the client takes, so a
// change to an adapter or a reader shows against real shapes.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "containers/container_inspect.h"
#include "containers/container_json.h"
#include "containers/container_usage.h"
#include "containers/engine_event.h"
#include "containers/engine_lists.h"
#include "containers/podman_shapes.h"

namespace vexa::containers {
namespace {

std::string answer(std::string_view name) {
  std::ifstream in(std::string(VEXA_CONTAINERS_TESTDATA) + "/podman_" + std::string(name) + ".json");
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

ContainerInspect inspect_of(std::string_view name) {
  auto tree = json::parse_tree(answer(name));
  EXPECT_TRUE(tree);
  adapt_podman_inspect(*tree);
  return container_inspect_from_tree(*tree).value();
}

TEST(PodmanAnswersTest, DetailsBeforeAndAfterTheStart) {
  const ContainerInspect created = inspect_of("inspect_created");
  EXPECT_EQ(created.name, "web");
  EXPECT_EQ(created.image, "localhost/vexa-test/busybox:1");
  EXPECT_FALSE(created.running);
  EXPECT_EQ(created.started_at, "");
  EXPECT_EQ(created.finished_at, "");
  const ContainerInspect running = inspect_of("inspect_running");
  EXPECT_TRUE(running.running);
  EXPECT_NE(running.started_at, "");
  EXPECT_EQ(running.finished_at, "");
  EXPECT_EQ(running.labels.at("team"), "a");
  EXPECT_EQ(running.memory_limit, 67108864);
  EXPECT_EQ(running.cpu_limit, 0.5);
  EXPECT_EQ(running.ports, (std::vector<PortBinding>{{80, "tcp", "127.0.0.1", 18099}}));
  ASSERT_EQ(running.mounts.size(), 2u);
  for (const ContainerMount& mount : running.mounts) {
    EXPECT_EQ(mount.read_write, mount.destination == "/data") << mount.destination;
  }
  EXPECT_EQ(running.ipv4_addresses.count("podman"), 1u);
  EXPECT_TRUE(running.writable_size);
  // Read as it comes, without the adapter, Podman's shape loses what the adapter finds.
  const auto plain = parse_container_inspect(answer("inspect_running")).value();
  EXPECT_TRUE(plain.ports.empty());
  EXPECT_NE(plain.image, running.image);
}

TEST(PodmanAnswersTest, UsageEventAndLists) {
  const ContainerUsage usage = parse_usage(answer("stats")).value();
  EXPECT_GT(usage.memory_used, 0u);
  EXPECT_EQ(usage.processes, 1u);
  const EngineEvent event = to_engine_event(parse_event(answer("event"), kBadEvent).value());
  EXPECT_EQ(event.kind, EngineEventKind::Container);
  EXPECT_EQ(event.attributes.at("name"), "web");
  EXPECT_EQ(read_volume_list(answer("volumes"), "Volumes").value().at(0).name, "data");
  const auto networks = read_network_list(answer("networks")).value();
  ASSERT_EQ(networks.size(), 3u);
  EXPECT_EQ(networks[0].name, "podman");
  EXPECT_TRUE(networks[1].internal);
  EXPECT_EQ(networks[2].subnets, (std::vector<std::string>{"10.89.1.0/24", "fdee:3fff:61d6:8848::/64"}));
  EXPECT_TRUE(networks[2].enable_ipv6);
  EXPECT_EQ(read_image_list(answer("images")).value().at(0).reference, "localhost/vexa-test/busybox:1");
  // Captured two seconds after the second container exited; the compatible list said "Up 2
  // seconds", "Exited (3) 2 seconds ago" and "Created" then.
  const auto containers = read_container_list(answer("containers"), 1797747141).value();
  ASSERT_EQ(containers.size(), 3u);
  EXPECT_EQ(containers[0].name, "fresh");
  EXPECT_EQ(containers[0].status, "Created");
  EXPECT_EQ(containers[1].status, "Exited (3) 2 seconds ago");
  EXPECT_EQ(containers[1].state, ContainerState::Exited);
  EXPECT_EQ(containers[2].name, "web");
  EXPECT_EQ(containers[2].state, ContainerState::Running);
  EXPECT_EQ(containers[2].status, "Up 2 seconds");
  EXPECT_EQ(containers[2].ports, (std::vector<PortMapping>{{"tcp", "127.0.0.1", 80, 18099}}));
}

}  // namespace
}  // namespace vexa::containers
