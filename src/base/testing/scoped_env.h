// An environment variable set (or cleared) for a test's scope and put back as it was at the end,
// so that a test running after it in the same process sees the environment it started with.
#pragma once

#include <stdlib.h>

#include <optional>
#include <string>
#include <utility>

namespace vexa::test_support {

class ScopedEnv {
 public:
  // A null value clears the variable.
  ScopedEnv(std::string name, const char* value) : name_(std::move(name)) {
    if (const char* old = std::getenv(name_.c_str())) old_ = old;
    set(value);
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;
  ~ScopedEnv() { set(old_ ? old_->c_str() : nullptr); }

  void set(const char* value) const {
    if (value) {
      ::setenv(name_.c_str(), value, 1);
    } else {
      ::unsetenv(name_.c_str());
    }
  }

 private:
  std::string name_;
  std::optional<std::string> old_;
};

}  // namespace vexa::test_support
