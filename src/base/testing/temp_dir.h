// A temporary folder for a test, removed with everything in it at the end. Its name holds the
// pid of the process that made it (vexa-test-PID-XXXXXX), so that the folders of a test that
// crashed or was killed, which no destructor removed, are swept by the next test process.
#pragma once

#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <string_view>

namespace vexa::test_support {

inline constexpr std::string_view kTempDirPrefix = "vexa-test-";

// The owner's pid in a TempDir's folder name, or 0 when the name is not one.
inline pid_t temp_dir_owner(std::string_view name) {
  if (!name.starts_with(kTempDirPrefix)) return 0;
  name.remove_prefix(kTempDirPrefix.size());
  pid_t pid = 0;
  const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), pid);
  if (error != std::errc() || pid <= 0 || end == name.data() + name.size() || *end != '-') return 0;
  return pid;
}

// Removes the TempDir folders in `folder` whose owner process has ended.
inline void sweep_temp_dirs(const std::filesystem::path& folder) {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    const pid_t owner = temp_dir_owner(entry.path().filename().native());
    const bool gone = owner != 0 && owner != ::getpid() && ::kill(owner, 0) != 0 && errno == ESRCH;
    if (!gone) continue;
    std::error_code ignored;
    std::filesystem::remove_all(entry.path(), ignored);
  }
}

class TempDir {
 public:
  TempDir() {
    const auto folder = std::filesystem::temp_directory_path();
    static std::once_flag swept;
    std::call_once(swept, [&] { sweep_temp_dirs(folder); });
    std::string pattern = (folder / (std::string(kTempDirPrefix) + std::to_string(::getpid()) + "-XXXXXX")).string();
    if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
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
  std::filesystem::path path_;
};

}  // namespace vexa::test_support
