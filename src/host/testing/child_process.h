// Test helper: runs a program with given arguments and environment and collects its exit
// status and both output streams.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace vexa::host::testing {

struct ChildResult {
  int status = -1;  // exit status, or 128 + signal number
  std::string out;
  std::string err;
};

// env: the whole environment of the child ("NAME=value"). A child still running after the
// timeout is killed and reported with status 128 + SIGKILL.
ChildResult run_child(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                      std::chrono::milliseconds timeout = std::chrono::seconds(20));

// A child that keeps running while the test works: started at once, killed (SIGTERM, then
// SIGKILL) when the object goes unless it ended before. A child stopped so, or by stop(), takes
// what it left in its process group along; one that ended by itself leaves its group alone.
// It stays unreaped until the object goes, so its pid names no other process meanwhile.
class BackgroundChild {
 public:
  BackgroundChild(const std::vector<std::string>& argv, const std::vector<std::string>& env);
  ~BackgroundChild();
  BackgroundChild(const BackgroundChild&) = delete;
  BackgroundChild& operator=(const BackgroundChild&) = delete;

  int pid() const { return pid_; }
  // Waits for the end at most timeout; the exit status as run_child gives it, or none.
  std::optional<int> wait(std::chrono::milliseconds timeout);
  // Sends SIGTERM and waits.
  std::optional<int> stop(std::chrono::milliseconds timeout = std::chrono::seconds(5));
  // Output collected so far from the child's standard error (drained on each call).
  std::string take_err();
  std::string take_out();

 private:
  void drain(bool block);
  int pid_ = -1;
  int out_fd_ = -1;
  int err_fd_ = -1;
  std::string out_;
  std::string err_;
  std::optional<int> status_;
  bool stopped_ = false;  // this object asked it to end
};

// The current process environment with some variables replaced, added ("NAME=value") or
// removed ("NAME").
std::vector<std::string> environment_with(const std::vector<std::string>& changes);

}  // namespace vexa::host::testing
