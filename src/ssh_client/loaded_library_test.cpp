// The loader: a missing library or function is an error naming the library, never a crash;
// libssh loads whole.
#include "ssh_client/loaded_library.h"

#include <gtest/gtest.h>

#include <cstring>

#include "ssh_client/libssh_api.h"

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

TEST(LoadedLibrary, AMissingLibraryOrFunctionIsAnErrorNamingTheLibrary) {
  expect_load_error<StringTable<kAbsentLibrary, kStrlen>>(kAbsentLibrary, "No such file");
  expect_load_error<StringTable<kLibc, kAbsentFunction>>(kLibc, kAbsentFunction);
  const auto& found = LazyTable<StringTable<kLibc, kStrlen>>::load();
  ASSERT_TRUE(found) << found.error();
  EXPECT_EQ(found->length("four"), 4U);
}

TEST(LoadedLibrary, LibsshLoadsWithEveryFunction) {
  const auto& ssh = load_libssh();
  ASSERT_TRUE(ssh) << ssh.error();
}

}  // namespace
}  // namespace vexa::ssh_client
