// Transfer jobs carried out against a real OpenSSH server: conflicts answered once for all,
// folder trees up and down, moves (also onto themselves or their own subfolders), deletes,
// sends that keep both files, and cancels while a question waits. A download's plan of a wide
// tree, read ahead many folders at a time, against a walk of the same tree on the local disk.
#include "transport/remote_files_loop.h"

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <tuple>

#include <sys/stat.h>

#include "base/fake_time_source.h"
#include "base/text.h"
#include "transport/answer_slot.h"
#include "transport/testing/sftp_server.h"

namespace vexa::transport {
namespace {

namespace fs = std::filesystem;
using ssh_client::RemoteEntry;
using ssh_client::RemoteEntryKind;
using test_support::SftpServer;
using test_support::TempDir;

void write_file(const fs::path& path, std::string_view content) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << content;
}

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Every file below the folder with its content, by relative path.
std::map<std::string, std::string> tree_of(const fs::path& root) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    if (e.is_regular_file()) files[fs::relative(e.path(), root).string()] = read_file(e.path());
  }
  return files;
}

// Names that a transfer must never leave behind.
std::vector<std::string> leftovers(const fs::path& root) {
  std::vector<std::string> names;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    const auto name = e.path().filename().string();
    if (name.ends_with(".vexa-part") || name.ends_with(".vexa-old") || name.ends_with(".part")) names.push_back(name);
  }
  return names;
}

RemoteEntry entry_for(const fs::path& path, RemoteEntryKind kind) {
  RemoteEntry e;
  e.name = path.filename().string();
  e.path = path.string();
  e.kind = kind;
  if (kind == RemoteEntryKind::File) e.size = fs::file_size(path);
  return e;
}

// One job's entry and handle, with a session on the server. Questions are answered from a
// script as soon as the entry shows them.
class LoopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server.running()) << server.sshd().log();
    auto opened = server.open();
    ASSERT_TRUE(opened.has_value());
    session.emplace(std::move(*opened));
  }

  TransferOutcome run(const TransferJob& job) {
    shared = std::make_shared<TransferList>();
    auto info = std::make_shared<TransferServer>();
    auto e = new_transfer_entry(1, info, job, clock);
    cancel = e.cancel;
    handle.emplace([this] { on_wake(); }, 1, shared, e.cancel, e.answer, clock);
    answer = e.answer;
    shared->entries.push_back(std::move(e));
    TransferLoopState state{*session, *handle, local_files};
    return remote_files_session_loop(state, job);
  }

  // Every touch calls this; a question is answered once, the first time it shows.
  void on_wake() {
    std::optional<std::string> subject;
    {
      std::lock_guard lock(shared->mutex);
      if (const auto* asking = std::get_if<transfer_status::Asking>(&shared->entries.front().status)) {
        subject = asking->subject;
      }
    }
    if (!subject) {
      answered = false;
      return;
    }
    if (answered) return;
    answered = true;
    questions.push_back(*subject);
    if (answers.empty()) {
      // Not in the script (or meant to be cancelled): the job ends as canceled.
      if (!cancel_on_question) ADD_FAILURE() << "unexpected question about " << *subject;
      cancel.cancel();
      answer->wake();
      return;
    }
    answer->store(answers.front());
    answers.pop_front();
  }
  const TransferEntry& entry() { return shared->entries.front(); }

  SftpServer server;
  TempDir local;
  std::optional<RemoteFilesSession> session;
  std::shared_ptr<base::FakeTimeSource> time = std::make_shared<base::FakeTimeSource>();
  base::Clock clock = base::clock_new(time);
  std::shared_ptr<const LocalFileOperations> local_files = std::make_shared<PosixLocalFiles>();
  RemoteFilesShared shared;
  std::optional<TransferJobHandle> handle;
  std::shared_ptr<AnswerSlot> answer;
  ssh_client::CancelToken cancel;
  std::deque<ConflictAnswer> answers;
  std::vector<std::string> questions;
  bool answered = false;
  bool cancel_on_question = false;
};

TEST_F(LoopTest, ReplaceAllIsAskedOnceAndReplacesEveryFile) {
  const auto& d = server.files();
  std::vector<LocalItem> items;
  for (const char* name : {"a.txt", "b.txt", "c.txt"}) {
    write_file(d / name, "old");
    const auto path = local.write(name, std::string("new ") + name);
    items.push_back({path.string(), name, fs::file_size(path), false});
  }
  answers = {ConflictAnswer::ReplaceAll};
  auto outcome = run(transfer_jobs::UploadItems{items, d.string()});
  EXPECT_EQ(outcome, TransferOutcome{transfer_outcomes::Done{}});
  EXPECT_EQ(questions, std::vector<std::string>{"a.txt"});
  for (const char* name : {"a.txt", "b.txt", "c.txt"}) EXPECT_EQ(read_file(d / name), std::string("new ") + name);
  EXPECT_EQ(entry().done_items, 3U);
  EXPECT_EQ(entry().total_items, 3U);
  EXPECT_EQ(entry().first_result_path, (d / "a.txt").string());
  EXPECT_TRUE(leftovers(d).empty());
}

TEST_F(LoopTest, ADeepFolderTreeGoesUpAndComesBackWhole) {
  // Twenty levels, a file and an empty folder at every level, one file of 1 MiB.
  fs::path at = local.path() / "tree";
  for (int level = 0; level < 20; ++level) {
    write_file(at / ("file-" + std::to_string(level)), std::string(static_cast<std::size_t>(level) * 100, 'x'));
    fs::create_directories(at / "empty");
    at /= "sub";
  }
  write_file(at / "big", std::string(1 << 20, 'b'));
  const auto& d = server.files();
  auto up = run(transfer_jobs::UploadFolder{(local.path() / "tree").string(), "tree", d.string()});
  ASSERT_EQ(up, TransferOutcome{transfer_outcomes::Done{}});
  EXPECT_EQ(tree_of(d / "tree"), tree_of(local.path() / "tree"));
  EXPECT_TRUE(fs::is_directory(d / "tree/sub/sub/empty"));
  EXPECT_EQ(entry().total_items, 21U);
  EXPECT_EQ(entry().bytes_done, *entry().total_bytes);

  // And back down into another folder.
  fs::create_directories(local.path() / "back");
  auto down = run(transfer_jobs::Download{{entry_for(d / "tree", RemoteEntryKind::Folder)},
                                          (local.path() / "back").string(), "back"});
  ASSERT_EQ(down, TransferOutcome{transfer_outcomes::Done{}});
  EXPECT_EQ(tree_of(local.path() / "back/tree"), tree_of(local.path() / "tree"));
  EXPECT_TRUE(fs::is_directory(local.path() / "back/tree/sub/empty"));
  EXPECT_EQ(entry().done_items, 21U);
  EXPECT_TRUE(leftovers(local.path()).empty());
  EXPECT_TRUE(leftovers(d).empty());
}

TEST_F(LoopTest, AFolderUploadOntoAFileFailsWithoutChangingTheServer) {
  const auto& d = server.files();
  write_file(d / "tree", "a file");
  write_file(local.path() / "tree/inner", "x");
  auto outcome = run(transfer_jobs::UploadFolder{(local.path() / "tree").string(), "tree", d.string()});
  EXPECT_EQ(outcome,
            TransferOutcome{transfer_outcomes::Failed{base::text_string(base::TextId::NameAlreadyExists)}});
  EXPECT_EQ(read_file(d / "tree"), "a file");
}

TEST_F(LoopTest, DownloadConflictsSkipOrReplaceAndLeaveNoPartialFiles) {
  const auto& d = server.files();
  write_file(d / "one", "remote one");
  write_file(d / "two", "remote two");
  write_file(local.path() / "one", "local one");
  write_file(local.path() / "two", "local two");
  answers = {ConflictAnswer::Skip, ConflictAnswer::Replace};
  auto job = transfer_jobs::Download{
      {entry_for(d / "one", RemoteEntryKind::File), entry_for(d / "two", RemoteEntryKind::File)},
      local.path().string(), ""};
  auto outcome = run(job);
  EXPECT_EQ(outcome, TransferOutcome{transfer_outcomes::Done{}});
  EXPECT_EQ(questions, (std::vector<std::string>{"one", "two"}));
  EXPECT_EQ(read_file(local.path() / "one"), "local one");
  EXPECT_EQ(read_file(local.path() / "two"), "remote two");
  EXPECT_EQ(entry().skipped_items, 1U);
  EXPECT_EQ(entry().done_items, 2U);
  EXPECT_EQ(entry().bytes_done, 20U);
  EXPECT_TRUE(leftovers(local.path()).empty());

  // A file that goes away on the server after it was listed: the job fails, and nothing is
  // left under its name or as a partial file.
  const auto listed = entry_for(d / "two", RemoteEntryKind::File);
  fs::remove(d / "two");
  fs::remove(local.path() / "two");
  auto gone = run(transfer_jobs::Download{{listed}, local.path().string(), ""});
  EXPECT_EQ(gone, TransferOutcome{transfer_outcomes::Failed{"Not found."}});
  EXPECT_FALSE(fs::exists(local.path() / "two"));
  EXPECT_TRUE(leftovers(local.path()).empty());
}

// A folder of more small files than move side by side in one go, both ways: a name taken at
// the 30th file is skipped, and a cancel at the question about the 90th ends the job. Every
// file before the cancel is whole and in place with its permission bits, none after it is
// there, nothing partial is left, and the counts are those of one file at a time.
TEST_F(LoopTest, AFolderOfManySmallFilesKeepsItsQuestionsCountsAndCancelInOrder) {
  constexpr int kFiles = 150;
  constexpr std::size_t kSkipped = 30;
  constexpr std::size_t kCanceled = 90;
  const auto content = [](const std::string& name) { return name + std::string(name.size() * 7, '.'); };
  const auto fill = [&](const fs::path& folder) {
    for (int i = 0; i < kFiles; ++i) {
      const std::string name = "f-" + std::to_string(i);
      write_file(folder / name, content(name));
      fs::permissions(folder / name, i % 2 == 0 ? fs::perms(0640) : fs::perms(0604));
    }
  };
  const auto mode_of = [](const fs::path& path) {
    return static_cast<unsigned>(fs::status(path).permissions() & fs::perms::mask);
  };
  // The order a job takes the files in: the folder's listing order.
  const auto order_of = [&](const fs::path& folder) {
    std::vector<std::string> names;
    const auto children = local_files->list_local_folder(folder.string());
    for (const auto& child : *children) names.push_back(child.name);
    return names;
  };
  const auto check = [&](const fs::path& from, const fs::path& to, const std::vector<std::string>& order) {
    EXPECT_EQ(questions, (std::vector<std::string>{order[kSkipped], order[kCanceled]}));
    std::uint64_t bytes = 0;
    for (std::size_t i = 0; i < order.size(); ++i) {
      const std::string& name = order[i];
      if (i <= kCanceled) bytes += content(name).size();
      if (i == kSkipped || i == kCanceled) {
        EXPECT_EQ(read_file(to / name), "taken") << name;
      } else if (i < kCanceled) {
        EXPECT_EQ(read_file(to / name), content(name)) << name;
        EXPECT_EQ(mode_of(to / name), mode_of(from / name)) << name;
      } else {
        EXPECT_FALSE(fs::exists(to / name)) << name;
      }
    }
    EXPECT_EQ(entry().done_items, kCanceled);
    EXPECT_EQ(entry().skipped_items, 1U);
    EXPECT_EQ(entry().bytes_done, bytes - content(order[kCanceled]).size());
    EXPECT_TRUE(leftovers(to).empty());
  };
  const auto take_names = [&](const fs::path& folder, const std::vector<std::string>& order) {
    write_file(folder / order[kSkipped], "taken");
    write_file(folder / order[kCanceled], "taken");
  };
  cancel_on_question = true;

  const fs::path remote = server.files() / "down";
  fill(remote);
  const auto down_order = order_of(remote);
  const fs::path landed = local.path() / "down";
  take_names(landed, down_order);
  answers = {ConflictAnswer::Skip};
  EXPECT_EQ(run(transfer_jobs::Download{{entry_for(remote, RemoteEntryKind::Folder)}, local.path().string(), ""}),
            TransferOutcome{transfer_outcomes::Canceled{}});
  check(remote, landed, down_order);

  questions.clear();
  const fs::path source = local.path() / "up";
  fill(source);
  const auto up_order = order_of(source);
  const fs::path uploaded = server.files() / "up";
  take_names(uploaded, up_order);
  answers = {ConflictAnswer::Skip};
  EXPECT_EQ(run(transfer_jobs::UploadFolder{source.string(), "up", server.files().string()}),
            TransferOutcome{transfer_outcomes::Canceled{}});
  check(source, uploaded, up_order);
}

// Files whose size the server does not know: /proc reports 0 for a file that holds text, and
// a listing may carry no size at all. Each is read to its end, and the job has no byte total.
TEST_F(LoopTest, FilesOfUnknownSizeAreReadToTheirEnd) {
  const auto& d = server.files();
  write_file(d / "known", "known size");
  RemoteEntry version = entry_for("/proc/version", RemoteEntryKind::File);
  version.size.reset();
  auto outcome = run(transfer_jobs::Download{
      {version, entry_for(d / "known", RemoteEntryKind::File)}, local.path().string(), ""});
  ASSERT_EQ(outcome, TransferOutcome{transfer_outcomes::Done{}});
  const std::string expected = read_file("/proc/version");
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(read_file(local.path() / "version"), expected);
  EXPECT_EQ(read_file(local.path() / "known"), "known size");
  EXPECT_FALSE(entry().total_bytes);
  EXPECT_EQ(entry().bytes_done, expected.size() + 10);
  EXPECT_EQ(entry().done_items, 2U);
  EXPECT_TRUE(leftovers(local.path()).empty());
}

TEST_F(LoopTest, MovesSkipReplaceAndRefuseToGoIntoThemselves) {
  const auto& d = server.files();
  write_file(d / "src/a", "new a");
  write_file(d / "src/b", "new b");
  write_file(d / "src/c", "c");
  write_file(d / "dst/a", "old a");
  write_file(d / "dst/b", "old b");
  auto entries = [&](std::initializer_list<const char*> names) {
    std::vector<RemoteEntry> list;
    for (const char* n : names) list.push_back(entry_for(d / "src" / n, RemoteEntryKind::File));
    return list;
  };

  // Skip All at the first conflict skips the second without asking; the free one moves.
  answers = {ConflictAnswer::SkipAll};
  auto skipped = run(transfer_jobs::Move{entries({"a", "b", "c"}), (d / "dst").string()});
  EXPECT_EQ(skipped, TransferOutcome{transfer_outcomes::Done{}});
  EXPECT_EQ(questions, std::vector<std::string>{"a"});
  EXPECT_EQ(entry().skipped_items, 2U);
  EXPECT_EQ(entry().done_items, 3U);
  EXPECT_EQ(read_file(d / "dst/a"), "old a");
  EXPECT_EQ(read_file(d / "dst/c"), "c");

  // Replace: the old item goes only once the new one is in its place.
  answers = {ConflictAnswer::Replace};
  questions.clear();
  EXPECT_EQ(run(transfer_jobs::Move{entries({"a"}), (d / "dst").string()}), TransferOutcome{transfer_outcomes::Done{}});
  EXPECT_EQ(read_file(d / "dst/a"), "new a");
  EXPECT_FALSE(fs::exists(d / "src/a"));
  EXPECT_TRUE(leftovers(d).empty());

  // Into the folder that holds it already: skipped, nothing asked.
  questions.clear();
  EXPECT_EQ(run(transfer_jobs::Move{entries({"b"}), (d / "src").string()}), TransferOutcome{transfer_outcomes::Done{}});
  EXPECT_TRUE(questions.empty());
  EXPECT_EQ(entry().skipped_items, 1U);

  // A folder into itself or below it, and onto a folder that holds it: refused, and nothing
  // is deleted, whatever is in the way.
  write_file(d / "f/sub/f/keep", "keep");
  const auto folder = entry_for(d / "f", RemoteEntryKind::Folder);
  for (const fs::path& into : {d / "f", d / "f/sub"}) {
    answers = {ConflictAnswer::Replace};
    EXPECT_EQ(run(transfer_jobs::Move{{folder}, into.string()}),
              TransferOutcome{transfer_outcomes::Failed{base::text_string(base::TextId::FolderIntoItself)}})
        << into;
  }
  answers = {ConflictAnswer::Replace};
  EXPECT_EQ(run(transfer_jobs::Move{{entry_for(d / "f/sub/f", RemoteEntryKind::Folder)}, d.string()}),
            TransferOutcome{transfer_outcomes::Failed{base::text_string(base::TextId::NameAlreadyExists)}});
  EXPECT_EQ(read_file(d / "f/sub/f/keep"), "keep");
  answers.clear();
}

TEST_F(LoopTest, ADeleteCountsEveryItemInsideFolders) {
  const auto& d = server.files();
  write_file(d / "gone/x/1", "1");
  write_file(d / "gone/x/2", "2");
  write_file(d / "gone/3", "3");
  write_file(d / "single", "s");
  auto outcome = run(transfer_jobs::Delete{
      {entry_for(d / "gone", RemoteEntryKind::Folder), entry_for(d / "single", RemoteEntryKind::File)}});
  EXPECT_EQ(outcome, TransferOutcome{transfer_outcomes::Done{}});
  // Three files, two folders, one more file.
  EXPECT_EQ(entry().total_items, 6U);
  EXPECT_EQ(entry().done_items, 6U);
  EXPECT_FALSE(entry().deleting_name.has_value());
  EXPECT_FALSE(fs::exists(d / "gone"));
  EXPECT_FALSE(fs::exists(d / "single"));
}

TEST_F(LoopTest, SendsKeepTheNameOrKeepBothFiles) {
  const auto& d = server.files();
  write_file(d / "note.txt", "there before");
  const auto first = local.write("note.txt", "one");
  const auto second = local.write("other/note.txt", "two");
  // Two items: each gets a free name, the file that was there stays.
  auto both = run(transfer_jobs::Send{false, d.string(),
                                      {{first.string(), "note.txt", 3, false}, {second.string(), "note.txt", 3, true}}});
  EXPECT_EQ(both, TransferOutcome{transfer_outcomes::Done{}});
  EXPECT_EQ(read_file(d / "note.txt"), "there before");
  EXPECT_EQ(read_file(d / "note-2.txt"), "one");
  EXPECT_EQ(read_file(d / "note-3.txt"), "two");
  EXPECT_EQ(entry().sent_paths, (std::vector<std::string>{(d / "note-2.txt").string(), (d / "note-3.txt").string()}));
  EXPECT_FALSE(fs::exists(second)) << "a temporary copy goes after its upload";

  // One item with its own name: written under it, replacing.
  auto kept = run(transfer_jobs::Send{true, d.string(), {{first.string(), "note.txt", 3, false}}});
  EXPECT_EQ(kept, TransferOutcome{transfer_outcomes::Done{}});
  EXPECT_EQ(read_file(d / "note.txt"), "one");
  EXPECT_EQ(entry().current_name, "note.txt");
  EXPECT_TRUE(leftovers(d).empty());

  // No folder given: the server's temporary folder.
  auto to_temp = run(transfer_jobs::Send{false, std::nullopt, {{first.string(), "vexa-send-test.txt", 3, false}}});
  EXPECT_EQ(to_temp, TransferOutcome{transfer_outcomes::Done{}});
  ASSERT_EQ(entry().sent_paths.size(), 1U);
  EXPECT_TRUE(entry().sent_paths[0].starts_with("/tmp/vexa-send-test"));
  fs::remove(entry().sent_paths[0]);
}

TEST_F(LoopTest, ACancelWhileAQuestionWaitsEndsTheJobAsCanceled) {
  const auto& d = server.files();
  write_file(d / "a", "old");
  const auto source = local.write("a", "new");
  cancel_on_question = true;
  auto outcome = run(transfer_jobs::UploadItems{{{source.string(), "a", 3, false}}, d.string()});
  EXPECT_EQ(outcome, TransferOutcome{transfer_outcomes::Canceled{}});
  EXPECT_EQ(read_file(d / "a"), "old");
  EXPECT_TRUE(leftovers(d).empty());
}

// The plan a download makes of the folder, walked on the local disk the way the server lists
// it (readdir order, depth first, the last folder found read first): regular files only.
using PlannedFile =
    std::tuple<std::string, std::string, std::string>;  // remote path, local folder, name

std::vector<PlannedFile> walk_on_disk(const fs::path& folder, const fs::path& local_parent) {
  std::vector<PlannedFile> plan;
  std::vector<std::pair<fs::path, fs::path>> stack{{folder, local_parent / folder.filename()}};
  while (!stack.empty()) {
    auto [remote, local] = stack.back();
    stack.pop_back();
    for (const auto& e : fs::directory_iterator(remote)) {
      const auto kind = e.symlink_status().type();
      if (kind == fs::file_type::regular) {
        plan.emplace_back(e.path().string(), local.string(), e.path().filename().string());
      } else if (kind == fs::file_type::directory) {
        stack.emplace_back(e.path(), local / e.path().filename());
      }
    }
  }
  return plan;
}

std::vector<PlannedFile> planned_files(const std::vector<DownloadPlanItem>& plan) {
  std::vector<PlannedFile> files;
  for (const auto& item : plan) files.emplace_back(item.remote_path, item.local_folder, item.name);
  return files;
}

// More folders side by side than one read-ahead takes, nested folders, and what a walk leaves
// out: links to a file and to a folder, a named pipe.
fs::path make_wide_tree(const fs::path& root) {
  for (int i = 0; i < 150; ++i)
    write_file(root / "wide" / ("w-" + std::to_string(i)) / "f", std::to_string(i));
  write_file(root / "deep/a/b/c/leaf", "leaf");
  write_file(root / "deep/a/mid", "mid");
  write_file(root / "top", "top");
  fs::create_symlink(root / "top", root / "deep/file-link");
  fs::create_directory_symlink(root / "wide", root / "deep/folder-link");
  ::mkfifo((root / "deep/pipe").c_str(), 0644);
  return root;
}

// Cancels the walk once it has made this many local folders.
class CancelAfterFolders final : public LocalFileOperations {
 public:
  CancelAfterFolders(ssh_client::CancelToken cancel, int folders)
      : cancel_(std::move(cancel)), left_(folders) {}
  LocalResult<std::vector<LocalChild>> list_local_folder(const std::string& folder) const override {
    return disk_.list_local_folder(folder);
  }
  LocalResult<std::uint32_t> folder_permissions(const std::string& path) const override {
    return disk_.folder_permissions(path);
  }
  LocalResult<std::string> open_upload_source(const std::string& path) const override {
    return disk_.open_upload_source(path);
  }
  LocalResult<bool> local_path_exists(const std::string& folder,
                                      const std::string& name) const override {
    return disk_.local_path_exists(folder, name);
  }
  LocalResult<void> ensure_local_folder(const std::string& path,
                                        std::uint32_t permissions) const override {
    if (--left_ == 0) cancel_.cancel();
    return disk_.ensure_local_folder(path, permissions);
  }
  LocalResult<std::string> create_partial_file(const std::string& folder) const override {
    return disk_.create_partial_file(folder);
  }
  LocalResult<void> finish_partial_file(const std::string& folder, const std::string& name,
                                        const std::string& partial, bool replace) const override {
    return disk_.finish_partial_file(folder, name, partial, replace);
  }

 private:
  PosixLocalFiles disk_;
  ssh_client::CancelToken cancel_;
  mutable int left_;
};

TEST_F(LoopTest, ADownloadPlanKeepsTheOrderOfAWalkOneFolderAtATime) {
  const fs::path tree = make_wide_tree(server.files() / "tree");
  const fs::path single = server.files() / "single";
  write_file(single, "alone");
  auto plan = plan_download(
      *session,
      {entry_for(single, RemoteEntryKind::File), entry_for(tree, RemoteEntryKind::Folder)}, cancel,
      local.path().string(), *local_files);
  ASSERT_TRUE(plan.has_value());
  auto expected = walk_on_disk(tree, local.path());
  expected.insert(expected.begin(), {single.string(), local.path().string(), "single"});
  EXPECT_EQ(planned_files(*plan), expected);
  EXPECT_EQ(plan->size(), 154U);
  EXPECT_EQ(plan->front().size, 5U);
  EXPECT_TRUE(fs::is_directory(local.path() / "tree/wide/w-149"));
  EXPECT_TRUE(fs::is_directory(local.path() / "tree/deep/a/b/c"));
  EXPECT_FALSE(fs::exists(local.path() / "tree/deep/folder-link"));
}

TEST_F(LoopTest, AFolderThatCannotBeListedEndsTheDownloadPlanWithItsError) {
  const fs::path tree = make_wide_tree(server.files() / "tree");
  write_file(tree / "wide/w-70/bad\x01name", "");
  auto plan = plan_download(*session, {entry_for(tree, RemoteEntryKind::Folder)}, cancel,
                            local.path().string(), *local_files);
  ASSERT_FALSE(plan.has_value());
  const auto* error = std::get_if<RemoteFilesError>(&plan.error());
  ASSERT_NE(error, nullptr);
  const auto* invalid = error->get<ssh_client::remote_files_errors::InvalidPath>();
  ASSERT_NE(invalid, nullptr);
  EXPECT_EQ(invalid->reason, ssh_client::PathError::BadSegment);
}

TEST_F(LoopTest, ACancelEndsTheDownloadPlanAsCanceled) {
  const fs::path tree = make_wide_tree(server.files() / "tree");
  for (const int folders : {1, 20}) {  // before the first listing; in the middle of the walk
    const ssh_client::CancelToken stop;
    const CancelAfterFolders local_disk(stop, folders);
    fs::create_directory(local.path() / std::to_string(folders));
    auto plan = plan_download(*session, {entry_for(tree, RemoteEntryKind::Folder)}, stop,
                              (local.path() / std::to_string(folders)).string(), local_disk);
    ASSERT_FALSE(plan.has_value()) << folders;
    EXPECT_EQ(outcome_of(plan.error()), TransferOutcome{transfer_outcomes::Canceled{}}) << folders;
  }
}

}  // namespace
}  // namespace vexa::transport
