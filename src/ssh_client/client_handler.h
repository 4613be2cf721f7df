// The program's answers to a connection's key moments: the host-key check right after the key
// exchange (before any sign-in), and the sign-in banners, which mark the connection as one whose
// server talks to the user (the connect deadline then grows) and become notices.
#pragma once

#include <libssh/libssh.h>

#include <atomic>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "ssh_client/ssh_error.h"

namespace vexa::ssh_client {

// What the host-key check is asked about.
struct HostKeyQuery {
  std::string host;
  std::uint16_t port = 22;
  std::string endpoint;
  std::string key_type;
  std::string fingerprint;
  std::string public_key;
};

// None: the key is trusted; a prompt: the user must decide; an error text: the store failed.
using HostKeyCheck =
    std::function<std::expected<std::optional<SshHostKeyPrompt>, std::string>(const HostKeyQuery&)>;
// Called with the endpoint label and the banner text, unchanged.
using BannerNotice = std::function<void(std::string_view endpoint, std::string banner)>;

// The two callbacks every hop of a connect shares.
struct ConnectCallbacks {
  std::shared_ptr<const HostKeyCheck> host_keys;
  std::shared_ptr<const BannerNotice> notice;  // may be empty
};

class ClientHandler {
 public:
  ClientHandler(std::string host, std::uint16_t port, std::string endpoint, ConnectCallbacks callbacks,
                std::shared_ptr<std::atomic<bool>> banner_seen);

  // Called once the first key exchange is done: the server's key against the store.
  [[nodiscard]] std::expected<void, SshError> verify_server_key(ssh_session session);

  // Called after every sign-in step: a banner that has not been seen yet is passed on.
  void poll_banner(ssh_session session);

 private:
  std::string host_;
  std::uint16_t port_;
  std::string endpoint_;
  ConnectCallbacks callbacks_;
  std::shared_ptr<std::atomic<bool>> banner_seen_;
  std::optional<std::string> last_banner_;
};

// The presented key's three texts: algorithm name, fingerprint and known_hosts key field. None
// for a host certificate, a key libssh cannot export, or without libcrypto.
struct ServerKeyTexts {
  std::string key_type;
  std::string fingerprint;
  std::string public_key;
};
[[nodiscard]] std::optional<ServerKeyTexts> server_key_texts(ssh_session session);

}  // namespace vexa::ssh_client
