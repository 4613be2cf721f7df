// libargon2, loaded on first use (a PuTTY v3 key with a passphrase) instead of at every start.
// Calls go through the loaded table, as `load_libargon2()->argon2_hash(...)`.
#pragma once

#include <argon2.h>

#include <expected>
#include <string>

#include "ssh_client/loaded_library.h"

namespace vexa::ssh_client {

#define VEXA_LIBARGON2_FUNCTIONS(X) X(argon2_hash)

VEXA_LIBRARY_TABLE(Libargon2Api, "libargon2.so.1", VEXA_LIBARGON2_FUNCTIONS);

// Loads libargon2.so.1 and looks up its function the first time; the error names the library.
[[nodiscard]] inline const std::expected<Libargon2Api, std::string>& load_libargon2() {
  return LazyTable<Libargon2Api>::load();
}

}  // namespace vexa::ssh_client
