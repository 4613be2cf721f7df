// TempFolderGuard: a private folder that lives as long as its holders. It is made fresh under a
// name no other process can have chosen first (mkdtemp, mode 0700), in $XDG_RUNTIME_DIR when that
// is set, else $TMPDIR, else /tmp. When the last holder lets go, the folder is removed with what
// it holds; links in it are removed, never followed, and a folder put in its place is left alone.
// Holders share one guard through its shared_ptr, on any thread.
#pragma once

#include <sys/types.h>

#include <expected>
#include <filesystem>
#include <memory>
#include <string_view>

#include "base/io_error.h"

namespace vexa::base {

class TempFolderGuard {
 public:
  // A new folder "{prefix}XXXXXX" with XXXXXX chosen by the system.
  [[nodiscard]] static std::expected<std::shared_ptr<const TempFolderGuard>, IoError> create(
      std::string_view prefix);
  // The same, inside `parent` (which must exist).
  [[nodiscard]] static std::expected<std::shared_ptr<const TempFolderGuard>, IoError> create_in(
      const std::filesystem::path& parent, std::string_view prefix);

  TempFolderGuard(const TempFolderGuard&) = delete;
  TempFolderGuard& operator=(const TempFolderGuard&) = delete;
  ~TempFolderGuard();

  [[nodiscard]] const std::filesystem::path& path() const { return path_; }

 private:
  TempFolderGuard(std::filesystem::path path, dev_t device, ino_t inode)
      : path_(std::move(path)), device_(device), inode_(inode) {}

  std::filesystem::path path_;
  // Which folder was made: removal checks it is still the one at the path.
  dev_t device_;
  ino_t inode_;
};

// Where private temporary folders go: $XDG_RUNTIME_DIR when it is an absolute path, else
// $TMPDIR likewise, else /tmp.
[[nodiscard]] std::filesystem::path temp_folder_root();

}  // namespace vexa::base
