// The process listing: stat lines read right, and processes that end during the walk (their
// folder gone, their stat file refusing the read) left out rather than thrown.
#include "base/process_table.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>

#include "base/testing/temp_dir.h"
#include "base/unique_fd.h"

namespace vexa::base {
namespace {

namespace fs = std::filesystem;

std::optional<ProcessRecord> find(const std::vector<ProcessRecord>& table, pid_t pid) {
  const auto at = std::ranges::find(table, pid, &ProcessRecord::pid);
  if (at == table.end()) return std::nullopt;
  return *at;
}

// A child that has ended, waiting to be reaped.
pid_t ended_child() {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  siginfo_t info{};
  ::waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOWAIT);
  return child;
}

TEST(ProcessTableTest, ReadsStatLinesAndLeavesOutWhatEndedDuringTheWalk) {
  test_support::TempDir proc;
  proc.write("120/stat", "120 (sh) S 7 120 120 34816 120 4194304 120 0 0 0\n");
  proc.write("121/stat", "121 (a) b (c) T 120 99 99 0 -1 0\n");  // a name may hold ") " itself
  proc.write("acpi/info", "");                                    // not a process
  fs::create_symlink("120", proc.path() / "self");
  fs::create_directory(proc.path() / "122");  // ended between the listing and the open
  proc.write("123/stat", "");                 // ended while the line was read
  proc.write("124/stat", "124 (cut");
  proc.write("125", "a file, not a folder");
  // A stat file opened while its process lived, read after the process was reaped: what the
  // kernel answers then is ESRCH.
  const pid_t child = ended_child();
  const UniqueFd held(::open(("/proc/" + std::to_string(child) + "/stat").c_str(), O_RDONLY | O_CLOEXEC));
  ASSERT_TRUE(held);
  ASSERT_EQ(::waitpid(child, nullptr, 0), child);
  char byte = 0;
  ASSERT_EQ(::read(held.get(), &byte, 1), -1);
  ASSERT_EQ(errno, ESRCH);
  fs::create_directory(proc.path() / "126");
  fs::create_symlink("/proc/" + std::to_string(::getpid()) + "/fd/" + std::to_string(held.get()),
                     proc.path() / "126/stat");

  const auto table = list_processes(proc.path());
  ASSERT_TRUE(table) << table.error();
  ASSERT_EQ(table->size(), 2u);
  const auto sh = find(*table, 120);
  ASSERT_TRUE(sh);
  EXPECT_EQ(sh->parent, 7);
  EXPECT_EQ(sh->group, 120);
  EXPECT_EQ(sh->state, 'S');
  EXPECT_EQ(sh->name, "sh");
  const auto odd = find(*table, 121);
  ASSERT_TRUE(odd);
  EXPECT_EQ(odd->name, "a) b (c");
  EXPECT_EQ(odd->state, 'T');
  EXPECT_EQ(odd->parent, 120);
  EXPECT_EQ(odd->group, 99);
}

TEST(ProcessTableTest, ListsThisProcessAndAChildUntilItIsReaped) {
  const pid_t child = ended_child();
  const auto before = list_processes();
  ASSERT_TRUE(before) << before.error();
  // Only the child's fields are checked: under an emulator (the cross build's tests) this
  // process's own stat file is the emulator's make-up, with its group left 0.
  EXPECT_TRUE(find(*before, ::getpid()));
  const auto zombie = find(*before, child);
  ASSERT_TRUE(zombie);
  EXPECT_EQ(zombie->state, 'Z');
  EXPECT_EQ(zombie->parent, ::getpid());
  EXPECT_EQ(zombie->group, ::getpgrp());

  ASSERT_EQ(::waitpid(child, nullptr, 0), child);
  const auto after = list_processes();
  ASSERT_TRUE(after) << after.error();
  EXPECT_FALSE(find(*after, child));
}

TEST(ProcessTableTest, AFolderThatCannotBeListedIsAnError) {
  const auto table = list_processes("/nonexistent/proc");
  ASSERT_FALSE(table);
  EXPECT_EQ(table.error(), ENOENT);
}

}  // namespace
}  // namespace vexa::base
