// Threads their starters never join (SSH sessions, forward workers), counted while they run so the
// process can let them end before it exits: one still inside libssh or OpenSSL while the process
// tears those libraries and its statics down can crash, and loses its OpenSSL thread state.
#pragma once

#include <chrono>
#include <expected>
#include <functional>
#include <string_view>

#include "base/io_error.h"

namespace vexa::base {

// Starts a thread with a 2 MiB stack named "vexa-" + name (shortened to the system's
// limit). It counts as running until the body and everything it holds are gone and `at_end`
// (when given: where an SSH thread frees its OpenSSL state) has run. The system's error when it
// refused.
[[nodiscard]] std::expected<void, IoError> start_runtime_thread(std::string_view name,
                                                                std::function<void()> body,
                                                                void (*at_end)());

// How a caller starts a runtime thread with no end hook; passed in where a test makes the start
// fail.
using ThreadStart =
    std::function<std::expected<void, IoError>(std::string_view name, std::function<void()> body)>;

// The ThreadStart everything uses outside tests: start_runtime_thread without `at_end`.
[[nodiscard]] std::expected<void, IoError> start_plain_runtime_thread(std::string_view name,
                                                                      std::function<void()> body);

// Starts a thread as start_plain_runtime_thread does that the wait below does not count: one
// whose call may never return (a keyring that does not answer), which must not keep the program
// from ending. It holds nothing the program tears down; the exit joins it only once it has ended.
[[nodiscard]] std::expected<void, IoError> start_unwaited_thread(std::string_view name,
                                                                 std::function<void()> body);

// Waits until no runtime thread is running or the limit has passed, then joins those that ended;
// whether none is running. Starting a thread joins the ended ones too, and so does the exit.
[[nodiscard]] bool wait_for_runtime_threads(std::chrono::steady_clock::duration limit);

}  // namespace vexa::base
