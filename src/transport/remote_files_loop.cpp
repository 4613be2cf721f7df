// The transfer loop of one job.
#include "transport/remote_files_loop.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <set>

#include "base/overloaded.h"
#include "base/text.h"
#include "ssh_client/sftp_file.h"
#include "transport/remote_files_text.h"

namespace vexa::transport {

namespace {

namespace errors = ssh_client::remote_files_errors;
using ssh_client::RemoteEntry;
using ssh_client::RemoteEntryKind;

// Carries out one transfer job over an open session: uploads, downloads, moves, deletes and sends.
// The session loop picks the function for the job's kind, and each returns an outcome of done,
// canceled or failed. Uploads and downloads are first turned into a flat plan, then moved in
// batches of small files, with the waiting batch finished before a conflict question is put. The
// loop state carries the session, the job handle for progress and cancellation, and the conflict
// policy, which an answer for all items changes for the rest of the job.
template <class T>
using Step = std::expected<T, TransferFailure>;

TransferFailure failure(RemoteFilesError error) { return TransferFailure{std::move(error)}; }
TransferFailure failure(std::string text) { return TransferFailure{std::move(text)}; }

// How many folders of a download's walk are read at once, over one channel.
constexpr std::size_t kFoldersReadTogether = 64;
// Small files move side by side, up to this many at once and while their bytes stay within
// what one file keeps in flight; a larger file, or one of unknown size, moves alone.
constexpr std::size_t kFilesTogether = 64;
constexpr std::uint64_t kBytesTogether = ssh_client::sftp::kInFlightBytes;

// How many files of a batch the server takes open at once: its limit on open handles, half of
// them left for everything else, when it gave one.
std::size_t files_together(const RemoteFilesSession& session) {
  const auto handles = session.max_open_handles();
  // A limit of 100 handles gives 50 files, a limit of 1000 is cut to 64, and a limit of 1, halved
  // to 0, is raised to 1 so that transfers still move.
  return handles ? static_cast<std::size_t>(std::clamp<std::uint64_t>(*handles / 2, 1, kFilesTogether))
                 : kFilesTogether;
}

// An empty batch takes whatever comes, so a file above the byte limit still gets its turn.
// Otherwise the file needs a known size and has to fit both limits; a sum exactly on the byte
// limit still fits. On false the caller moves the waiting batch first.
bool joins_batch(std::size_t together, std::size_t files, std::uint64_t bytes, std::optional<std::uint64_t> size) {
  return files == 0 || (files < together && size && bytes + *size <= kBytesTogether);
}

bool canceled(const TransferLoopState& state) { return state.handle.cancel().is_cancelled(); }

// For "/a/b.txt" this is "b.txt"; a path without a slash comes back whole, and one that ends in a
// slash gives an empty name.
std::string name_after_last_slash(std::string_view path) {
  const auto slash = path.rfind('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

enum class Resolution { Replace, Skip, Cancel };

FileFacts facts_of(const RemoteEntry& entry) { return {entry.size, entry.modified}; }

// A local file's size and time; unknown when it cannot be read.
FileFacts local_facts(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return {};
  return {static_cast<std::uint64_t>(info.st_size),
          std::chrono::sys_seconds(std::chrono::seconds(info.st_mtime))};
}

// Asks only while the policy is Ask. An answer for all items is written into the state, so later
// conflicts of the same job return from the first switch without a question.
Resolution resolve_conflict(TransferLoopState& state, std::string_view name, ConflictFacts facts) {
  switch (state.conflict_policy) {
    case ConflictPolicy::ReplaceAll: return Resolution::Replace;
    case ConflictPolicy::SkipAll: return Resolution::Skip;
    case ConflictPolicy::Ask: break;
  }
  switch (state.handle.ask_transfer_question(name, std::move(facts))) {
    case ConflictAnswer::Replace: return Resolution::Replace;
    case ConflictAnswer::ReplaceAll:
      state.conflict_policy = ConflictPolicy::ReplaceAll;
      return Resolution::Replace;
    case ConflictAnswer::Skip: return Resolution::Skip;
    case ConflictAnswer::SkipAll:
      state.conflict_policy = ConflictPolicy::SkipAll;
      return Resolution::Skip;
    case ConflictAnswer::Cancel: return Resolution::Cancel;
  }
  // Reached only by a value outside the named answers; skipping leaves the existing item alone.
  return Resolution::Skip;
}

void skip_item(TransferLoopState& state) {
  state.handle.count_item_skipped();
  state.handle.touch_remote_files_entry();
}

// Progress of the current file, on top of the bytes of the files before it.
ssh_client::CopyProgress progress_from(TransferJobHandle& handle, std::uint64_t before) {
  // The handle is captured by reference, so the callback must not outlive it; the byte count is
  // copied and stays that of the moment the file began.
  return [&handle, before](std::uint64_t done) { handle.report_transfer_progress(before, done); };
}

void discard_local(const std::string& path) { ::unlink(path.c_str()); }

// A name for the old item while its replacement moves in.
std::string aside_name(std::string_view name) {
  // "a.txt" becomes ".a.txt.", then the tag, then ".vexa-old". The name stays in the destination
  // folder, so moving the old item aside is a rename within one folder.
  return '.' + std::string(name) + '.' + ssh_client::unique_remote_tag() + ".vexa-old";
}

TransferOutcome upload_items(TransferLoopState& state, const transfer_jobs::UploadItems& job) {
  std::string destination = job.destination;
  // An empty destination stands for the home folder, which is asked from the server once for all
  // items.
  if (destination.empty()) {
    auto home = state.session.home_directory();
    if (!home) return outcome_of(failure(std::move(home.error())));
    destination = std::move(*home);
  }
  std::vector<UploadPlanItem> plan;
  for (const auto& item : job.items) {
    plan.push_back({item.path, item.temporary, item.size,
                    ssh_client::join_remote_path(destination, item.name)});
  }
  return run_upload_plan(state, plan);
}

// Walks the local tree with a stack of its own instead of recursion. Remote folders are made
// during the walk, but files are only planned, so a failure on the way leaves the folders made so
// far and no file sent.
TransferOutcome upload_folder(TransferLoopState& state, const transfer_jobs::UploadFolder& job) {
  struct Pending {
    std::string local;
    std::string remote;
    std::uint32_t permissions = 0;
  };
  auto root = state.local_files->folder_permissions(job.local_folder);
  if (!root) return outcome_of(failure(std::move(root.error())));
  std::vector<Pending> stack{
      {job.local_folder, ssh_client::join_remote_path(job.remote_parent, job.name), *root}};
  std::vector<UploadPlanItem> plan;
  while (!stack.empty()) {
    // Moved out before the pop, because pushing the children below may reallocate the stack and
    // would leave a reference dangling.
    Pending folder = std::move(stack.back());
    stack.pop_back();
    if (canceled(state)) return transfer_outcomes::Canceled{};
    auto there = state.session.stat_path(folder.remote, state.handle.cancel());
    if (!there) return outcome_of(failure(std::move(there.error())));
    // A folder already on the server is merged into and keeps its permissions; the local ones are
    // passed only when the folder is made here. Anything else under that name ends the job.
    if (!*there) {
      auto made = state.session.create_folder(folder.remote, name_after_last_slash(folder.remote),
                                              state.handle.cancel(), folder.permissions);
      if (!made) return outcome_of(failure(std::move(made.error())));
    } else if ((*there)->kind != RemoteEntryKind::Folder) {
      return outcome_of(failure(RemoteFilesError{errors::NameTaken{}}));
    }
    auto children = state.local_files->list_local_folder(folder.local);
    if (!children) return outcome_of(failure(std::move(children.error())));
    for (auto& child : *children) {
      std::string remote = ssh_client::join_remote_path(folder.remote, child.name);
      if (child.is_folder) {
        stack.push_back({std::move(child.path), std::move(remote), child.permissions});
      } else {
        // The false marks the source as not temporary, so the user's own file is not unlinked
        // after the upload.
        plan.push_back({std::move(child.path), false, child.size, std::move(remote)});
      }
    }
  }
  return run_upload_plan(state, plan);
}

// Progress of files moving side by side: the bytes of each so far, their sum on top of the
// bytes of the files before them.
class BatchProgress {
 public:
  // Reads the job's byte count at construction, so it has to be built after the previous batch was
  // recorded and before this one moves.
  BatchProgress(TransferJobHandle& handle, std::size_t files)
      : handle_(handle), before_(handle.bytes_done()), moved_(files, 0) {}
  ssh_client::CopyProgress of(std::size_t file) {
    // The callback keeps a pointer to this object, which therefore has to live until the transfer
    // call returns. The sums have no lock, so the callbacks must not run at the same time.
    return [this, file](std::uint64_t done) {
      // Each callback reports the file's count so far, so only its growth is added. File 0 at 100,
      // file 1 at 50, then file 0 at 250 give totals of 100, 150 and 300.
      total_ += done - moved_[file];
      moved_[file] = done;
      handle_.report_transfer_progress(before_, total_);
    };
  }
  [[nodiscard]] std::uint64_t before() const { return before_; }
  [[nodiscard]] std::uint64_t total() const { return total_; }

 private:
  TransferJobHandle& handle_;
  std::uint64_t before_;
  std::vector<std::uint64_t> moved_;
  std::uint64_t total_ = 0;
};

// Downloads planned and waiting for their turn, each with its partial file made.
struct DownloadBatch {
  // The item points into the plan, so the plan must neither change nor go away while the batch
  // waits.
  struct File {
    const DownloadPlanItem* item;
    std::string partial;
    bool replace;
  };
  std::vector<File> files;
  std::uint64_t bytes = 0;

  // A waiting file is not yet under its final name, so the check on disk would miss it. The caller
  // moves the batch first when this is true, and the second file of the same name then meets the
  // first as an ordinary conflict.
  [[nodiscard]] bool holds(const DownloadPlanItem& item) const {
    return std::ranges::any_of(files, [&](const File& file) {
      return file.item->name == item.name && file.item->local_folder == item.local_folder;
    });
  }
  void drop() {
    for (const auto& file : files) discard_local(file.partial);
    files.clear();
    bytes = 0;
  }
};

// Moves the batch's files side by side, then puts every whole one in place, in plan order. The
// job's outcome is the failure of the first file that failed, when one did; no partial file
// stays behind.
std::optional<TransferOutcome> download_batch(TransferLoopState& state, DownloadBatch& batch) {
  // Callers may therefore ask for a move at any point, even right after another one.
  if (batch.files.empty()) return std::nullopt;
  BatchProgress progress(state.handle, batch.files.size());
  std::vector<RemoteFilesSession::FileDownload> files;
  for (std::size_t i = 0; i < batch.files.size(); ++i) {
    // Entry i here, progress counter i, batch file i and result i all belong together, so the
    // order has to stay the same through the call.
    files.push_back({batch.files[i].item->remote_path, batch.files[i].partial, progress.of(i)});
  }
  auto fetched = state.session.download_files(std::move(files), state.handle.cancel());
  std::optional<TransferOutcome> ended;
  for (std::size_t i = 0; i < batch.files.size(); ++i) {
    const auto& file = batch.files[i];
    // One failed file does not stop the rest: the loop goes on, so whole files after it are still
    // put in place and recorded.
    Step<void> placed = fetched[i] ? Step<void>{} : std::unexpected(failure(std::move(fetched[i].error())));
    if (placed) {
      auto finished = state.local_files->finish_partial_file(file.item->local_folder, file.item->name, file.partial,
                                                             file.replace);
      if (!finished) placed = std::unexpected(failure(std::move(finished.error())));
    }
    if (placed) {
      // Both numbers describe the whole batch, so the handle gets the same pair for each of its
      // files.
      state.handle.record_downloaded_item(progress.before(), progress.total());
    } else if (!ended) {
      ended = outcome_of(placed.error());
    }
  }
  batch.drop();  // the partial files are gone after a good finish; what a failed one left
  return ended;
}

// Plans the whole job first, which also makes the local folders, then goes through the plan adding
// files to a batch. The batch is moved when the next item does not fit, when that item has the
// same target as a waiting one, before a conflict question, and at the end.
TransferOutcome download(TransferLoopState& state, const transfer_jobs::Download& job) {
  auto plan = plan_download(state.session, job.entries, state.handle.cancel(), job.local_folder, *state.local_files);
  if (!plan) return outcome_of(plan.error());
  state.handle.set_totals(plan->size(), planned_bytes(*plan));
  DownloadBatch batch;
  const std::size_t together = files_together(state.session);
  // The files before an item are done before a question about it or its failure: they go first.
  const auto after_batch = [&](TransferOutcome outcome) {
    if (auto ended = download_batch(state, batch)) return *ended;
    return outcome;
  };
  for (const auto& item : *plan) {
    if (canceled(state)) {
      // Partial files were made when their items joined the batch, so leaving without this would
      // strand them in the target folders.
      batch.drop();
      return transfer_outcomes::Canceled{};
    }
    if (!joins_batch(together, batch.files.size(), batch.bytes, item.size) || batch.holds(item)) {
      if (auto ended = download_batch(state, batch)) return *ended;
    }
    auto exists = state.local_files->local_path_exists(item.local_folder, item.name);
    if (!exists) return after_batch(outcome_of(failure(std::move(exists.error()))));
    bool replace = false;
    if (*exists) {
      if (auto ended = download_batch(state, batch)) return *ended;
      const ConflictFacts facts{
          local_facts(ssh_client::join_remote_path(item.local_folder, item.name)),
          {item.size, item.modified}};
      switch (resolve_conflict(state, item.name, facts)) {
        // Nothing needs dropping here: the batch was moved just before the question and is empty.
        case Resolution::Cancel: return transfer_outcomes::Canceled{};
        case Resolution::Skip:
          // Skipped bytes count as done so the progress can still reach the total. Of 300 planned
          // bytes with a 100 byte file skipped, 200 move and 100 are added here; an unknown size
          // adds 0.
          state.handle.add_bytes(item.size.value_or(0));
          skip_item(state);
          continue;
        // The flag travels with the batch and is used when the partial file is finished, after the
        // bytes have arrived.
        case Resolution::Replace: replace = true; break;
      }
    }
    auto partial = state.local_files->create_partial_file(item.local_folder);
    if (!partial) return after_batch(outcome_of(failure(std::move(partial.error()))));
    // The address of the loop variable is that of the plan's own element, since the loop runs by
    // reference.
    batch.files.push_back({&item, std::move(*partial), replace});
    batch.bytes += item.size.value_or(0);
  }
  // The last batch is still waiting at this point; Done is the outcome only if it moves without a
  // failure.
  return after_batch(transfer_outcomes::Done{});
}

// Puts the entry at the target, replacing what is there: the old item is renamed aside first
// and removed only once the entry is in its place; a failed move puts it back.
Step<void> move_replacing(TransferLoopState& state, const RemoteEntry& entry, const std::string& target,
                          const std::string& destination) {
  const auto& cancel = state.handle.cancel();
  const std::string aside = aside_name(entry.name);
  const std::string aside_path = ssh_client::join_remote_path(destination, aside);
  if (auto moved = state.session.rename(target, aside_path, aside, cancel); !moved) return std::unexpected(failure(moved.error()));
  // Putting the old item back uses a fresh token: when the move failed because the job was
  // cancelled, the job's own token would stop the repair as well. The failure reported is that of
  // the move, not of the repair.
  if (auto moved = state.session.rename(entry.path, target, entry.name, cancel); !moved) {
    (void)state.session.rename(aside_path, target, entry.name, ssh_client::CancelToken{});
    return std::unexpected(failure(moved.error()));
  }
  // The entry is in its place by now, so the removal of the old item also runs with a fresh token
  // and a late cancel does not leave it behind under its aside name.
  auto plan = state.session.plan_delete(aside_path, true, ssh_client::CancelToken{});
  if (!plan) return std::unexpected(failure(plan.error()));
  if (auto removed = state.session.delete_items(*plan, ssh_client::CancelToken{}); !removed) {
    return std::unexpected(failure(removed.error()));
  }
  return {};
}

// Works entry by entry, so entries moved before a failure or a cancel stay where they were moved
// to.
TransferOutcome move(TransferLoopState& state, const transfer_jobs::Move& job) {
  state.handle.set_total_items(job.entries.size());
  auto destination = ssh_client::check_remote_path(job.destination);
  if (!destination) return outcome_of(failure(RemoteFilesError{errors::InvalidPath{destination.error()}}));
  for (const auto& entry : job.entries) {
    if (canceled(state)) return transfer_outcomes::Canceled{};
    auto source = ssh_client::check_remote_path(entry.path);
    if (!source) return outcome_of(failure(RemoteFilesError{errors::InvalidPath{source.error()}}));
    const std::string target = ssh_client::join_remote_path(*destination, entry.name);
    // Dropping an item into the folder it is already in has nothing to do; it counts as skipped
    // and raises no conflict with itself.
    if (target == *source) {
      skip_item(state);
      continue;
    }
    // Into itself or below: the server would refuse the rename, and a replace could have
    // deleted the very item being moved. Likewise a target that holds the item.
    if (destination->starts_with(*source) &&
        (destination->size() == source->size() || (*destination)[source->size()] == '/')) {
      // The slash test compares whole path parts: moving "/a/b" into "/a/b/c" ends here, while
      // "/a/bc" merely shares the first letters and is allowed.
      return transfer_outcomes::Failed{base::text_string(base::TextId::FolderIntoItself)};
    }
    // Moving "/x/a/a" into "/x" gives the target "/x/a", the folder that holds the item. Replacing
    // it would rename the source away together with its parent.
    if (source->starts_with(target) && (*source)[target.size()] == '/') {
      return transfer_outcomes::Failed{base::text_string(base::TextId::NameAlreadyExists)};
    }
    auto there = state.session.stat_path(target, state.handle.cancel());
    if (!there) return outcome_of(failure(std::move(there.error())));
    if (*there) {
      // The facts of the item already there come first, those of the incoming one second, as in
      // the uploads and downloads.
      switch (resolve_conflict(state, entry.name, {facts_of(**there), facts_of(entry)})) {
        case Resolution::Cancel: return transfer_outcomes::Canceled{};
        // The continue belongs to the loop over the entries, not to the switch, so a skipped entry
        // does not reach the done count below.
        case Resolution::Skip: skip_item(state); continue;
        case Resolution::Replace: break;
      }
      if (auto moved = move_replacing(state, entry, target, *destination); !moved) return outcome_of(moved.error());
    } else if (auto moved = state.session.rename(*source, target, entry.name, state.handle.cancel()); !moved) {
      return outcome_of(failure(std::move(moved.error())));
    }
    state.handle.count_item_done();
  }
  return transfer_outcomes::Done{};
}

// Plans the removal of all entries before deleting the first one. The total is then known from the
// start, and a cancel or a failure while planning leaves everything on the server in place.
TransferOutcome delete_entries(TransferLoopState& state, const transfer_jobs::Delete& job) {
  std::vector<ssh_client::DeletePlanItem> plan;
  for (const auto& entry : job.entries) {
    if (canceled(state)) return transfer_outcomes::Canceled{};
    auto items = state.session.plan_delete(entry.path, true, state.handle.cancel());
    if (!items) return outcome_of(failure(std::move(items.error())));
    // Plans are joined in the order of the entries, and the order inside each is kept.
    std::move(items->begin(), items->end(), std::back_inserter(plan));
  }
  state.handle.set_total_items(plan.size());
  auto removed = state.session.delete_items(plan, state.handle.cancel(), [&](const ssh_client::DeletePlanItem& item) {
    state.handle.report_delete_progress(item.label);
  });
  if (!removed) return outcome_of(failure(std::move(removed.error())));
  state.handle.clear_deleting_name();
  return transfer_outcomes::Done{};
}

// Uploads one file after another, without batches or conflict questions. Without a destination the
// files go to the server's temporary folder.
TransferOutcome send(TransferLoopState& state, const transfer_jobs::Send& job) {
  std::string destination;
  if (job.destination) {
    destination = *job.destination;
  } else {
    auto temp = remote_temp_folder(state.session);
    if (!temp) return outcome_of(failure(std::move(temp.error())));
    destination = std::move(*temp);
  }
  std::uint64_t total = 0;
  for (const auto& item : job.items) total += item.size;
  state.handle.set_send_plan(job.items.size(), total, destination);
  const bool single = job.items.size() == 1;
  for (const auto& item : job.items) {
    if (canceled(state)) return transfer_outcomes::Canceled{};
    std::string target;
    // Keeping the name applies to a single file only, and then an existing file of that name is
    // replaced. With several items the wish is ignored and each gets a free name.
    const bool replace = single && job.keep_name;
    if (replace) {
      target = ssh_client::join_remote_path(destination, item.name);
    } else {
      // Looked up after the previous item was uploaded, so two items both called "a.txt" end as
      // "a.txt" and "a-2.txt" in an otherwise empty folder.
      auto free = unique_remote_name(state.session, destination, item.name);
      if (!free) return outcome_of(failure(std::move(free.error())));
      target = std::move(*free);
    }
    if (single) state.handle.set_current_name(target);
    auto source = state.local_files->open_upload_source(item.path);
    // A source that fails to open after a cancel is reported as the cancel, not as an error of the
    // file.
    if (!source) return canceled(state) ? TransferOutcome{transfer_outcomes::Canceled{}} : outcome_of(failure(source.error()));
    const std::uint64_t before = state.handle.bytes_done();
    auto sent = state.session.upload_file(*source, target, replace, state.handle.cancel(),
                                          progress_from(state.handle, before));
    if (!sent) return outcome_of(failure(std::move(sent.error())));
    // A temporary source is unlinked only after its upload succeeded; a failed one returns above
    // and leaves it.
    if (item.temporary) discard_local(item.path);
    state.handle.record_sent_file(before, item.size, target);
  }
  return transfer_outcomes::Done{};
}

}  // namespace

TransferOutcome outcome_of(const TransferFailure& failure) {
  return std::visit(base::Overloaded{
                        [](const RemoteFilesError& error) -> TransferOutcome {
                          // A cancel noticed inside the session comes back as an error; it is
                          // turned into the canceled outcome here so that it is not shown as a
                          // failure.
                          if (error.get<errors::Canceled>()) return transfer_outcomes::Canceled{};
                          return transfer_outcomes::Failed{transfer_error_text(error)};
                        },
                        [](const std::string& text) -> TransferOutcome { return transfer_outcomes::Failed{text}; },
                    },
                    failure);
}

namespace {

// Uploads waiting for their turn.
struct UploadBatch {
  struct File {
    // Points into the plan given to run_upload_plan, which the caller keeps unchanged for the
    // whole run.
    const UploadPlanItem* item;
    std::string source;
    bool replace;
  };
  std::vector<File> files;
  std::uint64_t bytes = 0;
};

// Moves the batch's files side by side, each put in place as it is whole; the job's outcome
// is the failure of the first file that failed, when one did.
std::optional<TransferOutcome> upload_batch(TransferLoopState& state, UploadBatch& batch, bool& first_recorded) {
  // The flag first_recorded lives in run_upload_plan and spans batches, so the handle can tell the
  // job's first uploaded file from the later ones.
  if (batch.files.empty()) return std::nullopt;
  BatchProgress progress(state.handle, batch.files.size());
  std::vector<RemoteFilesSession::FileUpload> files;
  for (std::size_t i = 0; i < batch.files.size(); ++i) {
    const auto& file = batch.files[i];
    files.push_back({file.source, file.item->remote_path, file.replace, progress.of(i)});
  }
  auto sent = state.session.upload_files(std::move(files), state.handle.cancel());
  std::optional<TransferOutcome> ended;
  for (std::size_t i = 0; i < batch.files.size(); ++i) {
    const UploadPlanItem& item = *batch.files[i].item;
    if (!sent[i]) {
      // Only the first failure in plan order becomes the outcome; files after it that did arrive
      // are still recorded.
      if (!ended) ended = outcome_of(failure(std::move(sent[i].error())));
      continue;
    }
    if (item.temporary) discard_local(item.local_path);
    state.handle.record_uploaded_file(progress.before(), progress.total(), item.remote_path, first_recorded);
    first_recorded = true;
  }
  batch.files.clear();
  batch.bytes = 0;
  return ended;
}

// The items from `begin` that are looked up together: at most a batch of them, and none whose
// path an earlier one of them has, so each is looked up before anything is put there.
std::size_t lookup_end(const std::vector<UploadPlanItem>& plan, std::size_t begin) {
  // The views refer to strings inside the plan, so the set costs no copies. The first insert into
  // an empty set succeeds, so the result is at least one past begin and the caller's loop moves
  // on. For the paths a, b, a from 0 it is 2.
  std::set<std::string_view> paths;
  std::size_t end = begin;
  while (end < plan.size() && end - begin < kFilesTogether && paths.insert(plan[end].remote_path).second) ++end;
  return end;
}

}  // namespace

// Both kinds of upload end here with a finished plan. Existence is looked up for a group of items
// at a time, then each item joins a batch or is settled as a conflict first.
TransferOutcome run_upload_plan(TransferLoopState& state, const std::vector<UploadPlanItem>& plan) {
  std::uint64_t total = 0;
  for (const auto& item : plan) total += item.size;
  state.handle.set_totals(plan.size(), total);
  bool first_recorded = false;
  UploadBatch batch;
  const std::size_t together = files_together(state.session);
  // The files before an item are done before a question about it or its failure: they go first.
  const auto after_batch = [&](TransferOutcome outcome) {
    if (auto ended = upload_batch(state, batch, first_recorded)) return *ended;
    return outcome;
  };
  for (std::size_t begin = 0; begin < plan.size();) {
    const std::size_t end = lookup_end(plan, begin);
    std::vector<std::string> paths;
    for (std::size_t i = begin; i < end; ++i) paths.push_back(plan[i].remote_path);
    // One call covers the group, and the answers come in the order of the paths, which is why they
    // are read at i minus begin.
    auto found = state.session.paths_exist(paths);
    for (std::size_t i = begin; i < end; ++i) {
      const UploadPlanItem& item = plan[i];
      if (canceled(state)) return transfer_outcomes::Canceled{};
      if (!joins_batch(together, batch.files.size(), batch.bytes, item.size)) {
        if (auto ended = upload_batch(state, batch, first_recorded)) return *ended;
      }
      auto& exists = found[i - begin];
      // This item's lookup failed, but the files waiting before it are still uploaded; if one of
      // them fails, its failure is the outcome instead.
      if (!exists) return after_batch(outcome_of(failure(std::move(exists.error()))));
      bool replace = false;
      if (*exists) {
        if (auto ended = upload_batch(state, batch, first_recorded)) return *ended;
        // What is there now is looked at only for the question; unknown when that fails.
        auto there = state.session.stat_path(item.remote_path, state.handle.cancel());
        const FileFacts existing = there && *there ? facts_of(**there) : FileFacts{};
        // The question shows the bare file name, because the plan holds full remote paths.
        switch (resolve_conflict(state, name_after_last_slash(item.remote_path),
                                 {existing, local_facts(item.local_path)})) {
          case Resolution::Cancel: return transfer_outcomes::Canceled{};
          case Resolution::Skip:
            // The skipped size goes into the byte count, and a temporary source is unlinked here
            // because no upload will do it.
            state.handle.count_skipped_bytes(item.size);
            skip_item(state);
            if (item.temporary) discard_local(item.local_path);
            continue;
          case Resolution::Replace: replace = true; break;
        }
      }
      // Opened as the item joins the batch, after the question, so a skipped file is not opened.
      auto source = state.local_files->open_upload_source(item.local_path);
      if (!source) {
        if (canceled(state)) return transfer_outcomes::Canceled{};
        return after_batch(outcome_of(failure(std::move(source.error()))));
      }
      batch.files.push_back({&item, std::move(*source), replace});
      batch.bytes += item.size;
    }
    begin = end;
  }
  return after_batch(transfer_outcomes::Done{});
}

// The visit has a case for each kind of job and no catch-all, so a new kind does not compile until
// it is given one.
TransferOutcome remote_files_session_loop(TransferLoopState& state, const TransferJob& job) {
  return std::visit(base::Overloaded{
                        [&](const transfer_jobs::UploadItems& j) { return upload_items(state, j); },
                        [&](const transfer_jobs::UploadFolder& j) { return upload_folder(state, j); },
                        [&](const transfer_jobs::Download& j) { return download(state, j); },
                        [&](const transfer_jobs::Move& j) { return move(state, j); },
                        [&](const transfer_jobs::Delete& j) { return delete_entries(state, j); },
                        [&](const transfer_jobs::Send& j) { return send(state, j); },
                    },
                    job);
}

RemoteResult<std::string> remote_temp_folder(RemoteFilesSession& session) {
  auto home = session.home_directory();
  if (!home) return std::unexpected(std::move(home.error()));
  // The conversion to Windows form alters the home path only when there is something to convert,
  // so a difference is taken as the sign of a server with drive paths.
  const bool drive_paths = ssh_client::slash_path_to_windows(*home, false) != *home;
  std::string folder = ssh_client::local_temp_folder(!drive_paths, *home);
  auto there = session.stat_path(folder, ssh_client::CancelToken{});
  if (!there) return std::unexpected(std::move(there.error()));
  // The folder is not made when it is missing: the send ends with an error that names it in
  // Windows form where that applies.
  if (!*there || (*there)->kind != RemoteEntryKind::Folder) {
    return std::unexpected(RemoteFilesError{errors::FolderMissing{ssh_client::slash_path_to_windows(folder, false)}});
  }
  return folder;
}

RemoteResult<std::string> unique_remote_name(RemoteFilesSession& session, std::string_view folder,
                                             std::string_view name) {
  const auto dot = name.rfind('.');
  // A dot in first place belongs to the name, so ".profile" is followed by ".profile-2". Only the
  // last dot splits: "a.tar.gz" is followed by "a.tar-2.gz".
  const bool has_extension = dot != std::string_view::npos && dot != 0;
  const std::string_view stem = has_extension ? name.substr(0, dot) : name;
  const std::string_view extension = has_extension ? name.substr(dot) : std::string_view{};
  // The plain name is tried first and the numbers start at 2. Each try asks the server once, and
  // after 999 names the search gives up with an error.
  for (int n = 1; n <= 999; ++n) {
    const std::string candidate =
        n == 1 ? std::string(name) : std::string(stem) + "-" + std::to_string(n) + std::string(extension);
    std::string path = ssh_client::join_remote_path(folder, candidate);
    auto exists = session.path_exists(path);
    if (!exists) return std::unexpected(std::move(exists.error()));
    if (!*exists) return path;
  }
  return std::unexpected(RemoteFilesError{errors::Message{"no free name"}});
}

std::optional<std::uint64_t> planned_bytes(const std::vector<DownloadPlanItem>& plan) {
  // Starts at a known 0, so an empty plan has a total of 0. One unknown size makes the sum unknown
  // for good: 10, unknown, 5 goes from 10 to unknown and stays there.
  std::optional<std::uint64_t> total = 0;
  for (const auto& item : plan)
    total = total && item.size ? std::optional(*total + *item.size) : std::nullopt;
  return total;
}

// Turns the entries into a flat list of files, each with the local folder it belongs in. Local
// folders are made on the way, so empty ones arrive too, and every folder exists before a file is
// fetched into it. On a failure the folders made so far remain.
std::expected<std::vector<DownloadPlanItem>, TransferFailure> plan_download(
    RemoteFilesSession& session, const std::vector<RemoteEntry>& entries, const ssh_client::CancelToken& cancel,
    const std::string& local_folder, const LocalFileOperations& local_files) {
  std::vector<DownloadPlanItem> plan;
  struct Pending {
    std::string remote;
    std::string local;
    std::optional<ssh_client::FolderEntries> listing;  // read ahead of its turn
  };
  std::vector<Pending> stack;
  auto local_child = [](const std::string& folder, const std::string& name) {
    return folder.ends_with('/') ? folder + name : folder + "/" + name;
  };
  // The folders next in turn that are not read yet, read together: the walk's order, and so the
  // plan and which failure ends it, stay those of reading one folder at a time.
  auto read_ahead = [&] {
    std::vector<std::string> folders;
    std::vector<Pending*> waiting;
    // Runs from the top of the stack down, the order in which the folders will be popped, and
    // passes over those already read.
    for (auto it = stack.rbegin(); it != stack.rend() && folders.size() < kFoldersReadTogether;
         ++it) {
      if (it->listing) continue;
      folders.push_back(it->remote);
      // These pointers stay valid because nothing is pushed or popped until the listings have been
      // stored through them.
      waiting.push_back(&*it);
    }
    auto listed = session.list_folders_blocking(folders, cancel);
    for (std::size_t i = 0; i < waiting.size(); ++i) waiting[i]->listing = std::move(listed[i]);
  };
  for (const auto& entry : entries) {
    switch (entry.kind) {
      case RemoteEntryKind::File:
      // A dragged link is planned like a file under its own path, unlike a link met inside a
      // folder.
      case RemoteEntryKind::Link:
        plan.push_back({entry.size, entry.name, local_folder, entry.path, entry.modified});
        break;
      case RemoteEntryKind::Folder: {
        const std::string local = local_child(local_folder, entry.name);
        // The mode 0777 is passed when the entry came without permissions.
        if (auto made = local_files.ensure_local_folder(local, entry.permissions.value_or(0777U)); !made) return std::unexpected(failure(made.error()));
        stack.push_back({entry.path, local, std::nullopt});
        break;
      }
      default: return std::unexpected(failure(RemoteFilesError{errors::NotTransferable{}}));
    }
  }
  while (!stack.empty()) {
    if (cancel.is_cancelled())
      return std::unexpected(failure(RemoteFilesError{errors::Canceled{}}));
    // The top folder has no listing in this case, and the read begins with the top, so the listing
    // taken from it below is always set.
    if (!stack.back().listing) read_ahead();
    Pending folder = std::move(stack.back());
    stack.pop_back();
    auto& children = *folder.listing;
    // A listing that failed while read ahead counts only when its folder's turn comes, so an
    // earlier folder's failure is reported first.
    if (!children) return std::unexpected(failure(std::move(children.error())));
    for (auto& child : *children) {
      // Links and other special kinds inside a folder are left out silently, while a dragged entry
      // of an unknown kind ends the plan.
      if (child.kind == RemoteEntryKind::File) {
        plan.push_back(
            {child.size, child.name, folder.local, std::move(child.path), child.modified});
      } else if (child.kind == RemoteEntryKind::Folder) {
        const std::string local = local_child(folder.local, child.name);
        if (auto made = local_files.ensure_local_folder(local, child.permissions.value_or(0777U)); !made) return std::unexpected(failure(made.error()));
        stack.push_back({std::move(child.path), local, std::nullopt});
      }
    }
  }
  return plan;
}

}  // namespace vexa::transport
