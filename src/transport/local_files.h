// The local side of transfers: listing a local folder, checking a source, existence checks,
// and downloads that land in a hidden partial file first and take their name only when whole.
// Every failure is the user text to show.
#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <string>
#include <vector>

namespace vexa::transport {

struct LocalChild {
  std::string name;
  std::string path;
  bool is_folder = false;
  std::uint64_t size = 0;
  std::uint32_t permissions = 0;  // the permission bits (0777)
};

template <class T>
using LocalResult = std::expected<T, std::string>;

class LocalFileOperations {
 public:
  virtual ~LocalFileOperations() = default;
  // Folders and regular files of the folder, in the system's order; links, special files and
  // entries that cannot be read are left out.
  [[nodiscard]] virtual LocalResult<std::vector<LocalChild>> list_local_folder(const std::string& folder) const = 0;
  // The permission bits (0777) of a folder to be copied.
  [[nodiscard]] virtual LocalResult<std::uint32_t> folder_permissions(const std::string& path) const = 0;
  // The path of a regular file that can be read.
  [[nodiscard]] virtual LocalResult<std::string> open_upload_source(const std::string& path) const = 0;
  [[nodiscard]] virtual LocalResult<bool> local_path_exists(const std::string& folder,
                                                            const std::string& name) const = 0;
  // A folder, made unless a folder is there already; a new one takes the permission bits (0777)
  // masked by the umask, its owner keeping what it needs to fill it.
  [[nodiscard]] virtual LocalResult<void> ensure_local_folder(const std::string& path,
                                                              std::uint32_t permissions) const = 0;
  // A new empty hidden file ".vexa-{pid}-{n}.part" in the folder, private to the user until the
  // download gives it its mode.
  [[nodiscard]] virtual LocalResult<std::string> create_partial_file(const std::string& folder) const = 0;
  // Gives the partial file its name in one step. Without `replace` a name something already has
  // is refused (TextId::NameAlreadyExists) and nothing changes; with it the old file stays until
  // the new one is in its place.
  [[nodiscard]] virtual LocalResult<void> finish_partial_file(const std::string& folder, const std::string& name,
                                                              const std::string& partial, bool replace) const = 0;
};

// The local disk.
class PosixLocalFiles final : public LocalFileOperations {
 public:
  [[nodiscard]] LocalResult<std::vector<LocalChild>> list_local_folder(const std::string& folder) const override;
  [[nodiscard]] LocalResult<std::uint32_t> folder_permissions(const std::string& path) const override;
  [[nodiscard]] LocalResult<std::string> open_upload_source(const std::string& path) const override;
  [[nodiscard]] LocalResult<bool> local_path_exists(const std::string& folder, const std::string& name) const override;
  [[nodiscard]] LocalResult<void> ensure_local_folder(const std::string& path,
                                                      std::uint32_t permissions) const override;
  [[nodiscard]] LocalResult<std::string> create_partial_file(const std::string& folder) const override;
  [[nodiscard]] LocalResult<void> finish_partial_file(const std::string& folder, const std::string& name,
                                                      const std::string& partial, bool replace) const override;
};

// The process's one instance of the local disk's operations.
[[nodiscard]] std::shared_ptr<const LocalFileOperations> posix_local_files();

}  // namespace vexa::transport
