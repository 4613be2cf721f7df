// Local files and folders dropped on a remote folder, made into the uploads the page asks the
// user to confirm: the dropped files as one upload, then each folder as one of its own.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "transport/transfer_job.h"

namespace vexa::app {

struct StagedUploads {
  std::vector<std::string> names;  // in drop order
  std::vector<transport::TransferJob> jobs;
  std::optional<std::uint64_t> total_size;  // none once a folder is among them
};

// The uploads of the dropped file URIs into `folder`. Items that name no local file, that
// cannot be looked at, or that are symbolic links are left out without a word.
[[nodiscard]] StagedUploads stage_dropped_uploads(std::span<const std::string> uris, const std::string& folder);

}  // namespace vexa::app
