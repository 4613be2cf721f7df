// Classifying the client's failures into the kinds the container machine acts on.
#include "containers/engine_error.h"

#include <cerrno>
#include <system_error>

namespace vexa::containers {

namespace {

using engine_errors::ServiceCall;

// Sorts failures into kinds and puts them into words. Most alternatives of the variant have one
// fixed kind; a ServiceCall goes through classify(), which uses the errno when there was no HTTP
// status, and otherwise the status, then the call's name and words in the service's message.
// not_found() and conflict() split 404 and 409 further by name. The kind is worked out anew each
// time it is asked for, so the method name and message must reach this code unaltered.
bool is_one_of(std::string_view method, std::initializer_list<std::string_view> names) {
  for (const std::string_view name : names) {
    if (method == name) return true;
  }
  return false;
}

// The search is case-sensitive and matches anywhere in the message. Without a message the answer
// is false, so callers fall through to their default kind.
bool says(const ServiceCall& call, std::string_view words) {
  return call.message && call.message->find(words) != std::string::npos;
}

// Calls on one container, whose 404 means the container is gone.
bool is_container_call(std::string_view method) {
  // A new call on a container has to be added here, or its 404 and 409 come out as Unclassified.
  return is_one_of(method, {"OpenContainer", "Start", "Stop", "Restart", "Kill", "Delete", "Inspect", "Stats",
                            "Exec", "Logs", "ResizeTty", "GetState"});
}

EngineErrorKind not_found(const ServiceCall& call) {
  if (is_one_of(call.method, {"DeleteImage", "PullImage"})) return EngineErrorKind::NoSuchImage;
  if (is_one_of(call.method, {"DeleteNetwork"})) return EngineErrorKind::NoSuchNetwork;
  // Creation names both an image and perhaps a network; the service says which is missing.
  if (call.method == "CreateContainer") {
    // With no message, or one that does not mention a network, the image is taken to be the
    // missing part.
    return says(call, "network") ? EngineErrorKind::NoSuchNetwork : EngineErrorKind::NoSuchImage;
  }
  if (is_container_call(call.method)) return EngineErrorKind::NoSuchContainer;
  return EngineErrorKind::Unclassified;
}

// Serves 409 and also other statuses whose message says the container's state is improper.
// "Delete" with 500 and that message gives ContainerRunning, while "Kill" with the same gives
// ContainerNotRunning.
EngineErrorKind conflict(const ServiceCall& call) {
  if (call.method == "CreateContainer") return EngineErrorKind::NameInUse;
  if (call.method == "DeleteImage") return EngineErrorKind::ImageInUse;
  if (!is_container_call(call.method)) return EngineErrorKind::Unclassified;
  // A conflict on a call that needs a running container means it is not running; elsewhere
  // (deleting without force) that it is.
  if (is_one_of(call.method, {"Kill", "Exec", "ResizeTty"}) || says(call, "not running")) {
    return EngineErrorKind::ContainerNotRunning;
  }
  return EngineErrorKind::ContainerRunning;
}

EngineErrorKind classify(const ServiceCall& call) {
  // Podman answers a container in the wrong state with 500 and this cause, where Docker has 409.
  const bool improper = says(call, "container state improper");
  // Without an answer only the errno and the call's name count; the message is not consulted.
  if (call.http_status == 0) {
    // Must stay ahead of the next line, which takes ENOENT from every other call as a stopped
    // session.
    if (call.os_error == ENOENT && call.method == "CreateSession") return EngineErrorKind::SessionStorageMissing;
    if (call.os_error == ECONNREFUSED || call.os_error == ENOENT) return EngineErrorKind::SessionStopped;
    if (call.os_error == ECANCELED && call.method == "BuildImage") return EngineErrorKind::BuildCancelled;
    return EngineErrorKind::Unclassified;
  }
  switch (call.http_status) {
    case 304:  // already in the state asked for
      if (is_one_of(call.method, {"Start", "Restart"})) return EngineErrorKind::ContainerRunning;
      if (is_one_of(call.method, {"Stop", "Kill"})) return EngineErrorKind::ContainerNotRunning;
      return EngineErrorKind::Unclassified;
    case 404: return not_found(call);
    case 409: return conflict(call);
    default: break;
  }
  // Placed after the switch, so 404 and 409 keep their own handling, and before the checks by
  // name, so a wrong state wins over them.
  if (improper) return conflict(call);
  // Here the words decide under statuses other than 404 and 409, such as a 500 that says "network
  // not found". With neither text the result is Unclassified.
  if (call.method == "CreateContainer") {
    if (says(call, "network not found")) return EngineErrorKind::NoSuchNetwork;
    if (says(call, "already in use")) return EngineErrorKind::NameInUse;
  }
  // Only starting binds the published ports; the same words elsewhere mean something else.
  if (is_one_of(call.method, {"Start", "Restart"}) && says(call, "address already in use")) {
    return EngineErrorKind::PortInUse;
  }
  // The status no longer matters at this point: a pull can fail under HTTP 200 with the reason
  // only in the message, and that too ends as NoSuchImage or PullFailed.
  if (call.method == "PullImage") {
    return says(call, "manifest unknown") ? EngineErrorKind::NoSuchImage : EngineErrorKind::PullFailed;
  }
  if (call.method == "BuildImage") return EngineErrorKind::BuildFailed;
  return EngineErrorKind::Unclassified;
}

// One overload for each alternative and no catch-all, so a new alternative in the variant does not
// compile until it is given a kind.
struct KindOf {
  EngineErrorKind operator()(const engine_errors::ServiceMissing&) const { return EngineErrorKind::ServiceMissing; }
  EngineErrorKind operator()(const engine_errors::UnsupportedVersion&) const {
    return EngineErrorKind::UnsupportedVersion;
  }
  EngineErrorKind operator()(const ServiceCall& call) const { return classify(call); }
  EngineErrorKind operator()(const engine_errors::Invalid&) const { return EngineErrorKind::Invalid; }
  EngineErrorKind operator()(const engine_errors::BadAnswer&) const { return EngineErrorKind::BadAnswer; }
  EngineErrorKind operator()(const engine_errors::DockerfileUnreadable&) const {
    return EngineErrorKind::DockerfileUnreadable;
  }
};

// Needs an overload for each alternative, as KindOf does.
struct Describe {
  std::string operator()(const engine_errors::ServiceMissing&) const { return "podman is not installed"; }
  std::string operator()(const engine_errors::UnsupportedVersion& e) const {
    return "service API " + e.version.text() + " is too old";
  }
  std::string operator()(const ServiceCall& call) const {
    std::string out(call.method);
    // Parts that are zero or absent are left out: "Start" with 500 and the message "something
    // else" reads "Start: HTTP 500: something else".
    if (call.http_status != 0) out += ": HTTP " + std::to_string(call.http_status);
    if (call.os_error != 0) out += ": errno " + std::to_string(call.os_error);
    if (call.message) out += ": " + *call.message;
    return out;
  }
  std::string operator()(const engine_errors::Invalid& e) const { return "refused: " + std::string(e.text); }
  std::string operator()(const engine_errors::BadAnswer& e) const {
    return "unreadable answer: " + std::string(e.text);
  }
  std::string operator()(const engine_errors::DockerfileUnreadable&) const { return "Dockerfile unreadable"; }
};

}  // namespace

std::string ServiceVersion::text() const {
  return std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
}

EngineError::EngineError(Value v) noexcept : value(std::move(v)) {}
EngineError::EngineError(const EngineError&) = default;
EngineError::EngineError(EngineError&&) noexcept = default;
EngineError& EngineError::operator=(const EngineError&) = default;
EngineError& EngineError::operator=(EngineError&&) noexcept = default;
EngineError::~EngineError() = default;

EngineErrorKind EngineError::kind() const { return std::visit(KindOf{}, value); }

// Only a view of the text is stored, so it must outlive the error and its copies; string literals
// do. The same holds for bad_answer and for the method name in os_failure.
EngineError invalid(std::string_view text) { return {engine_errors::Invalid{text}}; }

EngineError bad_answer(std::string_view text) { return {engine_errors::BadAnswer{text}}; }

EngineError os_failure(std::string_view method, int os_error) {
  // Status 0 is what sends classify() down its errno branch; the system's text for the errno is
  // there for describe().
  return {ServiceCall{method, 0, os_error, std::error_code(os_error, std::system_category()).message()}};
}

std::string describe(const EngineError& error) { return std::visit(Describe{}, error.value); }

}  // namespace vexa::containers
