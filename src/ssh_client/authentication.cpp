// The sign-in walk over libssh's user-authentication calls.
#include "ssh_client/authentication.h"

#include <cstdlib>
#include <variant>

#include "ssh_client/libssh_handles.h"
#include "ssh_client/private_key.h"

namespace vexa::ssh_client {

namespace {

enum class Outcome { Accepted, Refused };
using AttemptResult = std::expected<Outcome, SshError>;

SshError authentication() { return SshError{ssh_errors::Authentication{}}; }

AttemptResult from_auth_code(int rc, ssh_session session) {
  switch (rc) {
    case SSH_AUTH_SUCCESS: return Outcome::Accepted;
    case SSH_AUTH_DENIED:
    case SSH_AUTH_PARTIAL: return Outcome::Refused;
    default: return std::unexpected(SshError{ssh_errors::Channel{libssh_error(session)}});
  }
}

asio::awaitable<AttemptResult> try_password(SessionIo& io, ClientHandler& handler, const AuthPassword& m) {
  const int rc = co_await io.drive(
      [&] { return libssh().ssh_userauth_password(io.session(), nullptr, m.secret.c_str()); }, SSH_AUTH_AGAIN);
  handler.poll_banner(io.session());
  co_return from_auth_code(rc, io.session());
}

asio::awaitable<AttemptResult> try_private_key(SessionIo& io, ClientHandler& handler, const AuthPrivateKey& m) {
  auto key = import_private_key(m.key_text.view(), m.passphrase ? m.passphrase->view() : std::string_view());
  if (!key) co_return std::unexpected(SshError{ssh_errors::PrivateKey{key.error()}});
  const int rc = co_await io.drive(
      [&] { return libssh().ssh_userauth_publickey(io.session(), nullptr, key->get()); }, SSH_AUTH_AGAIN);
  handler.poll_banner(io.session());
  co_return from_auth_code(rc, io.session());
}

asio::awaitable<AttemptResult> try_keyboard_interactive(SessionIo& io, ClientHandler& handler,
                                                        const AuthKeyboardInteractive& m) {
  ssh_session s = io.session();
  int rc = co_await io.drive([&] { return libssh().ssh_userauth_kbdint(s, nullptr, ""); }, SSH_AUTH_AGAIN);
  for (int examined = 0;; ++examined) {
    handler.poll_banner(s);
    if (examined == kKeyboardInteractiveRounds) co_return std::unexpected(authentication());
    if (rc != SSH_AUTH_INFO) co_return from_auth_code(rc, s);
    const int count = libssh().ssh_userauth_kbdint_getnprompts(s);
    std::vector<bool> echo;
    for (int i = 0; i < count; ++i) {
      char echoed = 0;
      libssh().ssh_userauth_kbdint_getprompt(s, static_cast<unsigned>(i), &echoed);
      echo.push_back(echoed != 0);
    }
    // The answers point at the secret itself: no copy of it is left behind.
    const auto answers = keyboard_interactive_answers(echo, m.secret.view());
    for (std::size_t i = 0; i < answers.size(); ++i) {
      libssh().ssh_userauth_kbdint_setanswer(s, static_cast<unsigned>(i), answers[i].empty() ? "" : m.secret.c_str());
    }
    rc = co_await io.drive([&] { return libssh().ssh_userauth_kbdint(s, nullptr, ""); }, SSH_AUTH_AGAIN);
  }
}

asio::awaitable<AttemptResult> try_agent(SessionIo& io, ClientHandler& handler) {
  // Without an agent there is nothing to try; a failing agent only ends this attempt.
  const char* socket = std::getenv("SSH_AUTH_SOCK");
  if (socket == nullptr || *socket == '\0') co_return std::unexpected(authentication());
  const int rc = co_await io.drive([&] { return libssh().ssh_userauth_agent(io.session(), nullptr); }, SSH_AUTH_AGAIN);
  handler.poll_banner(io.session());
  if (rc == SSH_AUTH_SUCCESS) co_return Outcome::Accepted;
  if (rc == SSH_AUTH_ERROR && !libssh().ssh_is_connected(io.session())) {
    co_return std::unexpected(SshError{ssh_errors::Channel{libssh_error(io.session())}});
  }
  co_return std::unexpected(authentication());
}

asio::awaitable<AttemptResult> try_auth_method(SessionIo& io, ClientHandler& handler, const SshAuthMethod& method) {
  if (std::holds_alternative<AuthNone>(method.kind)) {
    const int rc =
        co_await io.drive([&] { return libssh().ssh_userauth_none(io.session(), nullptr); }, SSH_AUTH_AGAIN);
    handler.poll_banner(io.session());
    co_return from_auth_code(rc, io.session());
  }
  if (const auto* m = std::get_if<AuthPassword>(&method.kind)) co_return co_await try_password(io, handler, *m);
  if (const auto* m = std::get_if<AuthPrivateKey>(&method.kind)) co_return co_await try_private_key(io, handler, *m);
  if (const auto* m = std::get_if<AuthKeyboardInteractive>(&method.kind)) {
    co_return co_await try_keyboard_interactive(io, handler, *m);
  }
  if (std::holds_alternative<AuthAgent>(method.kind)) co_return co_await try_agent(io, handler);
  // A Sequence met as an entry of a Sequence.
  co_return std::unexpected(authentication());
}

}  // namespace

std::vector<std::string_view> keyboard_interactive_answers(const std::vector<bool>& echo,
                                                          std::string_view secret) {
  std::vector<std::string_view> answers;
  for (const bool echoed : echo) answers.push_back(echoed ? std::string_view() : secret);
  return answers;
}

asio::awaitable<std::expected<void, SshError>> authenticate_target(SessionIo& io, const SshTarget& target,
                                                                   ClientHandler& handler) {
  const auto* sequence = std::get_if<AuthSequence>(&target.auth.kind);
  std::vector<const SshAuthMethod*> methods;
  if (sequence != nullptr) {
    for (const auto& method : sequence->methods) methods.push_back(&method);
  } else {
    methods.push_back(&target.auth);
  }
  AttemptResult last = std::unexpected(authentication());
  for (const SshAuthMethod* method : methods) {
    last = co_await try_auth_method(io, handler, *method);
    if (last && *last == Outcome::Accepted) co_return std::expected<void, SshError>{};
    if (!last && last.error().is<ssh_errors::Channel>()) break;
  }
  if (last) co_return std::unexpected(authentication());
  co_return std::unexpected(std::move(last.error()));
}

}  // namespace vexa::ssh_client
