// Job kinds and the folders they concern.
#include "transport/transfer_job.h"

#include "base/overloaded.h"

namespace vexa::transport {

namespace {

// The folder holding a remote path; "/" for the root and for a path without a folder.
std::string parent_folder(const std::string& path) {
  // The cut falls at the last slash: "/srv/www/a.txt" gives "/srv/www", while "/a.txt" has its
  // slash at 0 and gives "/", since cutting there would leave an empty string.
  const auto slash = path.rfind('/');
  if (slash == std::string::npos || slash == 0) return "/";
  return path.substr(0, slash);
}

// Looks only at the first entry, so a selection spread over several folders reports just the
// folder of its first item. No entries give no folder.
std::vector<std::string> first_parent(const std::vector<ssh_client::RemoteEntry>& entries) {
  if (entries.empty()) return {};
  return {parent_folder(entries.front().path)};
}

}  // namespace

std::uint8_t job_category(const TransferJob& job) {
  // Indexed by the position of the kind in the TransferJob variant, so the two orders must stay in
  // step: Send is index 5 and reads the last 0. A kind added to the variant needs its element
  // here, or the lookup runs past the table.
  static constexpr std::uint8_t kCategories[] = {0, 0, 1, 2, 3, 0};
  return kCategories[job.index()];
}

std::vector<std::string> affected_folders(const TransferJob& job) {
  // There is no catch-all case, so a new kind does not compile until it is handled here.
  return std::visit(base::Overloaded{
                        [](const transfer_jobs::UploadItems& j) { return std::vector{j.destination}; },
                        [](const transfer_jobs::UploadFolder& j) { return std::vector{j.remote_parent}; },
                        [](const transfer_jobs::Download& j) { return first_parent(j.entries); },
                        [](const transfer_jobs::Move& j) {
                          // The source folder comes first, then the destination. Without entries
                          // only the destination remains, and a folder that is both is listed
                          // twice.
                          auto folders = first_parent(j.entries);
                          folders.push_back(j.destination);
                          return folders;
                        },
                        [](const transfer_jobs::Delete& j) { return first_parent(j.entries); },
                        [](const transfer_jobs::Send& j) {
                          // The empty case spells out its type because both branches of the
                          // conditional must yield the same vector type.
                          return j.destination ? std::vector{*j.destination} : std::vector<std::string>{};
                        },
                    },
                    job);
}

std::string first_item_name(const TransferJob& job) {
  // The empty check comes first because front() on an empty vector is undefined.
  auto local = [](const std::vector<LocalItem>& items) { return items.empty() ? std::string() : items.front().name; };
  auto remote = [](const std::vector<ssh_client::RemoteEntry>& entries) {
    return entries.empty() ? std::string() : entries.front().name;
  };
  return std::visit(base::Overloaded{
                        [&](const transfer_jobs::UploadItems& j) { return local(j.items); },
                        [](const transfer_jobs::UploadFolder& j) { return j.name; },
                        [&](const transfer_jobs::Download& j) { return remote(j.entries); },
                        [&](const transfer_jobs::Move& j) { return remote(j.entries); },
                        [&](const transfer_jobs::Delete& j) { return remote(j.entries); },
                        [&](const transfer_jobs::Send& j) { return local(j.items); },
                    },
                    job);
}

std::uint64_t job_item_count(const TransferJob& job) {
  // Each lambda names its return type because std::visit needs the same one from every
  // alternative; the literal 1 would otherwise make an int beside the size types.
  return std::visit(base::Overloaded{
                        [](const transfer_jobs::UploadItems& j) -> std::uint64_t { return j.items.size(); },
                        [](const transfer_jobs::UploadFolder&) -> std::uint64_t { return 1; },
                        [](const transfer_jobs::Download& j) -> std::uint64_t { return j.entries.size(); },
                        [](const transfer_jobs::Move& j) -> std::uint64_t { return j.entries.size(); },
                        [](const transfer_jobs::Delete& j) -> std::uint64_t { return j.entries.size(); },
                        [](const transfer_jobs::Send& j) -> std::uint64_t { return j.items.size(); },
                    },
                    job);
}

}  // namespace vexa::transport
