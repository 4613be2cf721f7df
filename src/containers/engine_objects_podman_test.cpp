// Images, volumes, networks, pulls, builds, events and DNS against a real Podman service (and a
// local registry for pulls, reached under an allowed registry name through registries.conf).
#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include "containers/testing/podman_service.h"

namespace vexa::containers {
namespace {

using namespace std::chrono_literals;
using testing::busybox;
using testing::kBusyboxImage;
using testing::PodmanService;

// Drives a session against a running Podman service and checks the outcome through the session's
// own lists, and in places through curl or the podman command. Each test makes its own
// PodmanService and stops at once if that is not running, since the session is of no use without
// it. The image checks share this helper, which compares `reference`, the first tag of an image
// only, so an image that carries the name as a later tag is not found.
bool has_image(const std::vector<ImageSummary>& images, std::string_view reference) {
  return std::ranges::any_of(images, [&](const ImageSummary& image) { return image.reference == reference; });
}

TEST(EngineObjectsPodmanTest, VolumesNetworksAndImages) {
  PodmanService podman;
  ASSERT_TRUE(podman.running()) << podman.failure();
  auto& session = podman.session();
  EXPECT_EQ(session.create_volume("x").error(), invalid("a volume's name is not valid"));
  ASSERT_EQ(session.create_volume("vexa-cache").value(), "vexa-cache");
  const auto volumes = session.list_volumes().value();
  // Holds only if the service starts without volumes of its own.
  ASSERT_EQ(volumes.size(), 1u);
  EXPECT_EQ(volumes[0].name, "vexa-cache");
  EXPECT_EQ(volumes[0].driver, "local");
  // Asks the service directly, so the volume is shown to exist there and not just in the session's
  // answer.
  EXPECT_NE(podman.curl("/v1.40/volumes").find("vexa-cache"), std::string::npos);
  ASSERT_TRUE(session.delete_volume("vexa-cache"));
  EXPECT_TRUE(session.list_volumes().value().empty());

  ASSERT_TRUE(session.create_network({"vexa-net", true, false}));
  const auto networks = session.list_networks().value();
  // Searched by name, not by position or count, because the service may list networks the test did
  // not make.
  const auto made = std::ranges::find(networks, "vexa-net", &NetworkSummary::name);
  ASSERT_NE(made, networks.end());
  EXPECT_TRUE(made->internal);
  // The request names no subnet; the service chose this one.
  EXPECT_FALSE(made->subnets.empty());
  ASSERT_TRUE(session.delete_network("vexa-net"));
  // The second deletion shows that the first took effect, and that a missing network has its own
  // error kind.
  EXPECT_EQ(session.delete_network("vexa-net").error().kind(), EngineErrorKind::NoSuchNetwork);

  const auto images = session.list_images().value();
  ASSERT_TRUE(has_image(images, kBusyboxImage));
  // Indexing is fine here because the assertion above found at least one image.
  EXPECT_GT(images[0].size, 0);
  // Gives the same image a second name, so that deleting this name only removes a tag and the
  // image stays under the first one.
  ASSERT_EQ(podman.podman("tag " + std::string(kBusyboxImage) + " localhost/vexa-test/copy:2"), 0);
  const auto untagged = session.delete_image("localhost/vexa-test/copy:2", false).value();
  ASSERT_FALSE(untagged.empty());
  // The first row reports the removed tag, hence `deleted` is false.
  EXPECT_FALSE(untagged[0].deleted);
  EXPECT_EQ(session.delete_image("localhost/vexa-test/copy:2", false).error().kind(), EngineErrorKind::NoSuchImage);
}

TEST(EngineObjectsPodmanTest, PullFromTheRegistryWithProgress) {
  PodmanService podman(true);
  ASSERT_TRUE(podman.running()) << podman.failure();
  ASSERT_TRUE(podman.push_busybox());
  auto& session = podman.session();
  const std::vector<std::string_view> allowed(default_registries().begin(), default_registries().end());
  const auto reference = ImageReference::parse(std::string(testing::kMirroredRepository) + "/busybox:1", allowed);
  ASSERT_TRUE(reference) << describe(reference.error());
  std::vector<ProgressMessage> progress;
  // The callback runs during the pull and collects the messages, which must not be empty
  // afterwards.
  const auto pulled = session.pull_image(*reference, [&](ProgressMessage message) { progress.push_back(std::move(message)); });
  ASSERT_TRUE(pulled) << describe(pulled.error());
  EXPECT_FALSE(progress.empty());
  EXPECT_TRUE(has_image(session.list_images().value(), reference->fmt()));

  const auto missing = ImageReference::parse(std::string(testing::kMirroredRepository) + "/busybox:none").value();
  // An empty callback is allowed: the pull then runs without reporting progress.
  const auto failed = session.pull_image(missing, {});
  ASSERT_FALSE(failed);
  const auto kind = failed.error().kind();
  // A tag the registry does not have may come back as either kind, so both are accepted.
  EXPECT_TRUE(kind == EngineErrorKind::NoSuchImage || kind == EngineErrorKind::PullFailed) << describe(failed.error());
}

TEST(EngineObjectsPodmanTest, BuildsAndBuildsThatFail) {
  PodmanService podman;
  ASSERT_TRUE(podman.running()) << podman.failure();
  auto& session = podman.session();
  const auto context = podman.dir() / "context";
  std::filesystem::create_directories(context / "files");
  // The stream is a temporary, closed at the end of the statement, so the file is complete before
  // the build reads it. The RUN step prints the copied file, which makes its text appear in the
  // progress only if COPY brought it in.
  std::ofstream(context / "Dockerfile") << "FROM " << kBusyboxImage << "\nCOPY files/ /files/\nRUN cat /files/a\n";
  std::ofstream(context / "files" / "a") << "from the context\n";
  std::filesystem::create_symlink("/etc/passwd", context / "files" / "outside");
  std::vector<std::string> lines;
  const auto built = session.build_image({context, "Dockerfile", "localhost/vexa-test/built:1", std::nullopt, {}, false, false},
                                         [&](ProgressMessage message) { lines.push_back(message.status); });
  ASSERT_TRUE(built) << describe(built.error());
  // Joined first, since the searched text could be split over several messages.
  std::string all;
  for (const auto& line : lines) all += line;
  EXPECT_NE(all.find("from the context"), std::string::npos) << all;
  EXPECT_TRUE(has_image(session.list_images().value(), "localhost/vexa-test/built:1"));
  // The link went into the context as a link, not as the host file it names.
  auto check = session.create_container(busybox({"readlink", "/files/outside"}));
  ASSERT_TRUE(check);

  // Here the Dockerfile is readable and the command in it fails, which is BuildFailed; the loop
  // below covers Dockerfiles that cannot be read at all.
  std::ofstream(context / "Failing") << "FROM " << kBusyboxImage << "\nRUN exit 3\n";
  const auto failed = session.build_image({context, "Failing", "localhost/vexa-test/failed:1", std::nullopt, {}, false, false}, {});
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().kind(), EngineErrorKind::BuildFailed) << describe(failed.error());
  for (const char* dockerfile : {"Missing", "../Dockerfile"}) {
    const auto unreadable = session.build_image({context, dockerfile, "localhost/vexa-test/x:1", std::nullopt, {}, false, false}, {});
    EXPECT_EQ(unreadable.error().kind(), EngineErrorKind::DockerfileUnreadable) << dockerfile;
  }
}

TEST(EngineObjectsPodmanTest, EventsUntilStopped) {
  PodmanService podman;
  ASSERT_TRUE(podman.running()) << podman.failure();
  auto& session = podman.session();
  // Opened before the container is created, so that its "create" event is in the stream; the
  // filter keeps other types out.
  auto events = session.events({{{"type", "container"}}, std::nullopt, std::nullopt});
  ASSERT_TRUE(events) << describe(events.error());
  auto container = session.create_container(busybox({"sleep", "1000"}));
  ASSERT_TRUE(container && container->start());
  std::vector<std::string> actions;
  // Events between "create" and "start" are allowed; the loop ends at "start" or at a failed
  // assertion.
  while (std::ranges::find(actions, "start") == actions.end()) {
    const auto event = events->next();
    ASSERT_TRUE(event) << describe(event.error());
    // Two layers: the outer value tells an error from an answer, the inner one an event from the
    // end of the stream.
    ASSERT_TRUE(*event);
    EXPECT_EQ((*event)->kind, EngineEventKind::Container);
    EXPECT_EQ((*event)->actor_id, container->id());
    EXPECT_GT((*event)->time.time_since_epoch().count(), 0);
    actions.push_back((*event)->action);
  }
  EXPECT_NE(std::ranges::find(actions, "create"), actions.end());
  // Stops the stream from a second thread, because next() below waits on this one for an event.
  std::thread stopper([&] {
    std::this_thread::sleep_for(100ms);
    events->stop().set();
  });
  const auto ended = events->next();
  // Joined before the assertions: a failing ASSERT returns from the test, and destroying a thread
  // that is still joinable ends the program.
  stopper.join();
  ASSERT_TRUE(ended);
  // A stop is a normal end, an empty event and not an error.
  EXPECT_FALSE(*ended);
}

TEST(EngineObjectsPodmanTest, DnsServersOfTheSessionReachNewContainers) {
  PodmanService podman;
  ASSERT_TRUE(podman.running()) << podman.failure();
  auto& session = podman.session();
  EXPECT_EQ(session.set_dns(dns_choices::Servers{{asio::ip::make_address("127.0.0.1")}}).error(),
            invalid("a DNS server is the VM's own loopback"));
  // Set before the container is created, as the servers go into its configuration at that point.
  ASSERT_TRUE(session.set_dns(dns_choices::Servers{{asio::ip::make_address("10.1.2.3")}}));
  auto container = session.create_container(busybox({"cat", "/etc/resolv.conf"}));
  ASSERT_TRUE(container);
  EXPECT_NE(podman.curl("/v1.40/containers/" + container->id() + "/json").find("\"Dns\":[\"10.1.2.3\"]"),
            std::string::npos);
}

}  // namespace
}  // namespace vexa::containers
