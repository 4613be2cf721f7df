// The kind of every failure the client reports: one table over the variants and the ways a
// request can fail (status, call, the service's words, errno).
#include "containers/engine_error.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <vector>

namespace vexa::containers {
namespace {

using engine_errors::ServiceCall;
using K = EngineErrorKind;

// Checks the mapping from failures to kinds with one table, whose rows pair an error with the kind
// expected of it. Two helpers build most service failures: call() makes one with an HTTP status
// and no errno, os_failure() the reverse, so both halves of the classification are reached. The
// test needs no service, since a kind depends on nothing but the error's own values.
EngineError call(std::string_view method, std::uint16_t status, std::string message = "") {
  // An empty text becomes no message at all, so rows without one, such as "Start" with 404, show
  // that status and name alone are enough.
  return {ServiceCall{method, status, 0, message.empty() ? std::nullopt : std::optional(message)}};
}

// Runs the whole table through kind(). As an example, "Kill" with 500 and "container state
// improper" is treated as a conflict, and since "Kill" needs a running container the result is
// ContainerNotRunning; "Delete" with the same words gives ContainerRunning.
TEST(EngineErrorTest, Kinds) {
  struct Case {
    EngineError error;
    EngineErrorKind kind;
  };
  // Many rows come in pairs that differ in one input, to pin down where a rule stops. ENOENT is
  // SessionStopped for "ListContainers" but SessionStorageMissing for "CreateSession", and
  // "address already in use" is PortInUse for "Start" but Unclassified for "Stop". A new rule in
  // the classification needs a row on each side of its limit.
  const std::vector<Case> cases = {
      {{engine_errors::ServiceMissing{}}, K::ServiceMissing},
      {{engine_errors::UnsupportedVersion{{1, 39, 0}}}, K::UnsupportedVersion},
      {invalid("a string holds a NUL"), K::Invalid},
      {bad_answer("a volume list"), K::BadAnswer},
      {{engine_errors::DockerfileUnreadable{}}, K::DockerfileUnreadable},
      // A session that is not there or not listening.
      {os_failure("GetState", ECONNREFUSED), K::SessionStopped},
      {os_failure("ListContainers", ENOENT), K::SessionStopped},
      {os_failure("CreateSession", ENOENT), K::SessionStorageMissing},
      {os_failure("ListContainers", ECONNRESET), K::Unclassified},
      {os_failure("BuildImage", ECANCELED), K::BuildCancelled},
      {os_failure("PullImage", ECANCELED), K::Unclassified},
      // 404 by what was asked for.
      {call("Start", 404), K::NoSuchContainer},
      {call("Inspect", 404), K::NoSuchContainer},
      {call("OpenContainer", 404), K::NoSuchContainer},
      {call("DeleteImage", 404), K::NoSuchImage},
      {call("PullImage", 404), K::NoSuchImage},
      {call("CreateContainer", 404, "localhost/none:1: image not known"), K::NoSuchImage},
      {call("CreateContainer", 404, "unable to find network with name or ID x: network not found"),
       K::NoSuchNetwork},
      {call("DeleteNetwork", 404), K::NoSuchNetwork},
      {call("DeleteVolume", 404), K::Unclassified},
      // 409: a name or image in use, or the container's state.
      {call("CreateContainer", 409), K::NameInUse},
      {call("DeleteImage", 409), K::ImageInUse},
      {call("Delete", 409, "cannot remove container as it is running"), K::ContainerRunning},
      {call("Kill", 409, "can only kill running containers. x is in state exited: container state improper"),
       K::ContainerNotRunning},
      {call("Exec", 409, "container x is not running"), K::ContainerNotRunning},
      {call("DeleteVolume", 409), K::Unclassified},
      // Podman's own answers for the same situations.
      {call("Delete", 500, "cannot remove container x as it is running - running or paused containers cannot be "
                           "removed without force: container state improper"),
       K::ContainerRunning},
      {call("Kill", 500, "can only kill running containers. x is in state exited: container state improper"),
       K::ContainerNotRunning},
      {call("Exec", 500, "can only create exec sessions on running containers: container state improper"),
       K::ContainerNotRunning},
      {call("CreateContainer", 500, "container create: creating container storage: the container name \"t1\" is "
                                    "already in use by x: that name is already in use"),
       K::NameInUse},
      {call("CreateContainer", 500, "container create: unable to find network with name or ID nope: network not found"),
       K::NoSuchNetwork},
      {call("DeleteImage", 409, "image localhost/bb:1 is in use: image is in use by a container"), K::ImageInUse},
      // 304: already so.
      {call("Start", 304), K::ContainerRunning},
      {call("Stop", 304), K::ContainerNotRunning},
      {call("Inspect", 304), K::Unclassified},
      // A port in use only where ports are bound.
      {call("Start", 500, "rootlessport listen tcp 127.0.0.1:8080: bind: address already in use"), K::PortInUse},
      {call("Restart", 500, "bind: address already in use"), K::PortInUse},
      {call("Stop", 500, "bind: address already in use"), K::Unclassified},
      {call("Start", 500, "something else"), K::Unclassified},
      // Pulls and builds.
      {call("PullImage", 200, "manifest unknown"), K::NoSuchImage},
      {call("PullImage", 200, "connection refused"), K::PullFailed},
      {call("PullImage", 500), K::PullFailed},
      {call("BuildImage", 200, "RUN false: exit status 1"), K::BuildFailed},
      {call("ListContainers", 500), K::Unclassified},
  };
  for (const auto& c : cases) {
    // The rows have no names, so a failed check is told apart by the error's description, such as
    // "Stop: HTTP 304". The trace lasts for one turn of the loop.
    SCOPED_TRACE(describe(c.error));
    // EXPECT rather than ASSERT lets the loop go on, so one run shows every row that a change has
    // broken.
    EXPECT_EQ(c.error.kind(), c.kind);
  }
}

}  // namespace
}  // namespace vexa::containers
