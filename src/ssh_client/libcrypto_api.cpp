#include "ssh_client/libcrypto_api.h"

#include <dlfcn.h>

#include <atomic>

namespace vexa::ssh_client {

const LibcryptoApi* libcrypto_if_mapped() {
  // Once mapped, it stays: nothing unloads libcrypto or libssh.
  static std::atomic<bool> mapped{false};
  if (!mapped.load(std::memory_order_relaxed)) {
    // RTLD_NOLOAD only finds a library that is mapped already; it never maps one.
    if (::dlopen(LibcryptoApi::kSoname, RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD) == nullptr) return nullptr;
    mapped.store(true, std::memory_order_relaxed);
  }
  const auto& loaded = load_libcrypto();
  return loaded ? &*loaded : nullptr;
}

}  // namespace vexa::ssh_client
