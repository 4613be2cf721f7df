// ClipboardReadGate: programs' clipboard reads (OSC 52 "?") waiting on the user. A session has
// at most one question open; reads that come while it is open, or while an allowed read waits
// for the clipboard, share that answer. An allowance outlives its question only when the user
// asked to remember it, and then only for the session. Refused reads are dropped unanswered.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "render/session_id.h"
#include "vt/clipboard_read.h"

namespace vexa::app {

class ClipboardReadGate {
 public:
  // Reads of one session wait no deeper than this; later ones are dropped.
  static constexpr std::size_t kMaxWaiting = 16;

  enum class Step : std::uint8_t {
    Ask,   // open the question now
    Read,  // read the clipboard now: the session's reads are allowed
    Wait,  // a question or a clipboard read is under way and answers these too
  };
  Step add(render::SessionId session, std::vector<vt::ClipboardRead> reads);
  // The user's answer to the session's question; true when the clipboard is to be read now.
  bool answer(render::SessionId session, bool allow, bool remember);
  // The clipboard's text came: the reads it answers.
  std::vector<vt::ClipboardRead> take_answered(render::SessionId session);
  // Drops the session's reads and allowance; true when it had any.
  bool forget(render::SessionId session) { return entries_.erase(session) != 0; }

 private:
  struct Entry {
    std::vector<vt::ClipboardRead> reads;
    bool asking = false;
    bool reading = false;
    bool allowed = false;  // remembered for the session
  };
  std::map<render::SessionId, Entry> entries_;
};

}  // namespace vexa::app
