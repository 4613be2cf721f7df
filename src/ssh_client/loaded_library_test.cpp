// The loaders: a missing library or function is an error naming the library, never a crash;
// the program's two libraries load whole; ending a thread's crypto state maps nothing.
#include "ssh_client/loaded_library.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstring>

#include "ssh_client/libcrypto_api.h"
#include "ssh_client/libssh_api.h"
#include "ssh_client/libssh_handles.h"

namespace vexa::ssh_client {
namespace {

// A table of one function, strlen's type, looked up by this name in this library.
template <const char* Soname, const char* Function>
struct StringTable {
  static constexpr const char* kSoname = Soname;
  static void bind_all(LoadedLibrary& library, StringTable& table) { library.bind(table.length, Function); }
  decltype(&::strlen) length = nullptr;
};

constexpr char kLibc[] = "libc.so.6";
constexpr char kAbsentLibrary[] = "libvexa-absent.so.0";
constexpr char kStrlen[] = "strlen";
constexpr char kAbsentFunction[] = "vexa_absent_function";

template <class Table>
void expect_load_error(const char* soname, const char* reason) {
  SCOPED_TRACE(soname);
  for (int attempt = 0; attempt < 2; ++attempt) {  // the second is the same outcome
    const auto& table = LazyTable<Table>::load();
    ASSERT_FALSE(table);
    EXPECT_TRUE(table.error().starts_with(std::string(soname) + " could not be loaded: ")) << table.error();
    EXPECT_NE(table.error().find(reason), std::string::npos) << table.error();
  }
}

// First, so that a run of the whole test program meets libcrypto unmapped.
TEST(LoadedLibrary, ReleasingThreadCryptoStateLoadsNoLibcrypto) {
  const auto mapped = [] { return ::dlopen(LibcryptoApi::kSoname, RTLD_NOW | RTLD_NOLOAD) != nullptr; };
  if (mapped()) GTEST_SKIP() << "libcrypto was mapped by an earlier test of this process";
  release_thread_crypto_state();
  EXPECT_FALSE(mapped());
  EXPECT_EQ(libcrypto_if_mapped(), nullptr);
}

TEST(LoadedLibrary, AMissingLibraryOrFunctionIsAnErrorNamingTheLibrary) {
  expect_load_error<StringTable<kAbsentLibrary, kStrlen>>(kAbsentLibrary, "No such file");
  expect_load_error<StringTable<kLibc, kAbsentFunction>>(kLibc, kAbsentFunction);
  const auto& found = LazyTable<StringTable<kLibc, kStrlen>>::load();
  ASSERT_TRUE(found) << found.error();
  EXPECT_EQ(found->length("four"), 4U);
}

TEST(LoadedLibrary, LibsshAndLibcryptoLoadWithEveryFunction) {
  const auto& ssh = load_libssh();
  ASSERT_TRUE(ssh) << ssh.error();
  const auto& crypto = load_libcrypto();
  ASSERT_TRUE(crypto) << crypto.error();
  EXPECT_NE(libcrypto_if_mapped(), nullptr);
}

}  // namespace
}  // namespace vexa::ssh_client
