// A secret service whose user dismisses its prompt: it owns org.freedesktop.secrets on a bus,
// opens plain sessions, names one unlocked collection as the default, and answers each item made
// in it with a prompt that, once shown, completes dismissed, with an empty result as the API
// gives one (or, as some services do, the root object path). It runs on a thread of its own
// inside the test's process; a program under test reaches it over the bus.
#pragma once

#include <atomic>
#include <future>
#include <string>
#include <thread>

typedef struct _GDBusConnection GDBusConnection;
typedef struct _GMainContext GMainContext;

namespace vexa::host::testing {

class DismissingSecretService {
 public:
  explicit DismissingSecretService(std::string bus_address);
  ~DismissingSecretService();
  DismissingSecretService(const DismissingSecretService&) = delete;
  DismissingSecretService& operator=(const DismissingSecretService&) = delete;

  // Whether it took the name; the error of the bus or of the request, if not.
  [[nodiscard]] bool owns_name() const { return owns_name_; }
  [[nodiscard]] const std::string& failure() const { return failure_; }
  // How many prompts were shown, each dismissed.
  [[nodiscard]] int prompts_dismissed() const { return counts_.dismissed.load(); }
  // Whether a dismissed prompt's result is the root object path rather than an empty string.
  void set_dismissed_result_path(bool path) { counts_.result_path = path; }

  // What the service's objects share with the test.
  struct Counts {
    std::atomic<int> dismissed{0};
    std::atomic<bool> result_path{false};
  };

 private:
  // The thread's own: connects, registers the objects, takes the name, then serves until quit.
  void serve(const std::string& bus_address, std::promise<void>& ready);

  GMainContext* context_ = nullptr;
  GDBusConnection* connection_ = nullptr;
  bool owns_name_ = false;
  std::string failure_;
  Counts counts_;
  std::atomic<bool> quit_{false};
  std::thread thread_;
};

}  // namespace vexa::host::testing
