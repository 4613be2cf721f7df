// Both ends of bulk transfers through a forward: a loopback source that streams a repeating
// random pattern, as much as each client asks for, and a client that asks, reads and checks
// it. For loads far larger than a file on disk should hold, with either side closing midway.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <thread>
#include <vector>

namespace vexa::test_support {

// The bytes every transfer carries: offset i holds block[i % block.size()], the block's length
// a prime so that no chunk size lines up with it.
class Pattern {
 public:
  Pattern();
  // The pattern's bytes from `offset` on, at most `most` of them (fewer at the block's end).
  [[nodiscard]] std::span<const std::uint8_t> at(std::size_t offset, std::size_t most) const;
  [[nodiscard]] bool matches(std::size_t offset, std::span<const std::uint8_t> bytes) const;

 private:
  std::vector<std::uint8_t> block_;
};

// Accepts connections on a free loopback port; each reads the 8-byte length its client asks
// for (little-endian), sends that much of the pattern, shuts its sending side and waits for the
// client to close. A peer that goes away ends its connection early.
class PatternSource {
 public:
  PatternSource();
  PatternSource(const PatternSource&) = delete;
  PatternSource& operator=(const PatternSource&) = delete;
  ~PatternSource();
  [[nodiscard]] std::uint16_t port() const { return port_; }

 private:
  void serve(int fd);

  Pattern pattern_;
  int listener_ = -1;
  std::uint16_t port_ = 0;
  std::vector<int> connections_;  // shut at the end, so that no sender is left waiting
  std::vector<std::thread> threads_;
  std::thread acceptor_;
};

struct PatternRead {
  // Asked of the source.
  std::size_t length = 0;
  // The client closes once it has read this much (none: it reads to the end of the stream).
  std::optional<std::size_t> stop_after;
  // Connect through a SOCKS5 proxy at the port to the source at this port.
  std::optional<std::uint16_t> socks_to;
};

struct PatternOutcome {
  bool connected = false;
  std::size_t received = 0;
  bool intact = true;  // every byte was the pattern's
  bool ended = false;  // the stream ended (not the client's stop, nor a failure)
};

// One client of a PatternSource through `port`; gives up on a stream silent for 60 s.
PatternOutcome read_pattern(std::uint16_t port, const PatternRead& read);

}  // namespace vexa::test_support
