// A temporary folder for a test, removed with everything in it at the end. Beside it, a file
// "vexa-test-XXXXXX.owner" holds the pid of the process that made it, so that the folders of a
// test that crashed or was killed, which no destructor removed, are swept by the next test
// process. (The pid is not in the folder's name, which would lengthen the socket paths tests
// make under it past their limit, nor in the folder, whose content tests list.)
#pragma once

#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <string_view>

namespace vexa::test_support {

inline constexpr std::string_view kTempDirPrefix = "vexa-test-";
inline constexpr std::string_view kOwnerSuffix = ".owner";

// Removes the TempDir folders in `folder` whose owner process has ended, with their owner files.
inline void sweep_temp_dirs(const std::filesystem::path& folder) {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    const std::string name = entry.path().filename().string();
    if (!name.starts_with(kTempDirPrefix) || !name.ends_with(kOwnerSuffix)) continue;
    pid_t owner = 0;
    if (!(std::ifstream(entry.path()) >> owner) || owner <= 0 || owner == ::getpid()) continue;
    if (::kill(owner, 0) == 0 || errno != ESRCH) continue;
    std::error_code ignored;
    std::filesystem::remove_all(folder / name.substr(0, name.size() - kOwnerSuffix.size()), ignored);
    std::filesystem::remove(entry.path(), ignored);
  }
}

class TempDir {
 public:
  TempDir() {
    const auto folder = std::filesystem::temp_directory_path();
    static std::once_flag swept;
    std::call_once(swept, [&] { sweep_temp_dirs(folder); });
    std::string pattern = (folder / (std::string(kTempDirPrefix) + "XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr) return;
    path_ = pattern;
    std::ofstream(owner_file()) << ::getpid() << "\n";
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
    if (!path_.empty()) std::filesystem::remove(owner_file(), ignored);
  }
  [[nodiscard]] const std::filesystem::path& path() const { return path_; }

  // Writes the file (folders created) and returns its path.
  std::filesystem::path write(const std::filesystem::path& relative, std::string_view content) const {
    const auto full = path_ / relative;
    std::filesystem::create_directories(full.parent_path());
    std::ofstream(full, std::ios::binary) << content;
    return full;
  }

 private:
  [[nodiscard]] std::filesystem::path owner_file() const { return path_.string() + std::string(kOwnerSuffix); }

  std::filesystem::path path_;
};

}  // namespace vexa::test_support
