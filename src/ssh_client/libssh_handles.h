// RAII holders for libssh handles (a handle exists only after libssh was loaded), and the
// one-time library set-up.
#pragma once

#include <expected>
#include <memory>
#include <string>

#include "ssh_client/libssh_api.h"

namespace vexa::ssh_client {

struct SessionFree {
  void operator()(ssh_session session) const { libssh().ssh_free(session); }
};
struct KeyFree {
  void operator()(ssh_key key) const { libssh().ssh_key_free(key); }
};
struct CStringFree {
  void operator()(char* text) const { libssh().ssh_string_free_char(text); }
};

using SessionHandle = std::unique_ptr<ssh_session_struct, SessionFree>;
using KeyHandle = std::unique_ptr<ssh_key_struct, KeyFree>;
using LibsshString = std::unique_ptr<char, CStringFree>;

// Loads and initialises libssh once per process (thread-safe); later calls only report the
// outcome. The error names the library.
[[nodiscard]] std::expected<void, std::string> ensure_libssh_initialised();

// Frees the calling thread's OpenSSL state (its random generators) now instead of when the
// thread has ended, for threads the process does not wait for to the end. Does nothing (and
// loads nothing) while libcrypto is not in the process.
void release_thread_crypto_state();

// The library's text of the session's last error.
[[nodiscard]] std::string libssh_error(ssh_session session);

}  // namespace vexa::ssh_client
