// A terminal for tests of programs that ask for the cursor position and never read the answers:
// it answers every ESC [ 6 n it is fed, as the engine does, and keeps the rest of the output.
#pragma once

#include <algorithm>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "session/session_terminal.h"

namespace vexa::session::testing {

inline constexpr std::string_view kCursorQuery = "\x1b[6n";
inline constexpr std::string_view kCursorReport = "\x1b[24;80R";

class CursorReportTerminal : public SessionTerminal {
 public:
  void feed(std::span<const std::uint8_t> bytes) override {
    for (const std::uint8_t byte : bytes) {
      const char c = static_cast<char>(byte);
      if (c == kCursorQuery[matched_]) {
        if (++matched_ < kCursorQuery.size()) continue;
        matched_ = 0;
        ++queries;
        if (writer_) writer_(Bytes(kCursorReport.begin(), kCursorReport.end()));
        continue;
      }
      text.append(kCursorQuery.substr(0, matched_));
      matched_ = c == kCursorQuery[0] ? 1 : 0;
      if (matched_ == 0) text.push_back(c);
    }
  }
  void set_pty_writer(std::function<void(Bytes)> writer) override { writer_ = std::move(writer); }
  void clear_pty_writer() override { writer_ = nullptr; }
  void scan_win32_input_mode(std::span<const std::uint8_t>) override {}
  Win32InputModeChange take_win32_input_mode() override { return Win32InputModeChange::None; }
  [[nodiscard]] bool kitty_keyboard_active() const override { return false; }

  std::string text;  // the output without the queries
  std::size_t queries = 0;

 private:
  std::function<void(Bytes)> writer_;
  std::size_t matched_ = 0;
};

// The text with every cursor report taken out.
inline std::string without_cursor_reports(std::string_view text) {
  std::string rest;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t found = std::min(text.find(kCursorReport, at), text.size());
    rest.append(text.substr(at, found - at));
    at = found + kCursorReport.size();
  }
  return rest;
}

// A shell command that asks for the cursor position `count` times with its terminal raw and
// its input unread, says "flooded" (which its echoed command line does not) and waits for a
// line on the FIFO `go`; then it copies its input into `file`.
inline std::string cursor_query_flood(std::size_t count, const std::string& go,
                                      const std::string& file) {
  return "stty raw -echo; yes \"$(printf '\\033[6n')\" | head -n " + std::to_string(count) +
         " | tr -d '\\n'; echo f''looded; read x < '" + go + "'; exec cat > '" + file + "'";
}

}  // namespace vexa::session::testing
