/*
 * Turns dropped file URIs into upload jobs in one pass that sorts what it finds: regular files
 * gather into a single job placed first, while each folder becomes a job of its own after it.
 * Names are recorded as the items are met, so their order can differ from that of the jobs.
 */
#include "app/ssh/dropped_uploads.h"

#include <filesystem>
#include <system_error>

#include "app/ssh/path_texts.h"
#include "base/links.h"

namespace vexa::app {

StagedUploads stage_dropped_uploads(std::span<const std::string> uris, const std::string& folder) {
  StagedUploads staged;
  std::vector<transport::LocalItem> files;
  std::vector<transport::TransferJob> folders;
  bool any_folder = false;
  for (const std::string& uri : uris) {
    const std::optional<std::string> local = base::file_url_to_path(uri);
    if (!local || local->empty() || local->front() != '/') continue;
    std::filesystem::path path(*local);
    // A trailing "/" names the folder itself.
    if (!path.has_filename()) path = path.parent_path();
    // Looks at the entry itself; a plain status call would follow a link and report its target, so
    // the link check could never match.
    std::error_code error;
    const auto status = std::filesystem::symlink_status(path, error);
    if (error || std::filesystem::is_symlink(status)) continue;
    std::string name = path_and_name_text(path).name;
    if (std::filesystem::is_directory(status)) {
      any_folder = true;
      folders.emplace_back(transport::transfer_jobs::UploadFolder{path.string(), name, folder});
    } else if (std::filesystem::is_regular_file(status)) {
      const std::uintmax_t size = std::filesystem::file_size(path, error);
      if (error) continue;
      files.push_back({path.string(), name, static_cast<std::uint64_t>(size), false});
    } else {
      continue;
    }
    staged.names.push_back(std::move(name));
  }
  if (!files.empty()) {
    std::uint64_t total = 0;
    for (const auto& file : files) total += file.size;
    // Folders are not measured, so the files' sum would understate a mixed drop. Files of 5 and 3
    // bytes alone give 8.
    if (!any_folder) staged.total_size = total;
    staged.jobs.emplace_back(transport::transfer_jobs::UploadItems{std::move(files), folder});
  }
  for (auto& job : folders) staged.jobs.push_back(std::move(job));
  return staged;
}

}  // namespace vexa::app
