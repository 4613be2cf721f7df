/*
 * Checks how failures become kinds and sentences, how a new container's request becomes a spec,
 * how a summary's status yields an exit code, and how unenforced limits are explained. The
 * expected sentences are written out in full or by their opening, so rewording a user text means
 * changing it here too.
 */
#include "machine/container_error.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "base/markup.h"
#include "containers/container_spec.h"
#include "containers/engine_lists.h"
#include "machine/container_job.h"
#include "machine/machine_snapshot.h"

namespace vexa::machine {
namespace {

using containers::EngineError;
using containers::engine_errors::ServiceCall;

// Table test from a machine error to its kind. MachineError converts implicitly from an engine
// error, so the rows can list engine errors directly.
TEST(ContainerError, ClassifiesEngineFailuresIntoTheUsersTexts) {
  struct Case {
    MachineError error;
    ContainerErrorKind kind;
  };
  // The errno picks the situation in three rows: ECONNREFUSED means a stopped machine, ENOENT one
  // not created, and ECANCELED during BuildImage a stopped build. Status 418 matches no situation
  // and stays a ServiceCode.
  const Case cases[] = {
      {MachineError::unavailable(), ContainerErrorKind::MachineUnavailable},
      {EngineError{containers::engine_errors::ServiceMissing{}}, ContainerErrorKind::ServiceMissing},
      {containers::invalid("an image names no registry"), ContainerErrorKind::RequestRefused},
      {containers::os_failure("GetState", ECONNREFUSED), ContainerErrorKind::MachineStopped},
      {containers::os_failure("CreateSession", ENOENT), ContainerErrorKind::MachineNotCreated},
      {EngineError{ServiceCall{"BuildImage", 0, ECANCELED, std::nullopt}}, ContainerErrorKind::BuildStopped},
      {EngineError{ServiceCall{"Stop", 418, 0, std::nullopt}}, ContainerErrorKind::ServiceCode},
  };
  // The kind is streamed as a number because a scoped enum has no stream output of its own.
  for (const Case& c : cases) EXPECT_EQ(container_error_from(c.error).kind, c.kind) << static_cast<int>(c.kind);
}

TEST(ContainerError, FillsItsPlaceholders) {
  ContainerError shell{ContainerErrorKind::ShellMissing, "/bin/zsh"};
  EXPECT_EQ(container_error_text(shell), base::emphasize("/bin/zsh") +
                                             " could not be started in the container: its image does not have it. "
                                             "Choose another shell in the container's details.");
  ContainerError code{ContainerErrorKind::ServiceCode};
  // The top bit is set and all eight digits are used, so a signed or shortened print would show
  // up.
  code.code = 0x80040602;
  EXPECT_EQ(container_error_text(code), "The container service refused, with code 0x80040602.");
  // The white space around the reason must be gone from the sentence, newline included.
  ContainerError fetch{ContainerErrorKind::FetchFailed, "  name unknown\n "};
  EXPECT_TRUE(container_error_text(fetch).starts_with("The image could not be fetched from its registry: name unknown."));
  // No detail is given, so the text must be the one without a reason.
  EXPECT_EQ(container_error_text({ContainerErrorKind::BuildFailed}), "The image could not be built.");
}

// A refusal of no situation of its own shows the service's words when it gave some.
TEST(ContainerError, AnUnclassifiedRefusalKeepsTheServicesWords) {
  const ContainerError stop = container_error_from(
      EngineError{ServiceCall{"Stop", 500, 0, "  container is paused, unpause it first\n"}});
  EXPECT_EQ(stop.kind, ContainerErrorKind::ServiceCode);
  EXPECT_EQ(container_error_text(stop), "The container service refused: container is paused, unpause it first");
  // A blank message counts as none, so status 500 appears as hexadecimal 1F4.
  const ContainerError silent = container_error_from(EngineError{ServiceCall{"Stop", 500, 0, " "}});
  EXPECT_EQ(container_error_text(silent), "The container service refused, with code 0x000001F4.");
}

TEST(ContainerSpecFromRequest, KeepsRunningContainersForShellsOnly) {
  NewContainerRequest request;
  request.image = "public.ecr.aws/docker/library/alpine:3.22";
  request.shell = "/bin/zsh";
  // The fields are host port, container port, protocol and public. The first asks for any free
  // port on this computer only; the second is UDP 8080 to 81 on every network.
  request.ports = {{std::nullopt, 80, 0, false}, {8080, 81, 1, true}};
  containers::ContainerSpec spec = build_container_spec(request);
  // keep_running is still false, so neither the sleep command nor the shell label is added, even
  // though a shell was chosen.
  EXPECT_TRUE(spec.command.empty());
  EXPECT_TRUE(spec.labels.empty());
  ASSERT_EQ(spec.ports.size(), 2u);
  EXPECT_EQ(spec.ports[0].host_address.to_string(), "127.0.0.1");
  EXPECT_FALSE(spec.ports[0].host_port);
  EXPECT_EQ(spec.ports[1].host_address.to_string(), "0.0.0.0");

  request.keep_running = true;
  // With no shell chosen, the label falls back to the image's preset, which is "/bin/sh" for
  // alpine:3.22.
  request.shell.reset();
  spec = build_container_spec(request);
  EXPECT_EQ(spec.command, (std::vector<std::string>{"sleep", "infinity"}));
  ASSERT_EQ(spec.labels.size(), 1u);
  EXPECT_EQ(spec.labels[0], (std::pair<std::string, std::string>{std::string(kShellLabel), "/bin/sh"}));
  // Without its tag the reference no longer equals the preset's, so the general "/bin/bash"
  // applies.
  request.image = "public.ecr.aws/docker/library/alpine";
  EXPECT_EQ(build_container_spec(request).labels[0].second, "/bin/bash");
}

// A code needs both the Exited state and a number in the parentheses: "(x1)" gives none, and a
// running container gives none even when its status text would parse.
TEST(ContainerRows, ReadTheExitCodeOfExitedContainersOnly) {
  const struct {
    containers::ContainerState state;
    std::string status;
    std::optional<std::int32_t> code;
  } cases[] = {
      {containers::ContainerState::Exited, "Exited (137) 2 seconds ago", 137},
      {containers::ContainerState::Exited, "Exited (x1) now", std::nullopt},
      {containers::ContainerState::Running, "Exited (1)", std::nullopt},
  };
  for (const auto& c : cases) {
    containers::ContainerSummary summary;
    summary.state = c.state;
    summary.status = c.status;
    EXPECT_EQ(container_row_from_summary(summary).exit_code, c.code) << c.status;
  }
}

TEST(ContainerError, LimitsNotEnforcedSayWhy) {
  using containers::LimitsGap;
  EXPECT_FALSE(limits_text(std::nullopt));
  // An outcome built from a string holds a value, which means the limits are enforced and there is
  // nothing to say.
  EXPECT_FALSE(limits_text(containers::LimitsOutcome("/vexa-engine-x")));
  // Collects the texts so far, so that two gaps sharing one reason fail the test.
  std::vector<std::string> seen;
  // The gaps are listed by hand; a new one is covered only once it is added here.
  for (const LimitsGap gap : {LimitsGap::NoCgroup, LimitsGap::NoControllers, LimitsGap::NotWritable,
                              LimitsGap::NotMade, LimitsGap::NotHeld}) {
    const auto text = limits_text(containers::LimitsOutcome(std::unexpect, gap));
    ASSERT_TRUE(text);
    EXPECT_TRUE(text->starts_with("The processor and memory limits are not enforced: ")) << *text;
    // An ending of ": ." means the reason came out empty, as when the text has no line for this
    // gap.
    EXPECT_FALSE(text->ends_with(": .")) << "no reason line for gap " << static_cast<int>(gap);
    EXPECT_EQ(std::find(seen.begin(), seen.end(), *text), seen.end()) << *text;
    seen.push_back(*text);
  }
}

}  // namespace
}  // namespace vexa::machine
