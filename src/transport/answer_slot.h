// AnswerSlot: the slot that carries the user's answer to a name conflict from the transfers page
// to the job's worker, which waits on it.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "ssh_client/cancel_token.h"
#include "transport/conflict_answer.h"

namespace vexa::transport {

// The user's answer to the current question. 255: no answer waiting.
class AnswerSlot {
 public:
  static constexpr std::uint8_t kNone = 255;
  // Stores the answer and wakes every waiter (the page's answer).
  void store(ConflictAnswer answer);
  // Wakes every waiter without an answer (after a cancel of the job's token).
  void wake();
  // Waits for an answer, taking it out; cancel when the token is cancelled, checked first.
  [[nodiscard]] ConflictAnswer take(const ssh_client::CancelToken& cancel);

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::uint8_t answer_ = kNone;
};

}  // namespace vexa::transport
