// libcrypto, loaded on first use (a key fingerprint, a PuTTY key import, a new key) instead of
// at every start. Calls go through the table, as `libcrypto().EVP_sha256()`.
#pragma once

#include <openssl/bn.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <expected>
#include <string>

#include "ssh_client/loaded_library.h"

namespace vexa::ssh_client {

// Every libcrypto function the program calls.
#define VEXA_LIBCRYPTO_FUNCTIONS(X) \
  X(BN_bn2bin)                      \
  X(BN_clear_free)                  \
  X(BN_num_bits)                    \
  X(EVP_CIPHER_CTX_free)            \
  X(EVP_CIPHER_CTX_new)             \
  X(EVP_CIPHER_CTX_set_padding)     \
  X(EVP_DecryptFinal_ex)            \
  X(EVP_DecryptInit_ex)             \
  X(EVP_DecryptUpdate)              \
  X(EVP_Digest)                     \
  X(EVP_PKEY_Q_keygen)              \
  X(EVP_PKEY_free)                  \
  X(EVP_PKEY_get_bn_param)          \
  X(EVP_PKEY_get_raw_private_key)   \
  X(EVP_PKEY_get_raw_public_key)    \
  X(EVP_aes_256_cbc)                \
  X(EVP_sha1)                       \
  X(EVP_sha256)                     \
  X(HMAC)                           \
  X(OPENSSL_thread_stop)            \
  X(RAND_bytes)

VEXA_LIBRARY_TABLE(LibcryptoApi, "libcrypto.so.3", VEXA_LIBCRYPTO_FUNCTIONS);

// Loads libcrypto.so.3 and looks up every function the first time; the error names the library.
[[nodiscard]] inline const std::expected<LibcryptoApi, std::string>& load_libcrypto() {
  return LazyTable<LibcryptoApi>::load();
}

// Only for code behind a successful `load_libcrypto`.
[[nodiscard]] inline const LibcryptoApi& libcrypto() { return LazyTable<LibcryptoApi>::get(); }

// The table when libcrypto is already in the process (this loader or libssh mapped it), without
// ever loading it; else null.
[[nodiscard]] const LibcryptoApi* libcrypto_if_mapped();

}  // namespace vexa::ssh_client
