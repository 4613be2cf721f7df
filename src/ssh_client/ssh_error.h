// SshError: the one failure type of the SSH client, with its technical text (logs, and the text
// a wrapping Jump error quotes) and its user text; and SshHostKeyPrompt, the question about an
// unknown or changed host key that travels inside the HostKey variant.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "base/io_error.h"

namespace vexa::ssh_client {

// A value held by pointer that copies deeply (for the error nested in a Jump).
template <class T>
class Boxed {
 public:
  explicit Boxed(T value) : value_(std::make_unique<T>(std::move(value))) {}
  Boxed(const Boxed& other) : value_(std::make_unique<T>(*other.value_)) {}
  Boxed& operator=(const Boxed& other) {
    if (this != &other) value_ = std::make_unique<T>(*other.value_);
    return *this;
  }
  Boxed(Boxed&&) noexcept = default;
  Boxed& operator=(Boxed&&) noexcept = default;
  const T& operator*() const { return *value_; }
  const T* operator->() const { return value_.get(); }
  friend bool operator==(const Boxed& a, const Boxed& b) { return *a.value_ == *b.value_; }

 private:
  std::unique_ptr<T> value_;
};

struct HostKeyUnknown {
  friend bool operator==(const HostKeyUnknown&, const HostKeyUnknown&) = default;
};
struct HostKeyChanged {
  std::string known_key_type;
  std::string known_fingerprint;
  friend bool operator==(const HostKeyChanged&, const HostKeyChanged&) = default;
};
using SshHostKeyPromptKind = std::variant<HostKeyUnknown, HostKeyChanged>;

struct SshHostKeyPrompt {
  std::string host;  // as used for the known-hosts lookup
  std::uint16_t port = 22;
  std::string endpoint;  // display label of the connection
  std::string key_type;
  std::string fingerprint;  // "SHA256:" and unpadded Base64
  std::string public_key;   // Base64 of the key blob, as a known_hosts line holds it
  SshHostKeyPromptKind kind;
  friend bool operator==(const SshHostKeyPrompt&, const SshHostKeyPrompt&) = default;
};

// A reference to a saved server.
struct ServerRef {
  std::uint64_t id = 0;
  std::string name;
  friend bool operator==(const ServerRef&, const ServerRef&) = default;
};

struct SshError;

namespace ssh_errors {
using Duration = std::chrono::nanoseconds;
struct Address { base::IoError error; friend bool operator==(const Address&, const Address&) = default; };
struct Connect { base::IoError error; friend bool operator==(const Connect&, const Connect&) = default; };
struct Authentication { friend bool operator==(const Authentication&, const Authentication&) = default; };
struct PrivateKey { std::string message; friend bool operator==(const PrivateKey&, const PrivateKey&) = default; };
struct ConnectTimeout {
  std::string endpoint;
  Duration timeout;
  friend bool operator==(const ConnectTimeout&, const ConnectTimeout&) = default;
};
struct AuthenticationTimeout {
  std::string endpoint;
  Duration timeout;
  friend bool operator==(const AuthenticationTimeout&, const AuthenticationTimeout&) = default;
};
struct ResolveTimeout {
  std::string endpoint;
  Duration timeout;
  friend bool operator==(const ResolveTimeout&, const ResolveTimeout&) = default;
};
struct ChannelSetupTimeout {
  Duration timeout;
  friend bool operator==(const ChannelSetupTimeout&, const ChannelSetupTimeout&) = default;
};
// A failure the SSH protocol library reported, with its own English text.
struct Channel { std::string message; friend bool operator==(const Channel&, const Channel&) = default; };
struct HostKey {
  Boxed<SshHostKeyPrompt> prompt;
  friend bool operator==(const HostKey&, const HostKey&) = default;
};
struct HostKeyStore { std::string message; friend bool operator==(const HostKeyStore&, const HostKeyStore&) = default; };
struct CommandCanceled { friend bool operator==(const CommandCanceled&, const CommandCanceled&) = default; };
struct CommandExitStatusMissing {
  friend bool operator==(const CommandExitStatusMissing&, const CommandExitStatusMissing&) = default;
};
struct ReaderTask { std::string message; friend bool operator==(const ReaderTask&, const ReaderTask&) = default; };
struct Runtime { base::IoError error; friend bool operator==(const Runtime&, const Runtime&) = default; };
struct Jump {
  std::string endpoint;
  std::optional<ServerRef> server;
  Boxed<SshError> error;
  friend bool operator==(const Jump&, const Jump&) = default;
};
struct JumpRefused {
  std::string via;
  std::string destination;  // host:port, an IPv6 host in brackets
  friend bool operator==(const JumpRefused&, const JumpRefused&) = default;
};
}  // namespace ssh_errors

struct SshError {
  using Value =
      std::variant<ssh_errors::Address, ssh_errors::Connect, ssh_errors::Authentication,
                   ssh_errors::PrivateKey, ssh_errors::ConnectTimeout,
                   ssh_errors::AuthenticationTimeout, ssh_errors::ResolveTimeout,
                   ssh_errors::ChannelSetupTimeout, ssh_errors::Channel, ssh_errors::HostKey,
                   ssh_errors::HostKeyStore, ssh_errors::CommandCanceled,
                   ssh_errors::CommandExitStatusMissing, ssh_errors::ReaderTask,
                   ssh_errors::Runtime, ssh_errors::Jump, ssh_errors::JumpRefused>;

  // Out of line: the variant's copies, moves, destruction and comparison are instantiated once,
  // in ssh_error.cpp, not in every file that includes this header.
  SshError(const SshError&);
  SshError(SshError&&) noexcept;
  SshError& operator=(const SshError&);
  SshError& operator=(SshError&&) noexcept;
  ~SshError();
  SshError(Value v) noexcept;  // NOLINT: implicit, as an error's kind is an error

  Value value;

  template <class V>
  [[nodiscard]] bool is() const { return std::holds_alternative<V>(value); }
  template <class V>
  [[nodiscard]] const V* get() const { return std::get_if<V>(&value); }
  // The variant's code, 0 to 16 (within the 0..88 that remote-files errors leave to it).
  [[nodiscard]] std::uint8_t code() const { return static_cast<std::uint8_t>(value.index()); }

  bool operator==(const SshError&) const;
};

// The technical English text.
[[nodiscard]] std::string ssh_error_text(const SshError& error);

// The user text; server and destination names are emphasised.
[[nodiscard]] std::string ssh_error_message(const SshError& error);

// A library loaded on first use (libssh, libcrypto) that could not be: the connection does not
// start, and the text names the library and the reason.
[[nodiscard]] SshError library_unavailable(std::string text);

// The seconds of a duration as a 32-bit float in the shortest form that reads back the same
// ("10", "2.5").
[[nodiscard]] std::string shortest_seconds(std::chrono::nanoseconds duration);

// "host:port", an IPv6 address in brackets.
[[nodiscard]] std::string host_port_text(std::string_view host, std::uint16_t port);

}  // namespace vexa::ssh_client
