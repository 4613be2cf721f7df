// sequence: the parsed form of an escape, control or device-control sequence: its private
// marker, intermediates, final byte and parameters (with colon sub-parameters). Knows no
// screen; dispatch gives it meaning.
#pragma once

#include <array>
#include <cstdint>

namespace vexa::vt {

class Params {
 public:
  // xterm keeps 30 parameters; SGR with several colours in colon form needs a few more.
  static constexpr std::size_t max_count = 32;
  // Parameter digits saturate here, the largest value any control function uses.
  static constexpr std::uint32_t max_value = 65535;

  std::size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }

  // The raw value; omitted and out-of-range parameters read 0.
  std::uint32_t at(std::size_t i) const { return i < count_ ? values_[i] : 0; }
  // A count: omitted or 0 means 1.
  std::uint32_t count_at(std::size_t i) const {
    std::uint32_t v = at(i);
    return v == 0 ? 1 : v;
  }
  // A selector or value with its own default when omitted or 0.
  std::uint32_t at_or(std::size_t i, std::uint32_t fallback) const {
    std::uint32_t v = at(i);
    return v == 0 ? fallback : v;
  }
  // Whether parameter i was joined to the one before it by a colon.
  bool is_sub(std::size_t i) const { return i < count_ && ((sub_mask_ >> i) & 1u) != 0; }
  // The number of parameters from i on that belong to parameter i's colon group.
  std::size_t group_size(std::size_t i) const {
    std::size_t n = 1;
    while (i + n < count_ && is_sub(i + n)) ++n;
    return n;
  }

  void clear() {
    count_ = 0;
    sub_mask_ = 0;
    values_[0] = 0;
    started_ = false;
  }
  // Parser side: a digit of the current parameter.
  void push_digit(std::uint8_t digit) {
    if (!started_) start();
    if (count_ > max_count) return;
    std::uint32_t& v = values_[count_ - 1];
    v = v * 10 + digit;
    if (v > max_value) v = max_value;
  }
  // Parser side: ';' or ':' ends the current parameter and opens the next.
  void push_separator(bool colon) {
    if (!started_) start();
    if (count_ > max_count) return;
    ++count_;
    if (count_ > max_count) return;  // extra parameters are dropped
    values_[count_ - 1] = 0;
    if (colon) sub_mask_ |= 1u << (count_ - 1);
  }
  // Parser side: takes digits and separators from [p, end) as push_digit and push_separator
  // would, and returns where it stopped. The state lives in registers meanwhile; stores
  // through the members would alias the input bytes and be reloaded at every byte.
  const std::uint8_t* take(const std::uint8_t* p, const std::uint8_t* end) {
    if (p == end || !param_byte(*p)) return p;
    if (!started_) start();
    return take_run(p, end, count_, sub_mask_, count_ <= max_count ? values_[count_ - 1] : 0);
  }
  // clear, then take: for a sequence's first bytes, with nothing stored twice.
  const std::uint8_t* take_first(const std::uint8_t* p, const std::uint8_t* end) {
    if (p == end || !param_byte(*p)) {
      clear();
      return p;
    }
    started_ = true;
    return take_run(p, end, 1, 0, 0);
  }
  void finish() {
    if (count_ > max_count) count_ = max_count;
  }

 private:
  static bool param_byte(std::uint8_t b) { return (b >= '0' && b <= '9') || b == ';' || b == ':'; }
  [[gnu::always_inline]] const std::uint8_t* take_run(const std::uint8_t* p,
                                                      const std::uint8_t* end, std::size_t count,
                                                      std::uint32_t sub, std::uint32_t v) {
    for (; p != end; ++p) {
      std::uint8_t b = *p;
      if (b >= '0' && b <= '9') {
        v = v * 10 + (b - '0');
        if (v > max_value) v = max_value;
      } else if (b == ';' || b == ':') {
        if (count <= max_count) values_[count - 1] = v;
        v = 0;
        if (count <= max_count) {
          ++count;
          if (b == ':' && count <= max_count) sub |= 1u << (count - 1);
        }
      } else {
        break;
      }
    }
    if (count <= max_count) values_[count - 1] = v;
    count_ = count;
    sub_mask_ = sub;
    return p;
  }
  void start() {
    started_ = true;
    count_ = 1;
    values_[0] = 0;
  }

  std::array<std::uint32_t, max_count> values_{};
  std::size_t count_ = 0;
  std::uint32_t sub_mask_ = 0;
  bool started_ = false;
};

// Packs a sequence's private marker, intermediates and final byte into one switch key.
constexpr std::uint32_t sequence_id(char final, char prefix = 0, char intermediate = 0) {
  return (static_cast<std::uint32_t>(static_cast<std::uint8_t>(prefix)) << 16) |
         (static_cast<std::uint32_t>(static_cast<std::uint8_t>(intermediate)) << 8) |
         static_cast<std::uint8_t>(final);
}

struct Sequence {
  std::uint8_t prefix = 0;        // private marker '<', '=', '>' or '?', else 0
  std::uint8_t intermediate = 0;  // one intermediate byte 0x20..0x2F, else 0
  std::uint8_t final = 0;
  Params params;

  std::uint32_t id() const {
    return sequence_id(static_cast<char>(final), static_cast<char>(prefix),
                       static_cast<char>(intermediate));
  }
};

}  // namespace vexa::vt
