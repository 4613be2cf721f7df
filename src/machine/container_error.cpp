/*
 * Failures pass through two steps here: container_error_from reduces a MachineError to one kind
 * with its detail, and container_error_text turns that into the user's sentence. Most engine kinds
 * map one to one and drop the service's message; failed fetches, failed builds and unclassified
 * refusals keep it as the reason. The stored reason is untrimmed, and trimming happens when the
 * text is made. The text for unenforced limits is built separately, from a LimitsOutcome.
 */
#include "machine/container_error.h"

#include <cstdio>

#include "base/markup.h"
#include "base/text.h"
#include "containers/engine_session.h"
#include "unicode/white_space.h"

namespace vexa::machine {

namespace {

using containers::EngineErrorKind;
using Kind = ContainerErrorKind;

// Leaves too_old and code at their defaults; from_engine sets them afterwards for the kinds that
// use them.
ContainerError of(Kind kind, std::optional<std::string> detail = std::nullopt) {
  ContainerError error;
  error.kind = kind;
  error.detail = std::move(detail);
  return error;
}

// Gives a message only for a ServiceCall whose words are more than white space. A message of " "
// counts as none, so the caller falls back to a text without a reason or to the number.
std::optional<std::string> service_message(const containers::EngineError& error) {
  if (const auto* call = std::get_if<containers::engine_errors::ServiceCall>(&error.value)) {
    if (call->message && !unicode::trim_white_space(*call->message).empty()) return call->message;
  }
  return std::nullopt;
}

// The number a refusal without a situation of its own is shown with: the service's HTTP status,
// else the errno of the failed call.
std::uint32_t service_code(const containers::EngineError& error) {
  if (const auto* call = std::get_if<containers::engine_errors::ServiceCall>(&error.value)) {
    return call->http_status != 0 ? call->http_status : static_cast<std::uint32_t>(call->os_error);
  }
  // An error that is not a ServiceCall carries no number and is shown as 0x00000000.
  return 0;
}

// The switch has no default, so compiler warnings can point out a kind added to the enum but not
// mapped here. Unclassified leaves the switch for the shared tail.
ContainerError from_engine(const containers::EngineError& error) {
  switch (error.kind()) {
    case EngineErrorKind::ServiceMissing: return of(Kind::ServiceMissing);
    case EngineErrorKind::UnsupportedVersion: {
      // std::get throws if the variant holds another alternative, so this relies on kind() naming
      // UnsupportedVersion for that alternative alone.
      const auto& version = std::get<containers::engine_errors::UnsupportedVersion>(error.value).version;
      ContainerError out = of(Kind::ServiceVersion, version.text());
      // Separates a version below kOldestApi from one refused for another reason;
      // container_error_text picks a different sentence for each.
      out.too_old = version < containers::kOldestApi;
      return out;
    }
    case EngineErrorKind::WrongApartment:
    case EngineErrorKind::Invalid: return of(Kind::RequestRefused);
    case EngineErrorKind::BadAnswer: return of(Kind::BadAnswer);
    case EngineErrorKind::SessionStopped: return of(Kind::MachineStopped);
    case EngineErrorKind::SessionStorageMissing: return of(Kind::MachineNotCreated);
    case EngineErrorKind::NoSuchImage: return of(Kind::NoSuchImage);
    case EngineErrorKind::NoSuchContainer: return of(Kind::ContainerGone);
    case EngineErrorKind::ContainerNotRunning: return of(Kind::ContainerNotRunning);
    case EngineErrorKind::ContainerRunning: return of(Kind::ContainerRunning);
    case EngineErrorKind::ContainersDisabled: return of(Kind::ContainersOff);
    case EngineErrorKind::NameInUse: return of(Kind::NameInUse);
    case EngineErrorKind::PortInUse: return of(Kind::PortInUse);
    case EngineErrorKind::ImageInUse: return of(Kind::ImageInUse);
    case EngineErrorKind::PullFailed: return of(Kind::FetchFailed, service_message(error));
    case EngineErrorKind::CapabilitiesForbidden: return of(Kind::CapabilitiesForbidden);
    case EngineErrorKind::RuntimeOutdated: return of(Kind::RuntimeOutdated);
    case EngineErrorKind::DockerfileUnreadable: return of(Kind::DockerfileUnreadable);
    case EngineErrorKind::BuildFailed: return of(Kind::BuildFailed, service_message(error));
    case EngineErrorKind::BuildCancelled: return of(Kind::BuildStopped);
    case EngineErrorKind::NoSuchNetwork: return of(Kind::NoSuchNetwork);
    case EngineErrorKind::Unclassified: break;
  }
  // The service's words (a failed start's are its standard error) say more than any number.
  ContainerError out = of(Kind::ServiceCode, service_message(error));
  // Set even when there is a detail, although the text shows the number only without one.
  out.code = service_code(error);
  return out;
}

// value_or makes a temporary string, so the trimmed part is copied into a string of its own before
// that temporary ends. No text gives an empty string.
std::string trimmed(const std::optional<std::string>& text) {
  return std::string(unicode::trim_white_space(text.value_or("")));
}

}  // namespace

// The Engine case leaves the switch and dereferences engine, which must then be set. The
// converting constructor of MachineError sets kind and engine together; code that changes kind by
// hand has to keep them matched.
ContainerError container_error_from(const MachineError& error) {
  switch (error.kind) {
    case MachineError::Kind::Unavailable: return of(Kind::MachineUnavailable);
    case MachineError::Kind::ShellMissing: return of(Kind::ShellMissing, error.shell);
    case MachineError::Kind::Engine: break;
  }
  return from_engine(*error.engine);
}

// Of the named kinds, only ServiceCode without a detail reaches the numeric text at the end; the
// others return inside the switch. A new kind that breaks out of it would be shown as a refusal
// with a code.
std::string container_error_text(const ContainerError& error) {
  using base::TextId;
  using base::text_string;
  switch (error.kind) {
    case Kind::ServiceMissing: return text_string(TextId::PodmanMissing);
    case Kind::ServiceVersion:
      return base::text_format(error.too_old ? TextId::PodmanVersionTooOld : TextId::PodmanVersionUnsupported,
                               {{"version", error.detail.value_or("")}});
    case Kind::RuntimeOutdated: return text_string(TextId::PodmanRuntimeOutdated);
    case Kind::CapabilitiesForbidden: return text_string(TextId::CapabilitiesNotAllowed);
    case Kind::NoSuchNetwork: return text_string(TextId::NetworkNotOnMachine);
    case Kind::DockerfileUnreadable: return text_string(TextId::DockerfileNotOpened);
    case Kind::BuildFailed:
      // The service gave no usable words, so the sentence without a reason placeholder is used
      // instead of one that ends in a blank.
      if (!error.detail) return text_string(TextId::ImageNotBuilt);
      return base::text_format(TextId::ImageNotBuiltReason, {{"reason", trimmed(error.detail)}});
    case Kind::BuildStopped: return text_string(TextId::BuildStopped);
    case Kind::MachineStopped: return text_string(TextId::MachineHasStopped);
    case Kind::MachineNotCreated: return text_string(TextId::MachineNotCreated);
    case Kind::NoSuchImage: return text_string(TextId::ImageNotInRegistry);
    case Kind::ContainerGone: return text_string(TextId::ContainerGone);
    case Kind::ContainerNotRunning: return text_string(TextId::ContainerNotRunning);
    case Kind::ContainerRunning: return text_string(TextId::ContainerStillRunning);
    case Kind::ContainersOff: return text_string(TextId::ContainersTurnedOff);
    case Kind::MachineUnavailable: return text_string(TextId::MachineFolderNotCreated);
    case Kind::FetchFailed:
      if (!error.detail) return text_string(TextId::ImageNotFetched);
      return base::text_format(TextId::ImageNotFetchedReason, {{"reason", trimmed(error.detail)}});
    case Kind::RequestRefused: return text_string(TextId::ContainerServiceRejected);
    case Kind::BadAnswer: return text_string(TextId::ContainerServiceUnreadable);
    case Kind::ShellMissing:
      return base::text_format(TextId::ContainerShellMissing, {{"shell", base::emphasize(error.detail.value_or(""))}});
    case Kind::NameInUse: return text_string(TextId::ContainerNameTaken);
    case Kind::PortInUse: return text_string(TextId::PublishedPortInUse);
    case Kind::ImageInUse: return text_string(TextId::ImageInUse);
    case Kind::ServiceCode:
      if (error.detail) return base::text_format(TextId::ContainerServiceRefusedReason, {{"reason", trimmed(error.detail)}});
      break;
  }
  // "0x", eight digits and the terminator take 11 of the 16 bytes. Status 500 prints as
  // 0x000001F4.
  char code[16];
  std::snprintf(code, sizeof code, "0x%08X", static_cast<unsigned>(error.code));
  return base::text_format(TextId::ContainerServiceRefused, {{"code", code}});
}

std::optional<std::string> limits_text(const std::optional<containers::LimitsOutcome>& limits) {
  // Two layers are tested: an empty optional means no record of the limits, and an outcome holding
  // a value means they are enforced. Past this line the outcome holds an error, which the next
  // line reads.
  if (!limits || *limits) return std::nullopt;
  // The gap's enum value serves as the line index into the reasons text, so the order of those
  // lines must follow the order of LimitsGap.
  const auto reason = base::text_line(base::TextId::MachineLimitsReasons, static_cast<std::size_t>(limits->error()));
  return base::text_format(base::TextId::MachineLimitsNotEnforced, {{"reason", std::string(reason)}});
}

}  // namespace vexa::machine
