// The failures of the container machine: MachineError, what the machine layer returns (a client
// error, the machine's folder or locks out of reach, or a shell the container lacks), and
// ContainerError, what the user is told, with its one text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "containers/engine_error.h"
#include "containers/limits_outcome.h"

namespace vexa::machine {

struct MachineError {
  enum class Kind : std::uint8_t { Engine, Unavailable, ShellMissing };
  Kind kind = Kind::Unavailable;
  std::optional<containers::EngineError> engine;  // Engine only
  std::string shell;                              // ShellMissing only

  MachineError(containers::EngineError error) : kind(Kind::Engine), engine(std::move(error)) {}  // NOLINT
  [[nodiscard]] static MachineError unavailable() { return MachineError(Kind::Unavailable, {}); }
  [[nodiscard]] static MachineError shell_missing(std::string shell) {
    return MachineError(Kind::ShellMissing, std::move(shell));
  }

 private:
  MachineError(Kind k, std::string s) : kind(k), shell(std::move(s)) {}
};

// The situations the user is told of, in their fixed order.
enum class ContainerErrorKind : std::uint8_t {
  ServiceMissing = 0,
  ServiceVersion = 1,
  RuntimeOutdated = 2,
  CapabilitiesForbidden = 3,
  NoSuchNetwork = 4,
  DockerfileUnreadable = 5,
  BuildFailed = 6,
  BuildStopped = 7,
  MachineStopped = 8,
  MachineNotCreated = 9,
  NoSuchImage = 10,
  ContainerGone = 11,
  ContainerNotRunning = 12,
  ContainerRunning = 13,
  ContainersOff = 14,
  MachineUnavailable = 15,
  FetchFailed = 16,
  RequestRefused = 17,
  BadAnswer = 18,
  ShellMissing = 19,
  NameInUse = 20,
  PortInUse = 21,
  ImageInUse = 22,
  ServiceCode = 23,
};

struct ContainerError {
  ContainerError(ContainerErrorKind k = ContainerErrorKind::RequestRefused,  // NOLINT: a kind is an error
                 std::optional<std::string> d = std::nullopt)
      : kind(k), detail(std::move(d)) {}

  ContainerErrorKind kind;
  std::optional<std::string> detail;  // the version, the reason (the service's words) or the shell
  bool too_old = false;               // ServiceVersion
  std::uint32_t code = 0;             // ServiceCode
  friend bool operator==(const ContainerError&, const ContainerError&) = default;
};

[[nodiscard]] ContainerError container_error_from(const MachineError& error);

// The user's text for the error.
[[nodiscard]] std::string container_error_text(const ContainerError& error);

// What the Machine tab says of a running machine's limits: none when they are enforced or the
// service's start left no record of them.
[[nodiscard]] std::optional<std::string> limits_text(const std::optional<containers::LimitsOutcome>& limits);

}  // namespace vexa::machine
