// Containers against a real Podman service: one made with ports, a host folder, a volume,
// labels, limits and capabilities, served through its published port and read back through
// inspect, stats and the list (and through curl on the socket); the list worded as the
// compatible list words it; every signal of kill; and the refusals the service gives for names,
// ports, images, networks and states.
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <map>

#include <nlohmann/json.hpp>

#include "containers/container_status_text.h"
#include "containers/engine_lists.h"
#include "containers/request_texts.h"
#include "containers/testing/podman_service.h"
#include "base/testing/commands.h"
#include "base/testing/loopback.h"

namespace vexa::containers {
namespace {

using testing::busybox;
using testing::eventually;
using testing::kBusyboxImage;
using testing::PodmanService;

bool is_running(const EngineContainer& container) {
  const auto inspect = container.inspect(false);
  return inspect && inspect->running;
}

TEST(ContainerLifecyclePodmanTest, CreatedWithEverythingAndReadBack) {
  PodmanService podman;
  ASSERT_TRUE(podman.running()) << podman.failure();
  auto& session = podman.session();
  const std::filesystem::path share = podman.dir() / "share";
  std::filesystem::create_directories(share);
  { std::ofstream(share / "hello.txt") << "hi from the host"; }
  ASSERT_TRUE(session.create_volume("vexa-data"));
  const std::uint16_t port = test_support::free_port();

  ContainerSpec spec = busybox({"sh", "-c", "echo ready > /data/marker; exec httpd -f -p 80 -h /share"});
  spec.name = "web";
  spec.environment = {"FOO=bar"};
  spec.working_folder = "/tmp";
  spec.ports = {{port, 80, PortProtocol::Tcp, asio::ip::make_address("127.0.0.1")}};
  spec.folders = {{share.string(), "/share", true}};
  spec.volumes = {{"vexa-data", "/data", false}};
  spec.labels = {{"net.wyst.vexa.shell", "/bin/sh"}, {"team", "a"}};
  spec.memory_limit = 64 << 20;
  spec.processor_limit = 0.5;
  // Given one limit, Podman fills the others from the host's own, which this machine refuses
  // to give a container; so both are set.
  spec.resource_limits = {{"nofile", 512, 1024}, {"nproc", 1024, 1024}};
  spec.capabilities_add = {"NET_ADMIN"};
  spec.capabilities_drop = {"CAP_MKNOD"};
  spec.timeout = base::Duration{3, 0};
  auto created = session.create_container(spec);
  ASSERT_TRUE(created) << describe(created.error());
  const EngineContainer& web = *created;
  const auto started = web.start();
  ASSERT_TRUE(started) << describe(started.error());
  ASSERT_TRUE(eventually([&] { return test_support::connectable(port); }));
  EXPECT_EQ(test_support::run_command("curl -s --max-time 10 http://127.0.0.1:" + std::to_string(port) + "/hello.txt"),
            "hi from the host");

  const auto inspect = web.inspect(true);
  ASSERT_TRUE(inspect) << describe(inspect.error());
  EXPECT_EQ(inspect->id, web.id());
  EXPECT_EQ(inspect->name, "web");
  EXPECT_EQ(inspect->image, kBusyboxImage);
  EXPECT_TRUE(inspect->running);
  EXPECT_EQ(inspect->finished_at, "");
  EXPECT_EQ(inspect->labels.at("team"), "a");
  EXPECT_EQ(inspect->memory_limit, 64 << 20);
  EXPECT_EQ(inspect->cpu_limit, 0.5);
  EXPECT_TRUE(inspect->writable_size);
  EXPECT_EQ(inspect->working_dir, "/tmp");
  EXPECT_NE(std::ranges::find(inspect->env, "FOO=bar"), inspect->env.end());
  EXPECT_EQ(inspect->ports, (std::vector<PortBinding>{{80, "tcp", "127.0.0.1", port}}));
  EXPECT_EQ(inspect->cap_add, std::vector<std::string>{"NET_ADMIN"});
  EXPECT_EQ(inspect->cap_drop, std::vector<std::string>{"MKNOD"});
  ASSERT_EQ(inspect->mounts.size(), 2u);
  for (const ContainerMount& mount : inspect->mounts) {
    EXPECT_EQ(mount.read_write, mount.destination == "/data") << mount.destination;
  }
  EXPECT_FALSE(inspect->ipv4_addresses.empty());
  // The service's own answer says the same.
  const std::string raw = podman.curl("/v1.40/containers/web/json");
  EXPECT_NE(raw.find("\"Memory\":67108864"), std::string::npos);
  EXPECT_NE(raw.find("\"NanoCpus\":500000000"), std::string::npos);

  const auto usage = web.stats();
  ASSERT_TRUE(usage) << describe(usage.error());
  EXPECT_GT(usage->memory_used, 0u);
  EXPECT_GE(usage->processes, 1u);

  const auto list = session.list_containers(false);
  ASSERT_TRUE(list);
  ASSERT_EQ(list->size(), 1u);
  EXPECT_EQ((*list)[0].id, web.id());
  EXPECT_EQ((*list)[0].name, "web");
  EXPECT_EQ((*list)[0].state, ContainerState::Running);
  EXPECT_EQ((*list)[0].ports, (std::vector<PortMapping>{{"tcp", "127.0.0.1", 80, port}}));

  // The limits are the container's own process's.
  const auto marker = web.exec(
      {{"sh", "-c", "cat /data/marker; grep -E 'open files|processes' /proc/1/limits | tr -s ' '"}, {}, {}, {}}, {30, 0});
  ASSERT_TRUE(marker) << describe(marker.error());
  EXPECT_EQ(marker->stdout_bytes, "ready\nMax processes 1024 1024 processes \nMax open files 512 1024 files \n");

  EXPECT_EQ(web.delete_container(false).error().kind(), EngineErrorKind::ContainerRunning);
  EXPECT_EQ(web.start().error().kind(), EngineErrorKind::ContainerRunning);
  // httpd as the first process ignores SIGTERM: the stop ends with SIGKILL after its timeout.
  ASSERT_TRUE(web.stop(stop_timeouts::Seconds{{1, 500'000'000}}));
  EXPECT_FALSE(is_running(web));
  EXPECT_EQ(web.stop(stop_timeouts::Seconds{{1, 0}}).error().kind(), EngineErrorKind::ContainerNotRunning);
  EXPECT_EQ(session.list_containers(true).value()[0].state, ContainerState::Exited);
  EXPECT_TRUE(session.list_containers(false).value().empty());
  ASSERT_TRUE(web.restart(stop_timeouts::Seconds{{1, 0}}));
  EXPECT_TRUE(is_running(web));
  ASSERT_TRUE(web.delete_container(true));
  EXPECT_EQ(web.inspect(false).error().kind(), EngineErrorKind::NoSuchContainer);
  EXPECT_EQ(session.open_container("web").error().kind(), EngineErrorKind::NoSuchContainer);
}

// Podman's own list, which the client reads, gives no status text: the client's wording of it
// is the compatible list's, for a running, an exited and a created container, compared within a
// second (the compatible list counts from finer times). The newest comes first, as in the
// compatible list (which orders by whole seconds only).
TEST(ContainerLifecyclePodmanTest, TheListIsWordedAsTheCompatibleListWordsIt) {
  PodmanService podman;
  ASSERT_TRUE(podman.running()) << podman.failure();
  auto& session = podman.session();
  auto running = session.create_container(busybox({"sleep", "1000"}));
  ASSERT_TRUE(running && running->start());
  auto exited = session.create_container(busybox({"sh", "-c", "exit 3"}));
  ASSERT_TRUE(exited && exited->start());
  ASSERT_TRUE(eventually([&] { return !is_running(*exited); }));
  auto created = session.create_container(busybox({"true"}));
  ASSERT_TRUE(created);

  std::map<std::string, std::string> compatible;
  for (const auto& entry : nlohmann::json::parse(podman.curl("/v4.0.0/containers/json?all=true"))) {
    compatible[entry["Id"].get<std::string>()] = entry["Status"].get<std::string>();
  }
  const std::string own = podman.curl("/v4.0.0/libpod/containers/json?all=true");
  const auto now = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch());
  std::vector<std::vector<ContainerSummary>> read;
  for (const std::int64_t off : {-1, 0, 1}) read.push_back(read_container_list(own, now.count() + off).value());
  ASSERT_EQ(compatible.size(), 3u);
  ASSERT_EQ(read[1].size(), 3u);
  EXPECT_EQ(read[1][0].id, created->id());
  EXPECT_EQ(read[1][2].id, running->id());
  for (std::size_t i = 0; i < 3; ++i) {
    const std::string& status = compatible[read[1][i].id];
    EXPECT_TRUE(status == read[0][i].status || status == read[1][i].status || status == read[2][i].status)
        << status << " against " << read[1][i].status.value_or("none");
  }
  // The start time the row's age is counted from: the second the engine's details name, none
  // for the container never started.
  const std::string details = podman.curl("/v4.0.0/containers/" + running->id() + "/json");
  const auto started_at = unix_nanoseconds(nlohmann::json::parse(details)["State"]["StartedAt"].get<std::string>());
  ASSERT_TRUE(started_at);
  EXPECT_EQ(read[1][2].started, *started_at / 1'000'000'000);
  EXPECT_EQ(read[1][0].started, 0);
  // The exit time the exited row's age is counted from: the second the engine's details name as
  // it finished, none for the container never started.
  const std::string exit_details = podman.curl("/v4.0.0/containers/" + exited->id() + "/json");
  const auto finished_at =
      unix_nanoseconds(nlohmann::json::parse(exit_details)["State"]["FinishedAt"].get<std::string>());
  ASSERT_TRUE(finished_at);
  EXPECT_EQ(read[1][1].exited, *finished_at / 1'000'000'000);
  EXPECT_EQ(read[1][0].exited, 0);
  EXPECT_EQ(read[1][2].exited, 0);
  EXPECT_EQ(session.list_containers(true).value().size(), 3u);
}

TEST(ContainerLifecyclePodmanTest, KillWithEachSignal) {
  PodmanService podman;
  ASSERT_TRUE(podman.running()) << podman.failure();
  struct Case {
    ContainerSignal signal;
    int exit_code;
  };
  // The traps tell which signal came; SIGKILL cannot be trapped and ends the shell with 128 + 9.
  const std::string script = "trap 'exit 11' HUP; trap 'exit 12' INT; trap 'exit 13' TERM; touch /tmp/ready; "
                             "while :; do sleep 0.1; done";
  for (const Case& c : {Case{ContainerSignal::Hangup, 11}, Case{ContainerSignal::Interrupt, 12},
                        Case{ContainerSignal::Terminate, 13}, Case{ContainerSignal::Kill, 137}}) {
    SCOPED_TRACE(signal_number(c.signal));
    auto container = podman.session().create_container(busybox({"sh", "-c", script}));
    ASSERT_TRUE(container);
    ASSERT_TRUE(container->start());
    ASSERT_TRUE(eventually([&] {
      const auto ready = container->exec({{"test", "-e", "/tmp/ready"}, {}, {}, {}}, {10, 0});
      return ready && ready->status == ProcessStatus{process_status::Exited{0}};
    }));
    ASSERT_TRUE(container->kill(c.signal));
    ASSERT_TRUE(eventually([&] { return !is_running(*container); }));
    EXPECT_EQ(container->inspect(false)->exit_code, c.exit_code);
    EXPECT_EQ(container->kill(c.signal).error().kind(), EngineErrorKind::ContainerNotRunning);
  }
}

TEST(ContainerLifecyclePodmanTest, NamesPortsImagesAndNetworksInUseOrMissing) {
  PodmanService podman;
  ASSERT_TRUE(podman.running()) << podman.failure();
  auto& session = podman.session();
  ContainerSpec named = busybox({"sleep", "1000"});
  named.name = "taken";
  ASSERT_TRUE(session.create_container(named));
  EXPECT_EQ(session.create_container(named).error().kind(), EngineErrorKind::NameInUse);

  std::uint16_t port = 0;
  const int listener = test_support::listen_on_loopback(port);
  ContainerSpec publishing = busybox({"sleep", "1000"});
  publishing.ports = {{port, 80, PortProtocol::Tcp, asio::ip::make_address("127.0.0.1")}};
  auto clash = session.create_container(publishing);
  ASSERT_TRUE(clash);
  const auto started = clash->start();
  ::close(listener);
  ASSERT_FALSE(started);
  EXPECT_EQ(started.error().kind(), EngineErrorKind::PortInUse) << describe(started.error());

  EXPECT_EQ(session.delete_image(kBusyboxImage, false).error().kind(), EngineErrorKind::ImageInUse);
  ContainerSpec missing_image = busybox({"true"});
  missing_image.image = "localhost/vexa-test/nothing:1";
  EXPECT_EQ(session.create_container(missing_image).error().kind(), EngineErrorKind::NoSuchImage);
  ContainerSpec missing_network = busybox({"true"});
  missing_network.network = "nowhere";
  EXPECT_EQ(session.create_container(missing_network).error().kind(), EngineErrorKind::NoSuchNetwork);
  EXPECT_EQ(session.open_container("nothing-here").error().kind(), EngineErrorKind::NoSuchContainer);
  // A name that would step to another endpoint never reaches the service.
  EXPECT_EQ(session.open_container("../images/json").error(), invalid(kNameNotInPath));
}

// A container that names no network takes the session's mode: its own network, or this
// computer's; one that names a network keeps it either way.
TEST(ContainerLifecyclePodmanTest, TheSessionsNetworkModeIsEachNewContainers) {
  PodmanService podman;
  ASSERT_TRUE(podman.running()) << podman.failure();
  ASSERT_TRUE(podman.session().create_network({"vexa-own", false, false}));
  SessionSpec shared_spec = podman.spec();
  shared_spec.network_mode = kSharedNetwork;
  auto shared = podman.service().open_session_by_name(shared_spec);
  ASSERT_TRUE(shared && *shared);

  // The service's own word: the mode, then the networks the container is in.
  const auto network_of = [&](const EngineSession& session, std::optional<std::string> network) {
    ContainerSpec spec = busybox({"sleep", "1000"});
    spec.network = std::move(network);
    auto created = session.create_container(spec);
    if (!created) return "refused: " + describe(created.error());
    const auto inspect = nlohmann::json::parse(podman.curl("/v1.40/containers/" + created->id() + "/json"));
    std::string words = inspect["HostConfig"]["NetworkMode"].get<std::string>();
    for (const auto& [name, endpoint] : inspect["NetworkSettings"]["Networks"].items()) words += " " + name;
    return words;
  };
  EXPECT_EQ(network_of(**shared, std::nullopt), "host");
  EXPECT_EQ(network_of(**shared, "vexa-own"), "bridge vexa-own");
  EXPECT_EQ(network_of(podman.session(), std::nullopt), "bridge podman");
  EXPECT_EQ(network_of(podman.session(), "vexa-own"), "bridge vexa-own");
}

}  // namespace
}  // namespace vexa::containers
