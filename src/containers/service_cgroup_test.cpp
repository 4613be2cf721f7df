// Where the service's limits go, over cgroup trees written as plain files in a temporary folder.
#include "containers/service_cgroup.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <utility>
#include <vector>

#include "base/testing/temp_dir.h"

namespace vexa::containers {
namespace {

// What a test wrote into the fixture's cgroup files.
std::string file_text(const std::filesystem::path& path) {
  std::ostringstream text;
  // A missing file reads as an empty text, so a comparison with real content also shows that the
  // file was made.
  text << std::ifstream(path).rdbuf();
  return text.str();
}

namespace fs = std::filesystem;
using limit_roads::Folder;
using limit_roads::None;
using limit_roads::Scope;

TEST(ServiceCgroupTest, ReadsTheUnifiedLineAndTheControllers) {
  const std::pair<std::string_view, std::optional<std::string>> paths[] = {
      {"12:memory:/a\n0::/user.slice/run-1.scope\n", "/user.slice/run-1.scope"},
      {"0::/\n", "/"},
      {"4:memory:/process_api/c55\n1:cpu:/\n", std::nullopt},  // cgroup v1 only
      {"0::/../../elsewhere\n", std::nullopt},                  // outside this namespace's root
      {"", std::nullopt},
  };
  // The text is added to a failure, since the loop would not say otherwise which row broke.
  for (const auto& [text, path] : paths) EXPECT_EQ(unified_cgroup_path(text), path) << text;
  EXPECT_TRUE(names_cpu_and_memory("cpuset cpu io memory pids\n"));
  EXPECT_FALSE(names_cpu_and_memory("cpuset io memory"));  // cpuset is not cpu
  EXPECT_FALSE(names_cpu_and_memory(""));
  // 2 processors are a quota of 2 x 100000 in a period of 100000, and 512 MB are 512 x 1048576
  // bytes.
  EXPECT_EQ(cpu_max_text(2), "200000 100000");
  EXPECT_EQ(memory_max_text(512), "536870912");
}

TEST(ServiceCgroupTest, ChoosesScopeThenFolderThenNone) {
  test_support::TempDir dir;
  const fs::path mount = dir.path();
  // The names in files are relative to the mount, while refused is a whole path; left empty it
  // equals no path asked about, so everything is writable.
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> files;
    std::string proc;
    bool user_manager;
    fs::path refused;  // the one path the user may not write
    LimitRoad road;
  };
  // The scope row has no files, which shows that a user manager settles the choice before the tree
  // is read. In the last row subtree_control lacks cpu, so enable turns true and write access to
  // that file counts; in the row before it names both, and cgroup.procs is what stops the road.
  const Case cases[] = {
      {"a user manager runs", {}, "0::/x\n", true, {}, Scope{"/usr/bin/systemd-run"}},
      {"cgroup v1 only", {}, "1:cpu:/\n", false, {}, None{LimitsGap::NoCgroup}},
      {"v2 beside v1, not at the mount", {}, "0::/\n", false, {}, None{LimitsGap::NoCgroup}},
      {"the root may hold processes and give controllers",
       {{"cgroup.controllers", "cpu memory pids"}, {"cgroup.subtree_control", ""}}, "0::/\n", false, {},
       Folder{mount, true}},
      {"beside its own cgroup, controllers already given",
       {{"cgroup.controllers", "cpu memory"}, {"a/cgroup.controllers", "cpuset cpu io memory"},
        {"a/cgroup.subtree_control", "cpu memory"}, {"a/b/cgroup.controllers", "cpu memory"}},
       "0::/a/b\n", false, {}, Folder{mount / "a", false}},
      {"no cpu to give",
       {{"cgroup.controllers", "cpu memory"}, {"a/cgroup.controllers", "memory pids"}}, "0::/a/b\n", false, {},
       None{LimitsGap::NoControllers}},
      {"the parent is not the user's",
       {{"cgroup.controllers", "cpu memory"}, {"a/cgroup.controllers", "cpu memory"},
        {"a/cgroup.subtree_control", "cpu memory"}},
       "0::/a/b\n", false, mount / "a" / "cgroup.procs", None{LimitsGap::NotWritable}},
      {"controllers to switch on where that is not allowed",
       {{"cgroup.controllers", "cpu memory"}, {"a/cgroup.controllers", "cpu memory"},
        {"a/cgroup.subtree_control", "memory"}},
       "0::/a/b\n", false, mount / "a" / "cgroup.subtree_control", None{LimitsGap::NotWritable}},
  };
  for (const Case& c : cases) {
    // The rows share one folder, so the files of the row before must go first, or a leftover
    // subtree_control could decide the next one. These calls accept a path that is not there.
    fs::remove_all(mount / "a");
    fs::remove(mount / "cgroup.controllers");
    fs::remove(mount / "cgroup.subtree_control");
    for (const auto& [name, text] : c.files) dir.write(name, text);
    CgroupView view;
    view.proc_self_cgroup = c.proc;
    view.mount = mount;
    if (c.user_manager) view.systemd_run = "/usr/bin/systemd-run";
    view.writable = [&c](const fs::path& path) { return path != c.refused; };
    EXPECT_EQ(choose_limit_road(view), c.road) << c.what;
  }
}

TEST(ServiceCgroupTest, TheFolderHoldsTheLimitsAndTheServiceGoesBelowIt) {
  test_support::TempDir dir;
  // The parent has to exist already: plan_limits makes T with a plain mkdir, which adds one level.
  dir.write("a/cgroup.subtree_control", "");
  // Plain files keep what was last written, so the texts below are the exact writes; a real cgroup
  // would read them back in its own form.
  const LimitPlan plan = plan_limits(Folder{dir.path() / "a", true}, "vexa-engine-x", {2, 512});
  const fs::path top = dir.path() / "a" / "vexa-engine-x";
  EXPECT_FALSE(plan.gap);
  EXPECT_TRUE(plan.prefix.empty());
  EXPECT_EQ(plan.join, top / "service" / "cgroup.procs");
  EXPECT_EQ(file_text(dir.path() / "a" / "cgroup.subtree_control"), "+cpu +memory");
  EXPECT_EQ(file_text(top / "cpu.max"), "200000 100000");
  EXPECT_EQ(file_text(top / "memory.max"), "536870912");
  EXPECT_EQ(file_text(top / "cgroup.subtree_control"), "+cpu +memory");
  EXPECT_TRUE(fs::is_directory(top / "service"));

  // A parent that is not there (gone since the choice) leaves the service without limits.
  EXPECT_EQ(plan_limits(Folder{dir.path() / "gone", false}, "vexa-engine-x", {2, 512}).gap, LimitsGap::NotMade);
  // A road of None keeps the gap it came with, and nothing is made for it.
  EXPECT_EQ(plan_limits(None{LimitsGap::NoCgroup}, "vexa-engine-x", {2, 512}).gap, LimitsGap::NoCgroup);
}

TEST(ServiceCgroupTest, TheScopeIsAskedOfSystemdRunWithTheLimits) {
  // 3 processors are 300 percent and 1024 MB are 1073741824 bytes. This road touches no file, and
  // join stays empty because systemd-run places the service itself.
  const LimitPlan plan = plan_limits(Scope{"/usr/bin/systemd-run"}, "vexa-engine-x", {3, 1024});
  EXPECT_FALSE(plan.gap);
  EXPECT_TRUE(plan.join.empty());
  const std::vector<std::string> words{"/usr/bin/systemd-run", "--user", "--scope", "--quiet",
                                       "-p", "Delegate=yes", "-p", "CPUQuota=300%",
                                       "-p", "MemoryMax=1073741824", "--"};
  EXPECT_EQ(plan.prefix, words);
}

TEST(ServiceCgroupTest, TheOutcomeIsRecordedForOtherInstances) {
  test_support::TempDir dir;
  EXPECT_FALSE(read_limits_outcome(dir.path()));
  // The space shows that the path is read to the end of the line, not up to the next word.
  write_limits_outcome(dir.path(), LimitsOutcome("/a/vexa engine"));
  EXPECT_EQ(read_limits_outcome(dir.path()), LimitsOutcome("/a/vexa engine"));
  write_limits_outcome(dir.path(), LimitsOutcome(std::unexpect, LimitsGap::NotWritable));
  EXPECT_EQ(read_limits_outcome(dir.path()), LimitsOutcome(std::unexpect, LimitsGap::NotWritable));
  // A number above the last gap, a path without its leading slash, and a line with neither word.
  for (const char* garbage : {"gap 9\n", "enforced relative\n", "\n"}) {
    std::ofstream(dir.path() / "limits") << garbage;
    EXPECT_FALSE(read_limits_outcome(dir.path())) << garbage;
  }
}

}  // namespace
}  // namespace vexa::containers
