// A shared library opened by its soname on first use and kept for the rest of the process, and
// its functions looked up into a table of pointers.
#pragma once

#include <expected>
#include <string>

namespace vexa::ssh_client {

class LoadedLibrary {
 public:
  // dlopen with RTLD_NOW | RTLD_LOCAL. The error names the library and gives the loader's reason.
  [[nodiscard]] static std::expected<LoadedLibrary, std::string> open(const char* soname);

  // Sets `slot` to the named function; a missing one is remembered for `bound`.
  template <class Function>
  void bind(Function& slot, const char* name) {
    slot = reinterpret_cast<Function>(symbol(name));
  }

  // Whether every `bind` found its function; else the error naming the library and the first
  // missing function.
  [[nodiscard]] std::expected<void, std::string> bound() const;

 private:
  LoadedLibrary(const char* soname, void* handle) : soname_(soname), handle_(handle) {}
  void* symbol(const char* name);

  const char* soname_;
  void* handle_;  // never closed: libssh and libcrypto keep thread state and exit handlers
  std::string missing_;
};

// Ends the process with the load's error: a table used without a successful load is a fault of
// the caller, which should have reported that error itself.
[[noreturn]] void table_used_unloaded(const std::string& error);

// The table of one library, loaded once per process on first use (thread-safe). A Table names
// its library (`kSoname`) and binds its entries (`bind_all`).
template <class Table>
class LazyTable {
 public:
  // The outcome of the one load: the table, or the error naming the library and the reason.
  [[nodiscard]] static const std::expected<Table, std::string>& load() {
    static const std::expected<Table, std::string> loaded = bind();
    return loaded;
  }

  // The table of a successful `load`, for code behind one.
  [[nodiscard]] static const Table& get() {
    const auto& loaded = load();
    if (!loaded) table_used_unloaded(loaded.error());
    return *loaded;
  }

 private:
  static std::expected<Table, std::string> bind() {
    auto library = LoadedLibrary::open(Table::kSoname);
    if (!library) return std::unexpected(std::move(library.error()));
    Table table;
    Table::bind_all(*library, table);
    if (auto bound = library->bound(); !bound) return std::unexpected(std::move(bound.error()));
    return table;
  }
};

// The table type of an X-macro list of functions: one pointer per function, typed after it and
// looked up by its name, so that the two cannot differ. Loaded through LazyTable<Table>.
#define VEXA_LIBRARY_TABLE(Table, soname, FUNCTIONS)             \
  struct Table {                                                 \
    static constexpr const char* kSoname = soname;               \
    static void bind_all(LoadedLibrary& library, Table& table) { \
      FUNCTIONS(VEXA_LIBRARY_TABLE_BIND)                         \
    }                                                            \
    FUNCTIONS(VEXA_LIBRARY_TABLE_ENTRY)                          \
  }
#define VEXA_LIBRARY_TABLE_BIND(name) library.bind(table.name, #name);
#define VEXA_LIBRARY_TABLE_ENTRY(name) decltype(&::name) name = nullptr;

}  // namespace vexa::ssh_client
