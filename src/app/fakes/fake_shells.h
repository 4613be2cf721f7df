// FakeShells: the far ends of the channels of every shell a FakePlatformServices starts, so a
// test can write a shell's output and read what the App typed into it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "session/channel.h"
#include "session/output_notifier.h"
#include "session/session_notice.h"
#include "session/session_terminal.h"
#include "session/terminal_size.h"

namespace vexa::app {

class FakePlatformServices;

struct FakeShell {
  session::QueueSender<session::OutputChunk> output;
  session::QueueReceiver<session::Bytes> input;
  session::WatchReceiver<session::TerminalSize> resize;
  session::OneshotSender<session::SessionExit> exit;
  session::OutputNotifier notifier;
  session::QueueSender<session::SessionNotice> notices;

  void write(std::string_view text, std::size_t times = 1);
  void notify(session::SessionNotice notice);
  // Everything typed since the last call.
  std::string typed();
};

// Every shell `platform` starts from now on gets a local-shell transport whose far end is
// appended to `shells` (which must outlive the platform's use).
void serve_fake_shells(FakePlatformServices& platform, std::vector<FakeShell>& shells);

}  // namespace vexa::app
