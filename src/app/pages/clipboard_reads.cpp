/*
 * Tracks for each session whether a question is open, a clipboard read is under way or an
 * allowance is remembered. add queues reads and tells the caller the next step; after Ask comes
 * answer, and after Read or a true answer comes take_answered, which hands the queue back.
 */
#include "app/pages/clipboard_reads.h"

#include <utility>

namespace vexa::app {

ClipboardReadGate::Step ClipboardReadGate::add(render::SessionId session, std::vector<vt::ClipboardRead> reads) {
  Entry& entry = entries_[session];
  for (vt::ClipboardRead& read : reads) {
    if (entry.reads.size() < kMaxWaiting) entry.reads.push_back(std::move(read));
  }
  // The new reads are already queued, so the pending answer covers them too.
  if (entry.asking || entry.reading) return Step::Wait;
  if (entry.allowed) {
    entry.reading = true;
    return Step::Read;
  }
  entry.asking = true;
  return Step::Ask;
}

bool ClipboardReadGate::answer(render::SessionId session, bool allow, bool remember) {
  const auto found = entries_.find(session);
  if (found == entries_.end() || !found->second.asking) return false;
  if (!allow) {
    entries_.erase(found);
    return false;
  }
  found->second.asking = false;
  found->second.reading = true;
  found->second.allowed = remember;
  return true;
}

std::vector<vt::ClipboardRead> ClipboardReadGate::take_answered(render::SessionId session) {
  const auto found = entries_.find(session);
  if (found == entries_.end() || !found->second.reading) return {};
  std::vector<vt::ClipboardRead> reads = std::exchange(found->second.reads, {});
  found->second.reading = false;
  // Without a remembered allowance the entry goes, and the next read asks again.
  if (!found->second.allowed) entries_.erase(found);
  return reads;
}

}  // namespace vexa::app
