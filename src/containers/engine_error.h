// EngineError: the one failure type of the container engine client, and EngineErrorKind, the
// situation it names for the container machine, which picks what to tell the user from the kind
// alone. Failures of the service carry the call's name (the texts the classification keys on),
// the HTTP status it answered with or the errno of the socket or process call that failed, and
// the service's own words.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace vexa::containers {

// The compatibility API version of the service: "1.41" is {1, 41, 0}.
struct ServiceVersion {
  std::uint32_t major = 0;
  std::uint32_t minor = 0;
  std::uint32_t patch = 0;
  [[nodiscard]] std::string text() const;  // "1.41.0"
  friend auto operator<=>(const ServiceVersion&, const ServiceVersion&) = default;
};

namespace engine_errors {
// Podman is not on this computer (no `podman` on PATH).
struct ServiceMissing {
  friend bool operator==(const ServiceMissing&, const ServiceMissing&) = default;
};
// The service's API is older than the client needs.
struct UnsupportedVersion {
  ServiceVersion version;
  friend bool operator==(const UnsupportedVersion&, const UnsupportedVersion&) = default;
};
// A request to the service, or a socket or process call for it, failed.
struct ServiceCall {
  std::string_view method;        // a fixed name: "CreateContainer", "Start", "connect", ...
  std::uint16_t http_status = 0;  // the service's answer, 0 when it gave none
  int os_error = 0;               // errno of the failed call, 0 when none
  std::optional<std::string> message;
  friend bool operator==(const ServiceCall&, const ServiceCall&) = default;
};
// The client refused the request before sending anything; the fixed text says why.
struct Invalid {
  std::string_view text;
  friend bool operator==(const Invalid&, const Invalid&) = default;
};
// The service answered with something the client cannot read; the fixed text names what.
struct BadAnswer {
  std::string_view text;
  friend bool operator==(const BadAnswer&, const BadAnswer&) = default;
};
// A build's Dockerfile or context folder could not be read.
struct DockerfileUnreadable {
  friend bool operator==(const DockerfileUnreadable&, const DockerfileUnreadable&) = default;
};
}  // namespace engine_errors

enum class EngineErrorKind : std::uint8_t {
  ServiceMissing = 0,
  UnsupportedVersion = 1,
  WrongApartment = 2,  // kept for the code's place; nothing on Linux raises it
  Invalid = 3,
  BadAnswer = 4,
  SessionStopped = 5,
  SessionStorageMissing = 6,
  NoSuchImage = 7,
  NoSuchContainer = 8,
  ContainerNotRunning = 9,
  ContainerRunning = 10,
  ContainersDisabled = 11,  // no Podman counterpart
  NameInUse = 12,
  PortInUse = 13,
  ImageInUse = 14,
  PullFailed = 15,
  CapabilitiesForbidden = 16,  // no Podman counterpart
  RuntimeOutdated = 17,        // no Podman counterpart
  DockerfileUnreadable = 18,
  BuildFailed = 19,
  BuildCancelled = 20,
  NoSuchNetwork = 21,
  Unclassified = 22,
};

struct EngineError {
  using Value = std::variant<engine_errors::ServiceMissing, engine_errors::UnsupportedVersion,
                             engine_errors::ServiceCall, engine_errors::Invalid, engine_errors::BadAnswer,
                             engine_errors::DockerfileUnreadable>;
  Value value;

  // Out of line: GCC 12 inlines the variant's switch into every move of an error and then warns
  // that alternatives other than the active one may be uninitialized.
  EngineError(Value v) noexcept;
  EngineError(const EngineError&);
  EngineError(EngineError&&) noexcept;
  EngineError& operator=(const EngineError&);
  EngineError& operator=(EngineError&&) noexcept;
  ~EngineError();

  // The situation, from the variant; a ServiceCall by its status, method, message and errno.
  [[nodiscard]] EngineErrorKind kind() const;

  friend bool operator==(const EngineError&, const EngineError&) = default;
};

[[nodiscard]] EngineError invalid(std::string_view text);
[[nodiscard]] EngineError bad_answer(std::string_view text);
[[nodiscard]] EngineError os_failure(std::string_view method, int os_error);

// A technical description for logs and test output ("Start: HTTP 500: ...").
[[nodiscard]] std::string describe(const EngineError& error);

}  // namespace vexa::containers
