// parser: the byte-level state machine for program output. It decodes UTF-8 (bad sequences
// become U+FFFD), recognises C0 and C1 controls, ESC, CSI, OSC, DCS, APC, SOS and PM, and
// emits events to a handler. It assigns no meaning to anything and knows no screen.
//
// Every string body (OSC, DCS, APC) is bounded: a body that outgrows its cap is dropped
// whole when it ends, never dispatched cut short, because a truncated body (an image, a
// clipboard write) would be acted on as if complete.
#pragma once

#include <algorithm>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "vt/detail/cell_runs.h"
#include "vt/detail/sequence.h"

namespace vexa::vt {

template <class H>
concept ParserHandler = requires(H& h, const Sequence& s, std::string_view body, char32_t cp,
                                 const std::uint8_t* p) {
  { h.print(cp) };                  // one code point of text
  { h.print_ascii(p, p, p) };       // a run of 0x20..0x7E, and how far bytes may be read
  { h.execute(std::uint8_t{}) };    // a C0 or C1 control
  { h.esc_dispatch(s) };
  { h.csi_dispatch(s) };
  { h.osc_dispatch(body, bool{}) };  // the body between OSC and its terminator; true if BEL
  { h.dcs_dispatch(s, body) };      // the parameters and the data string
  { h.apc_dispatch(body) };         // the body between APC and ST
};

class Parser {
 public:
  // Caps on string bodies. OSC 52 carries clipboard text in base64, so its cap is the
  // largest; DCS only carries short requests here (DECRQSS, XTGETTCAP).
  static constexpr std::size_t max_osc = 1 << 20;
  static constexpr std::size_t max_dcs = 1 << 16;
  static constexpr std::size_t max_apc = 8 << 20;

  enum class State : std::uint8_t {
    ground,
    escape,
    escape_intermediate,
    csi_entry,
    csi_param,
    csi_intermediate,
    csi_ignore,
    dcs_entry,
    dcs_param,
    dcs_intermediate,
    dcs_passthrough,
    dcs_ignore,
    osc_string,
    sos_pm_string,
    apc_string,
  };

  State state() const { return state_; }

  template <ParserHandler H>
  void feed(std::span<const std::uint8_t> bytes, H& h);

  void reset();

 private:
  template <ParserHandler H>
  void byte(std::uint8_t b, H& h);
  template <ParserHandler H>
  void utf8_byte(std::uint8_t b, H& h);
  template <ParserHandler H>
  void control(std::uint8_t c, H& h);
  template <ParserHandler H>
  void string_byte(std::uint8_t b, H& h);
  template <ParserHandler H>
  void finish_string(H& h, bool bel = false);
  void enter_escape() {
    enter_escape_header();
    seq_.params.clear();
  }
  // All of enter_escape but the parameters, for a caller that takes them at once.
  void enter_escape_header() {
    state_ = State::escape;
    seq_.prefix = 0;
    seq_.intermediate = 0;
    seq_.final = 0;
    too_many_intermediates_ = false;
    string_escape_ = false;
  }
  void enter_string(State s);
  void collect(std::uint8_t b);
  std::size_t string_cap() const;
  bool in_string() const;
  // Keeps the bytes (all 0x20 or above) of the string being read, up to its cap.
  void string_run(const std::uint8_t* begin, const std::uint8_t* end);
  void release_body();

  State state_ = State::ground;
  // A string state saw ESC and waits for '\' to end the string.
  bool string_escape_ = false;
  bool too_many_intermediates_ = false;
  bool body_overflow_ = false;
  // UTF-8 decoder: the code point so far, the continuation bytes still needed, and the
  // range the next continuation byte must fall in (which rules out overlongs, surrogates
  // and values past U+10FFFF).
  char32_t utf8_cp_ = 0;
  std::uint8_t utf8_need_ = 0;
  std::uint8_t utf8_lo_ = 0x80;
  std::uint8_t utf8_hi_ = 0xBF;
  Sequence seq_;
  std::string body_;
};

// ---- implementation: in the header so that the handler's calls inline into the loop ----

namespace detail {

// The length of the well-formed multi-byte UTF-8 sequence at p (lead byte 0xC2 or above), with
// its code point in cp; 0 when it is ill-formed or not all of it is in the n bytes.
inline std::size_t utf8_sequence(const std::uint8_t* p, std::size_t n, char32_t& cp) {
  auto cont = [](std::uint8_t b) { return (b & 0xC0) == 0x80; };
  std::uint8_t b0 = p[0];
  if (b0 < 0xE0) {
    if (n < 2 || !cont(p[1])) return 0;
    cp = (char32_t{b0} & 0x1F) << 6 | (p[1] & 0x3F);
    return 2;
  }
  if (b0 < 0xF0) {
    if (n < 3 || !cont(p[1]) || !cont(p[2])) return 0;
    cp = (char32_t{b0} & 0x0F) << 12 | (char32_t{p[1]} & 0x3F) << 6 | (p[2] & 0x3F);
    // Overlongs and surrogates.
    return cp >= 0x800 && (cp < 0xD800 || cp > 0xDFFF) ? 3 : 0;
  }
  if (b0 <= 0xF4) {
    if (n < 4 || !cont(p[1]) || !cont(p[2]) || !cont(p[3])) return 0;
    cp = (char32_t{b0} & 0x07) << 18 | (char32_t{p[1]} & 0x3F) << 12 |
         (char32_t{p[2]} & 0x3F) << 6 | (p[3] & 0x3F);
    return cp >= 0x10000 && cp <= 0x10FFFF ? 4 : 0;
  }
  return 0;
}

}  // namespace detail

template <ParserHandler H>
void Parser::feed(std::span<const std::uint8_t> bytes, H& h) {
  const std::uint8_t* p = bytes.data();
  const std::uint8_t* end = p + bytes.size();
  while (p < end) {
    if (state_ == State::ground && utf8_need_ == 0) {
      if (*p >= 0x20 && *p < 0x7F) {
        std::size_t run = detail::printable_ascii_run(p, static_cast<std::size_t>(end - p));
        h.print_ascii(p, p + run, end);
        p += run;
        continue;
      }
      if (*p >= 0xC2) {
        // Whole, valid UTF-8 sequences decode here, a run of them in one loop, and a C1 control
        // below; broken and cut ones go byte by byte.
        const std::uint8_t* start = p;
        char32_t cp;
        std::size_t len;
        while (p < end && *p >= 0xC2 &&
               (len = detail::utf8_sequence(p, static_cast<std::size_t>(end - p), cp)) != 0 &&
               cp > 0x9F) {
          p += len;
          h.print(cp);
        }
        if (p != start) continue;
        if (std::size_t n = detail::utf8_sequence(p, static_cast<std::size_t>(end - p), cp)) {
          p += n;
          if (cp <= 0x9F) {
            control(static_cast<std::uint8_t>(cp), h);
          } else {
            h.print(cp);
          }
          continue;
        }
      }
      if (*p == 0x1B && end - p >= 2 && p[1] == ']') {
        // An OSC whose terminator is in this chunk goes to the handler from the input, with
        // no copy; one with a control byte inside, or cut, takes the byte-wise road.
        const std::uint8_t* body = p + 2;
        const std::uint8_t* q =
            body + detail::string_text_run(body, static_cast<std::size_t>(end - body));
        const bool bel = q < end && *q == 0x07;
        if (static_cast<std::size_t>(q - body) <= max_osc &&
            (bel || (end - q >= 2 && q[0] == 0x1B && q[1] == '\\'))) {
          h.osc_dispatch(std::string_view(reinterpret_cast<const char*>(body),
                                          static_cast<std::size_t>(q - body)),
                         bel);
          p = q + (bel ? 1 : 2);
          continue;
        }
      }
      if (*p == 0x1B && end - p >= 2 && p[1] == '[') {
        // The common CSI, with no private marker or intermediate, in one go.
        enter_escape_header();
        p += 2;
        const std::uint8_t* params = p;
        p = seq_.params.take_first(p, end);
        if (p != end && *p >= 0x40 && *p <= 0x7E) {
          seq_.final = *p++;
          seq_.params.finish();
          state_ = State::ground;
          h.csi_dispatch(seq_);
        } else {
          state_ = p == params ? State::csi_entry : State::csi_param;
        }
        continue;
      }
      if (*p == '\r' || *p == '\n') {
        // The line ends between runs of text: straight to the handler, as control() would.
        h.execute(*p++);
        continue;
      }
    } else if (state_ == State::csi_entry && *p >= '0' && *p <= ';') {
      state_ = State::csi_param;
    } else if (!string_escape_ && in_string() && *p >= 0x20) {
      // A string's text up to its next control byte in one step: every such byte is kept (or,
      // in the strings that are ignored, dropped) alike.
      const std::uint8_t* run_end =
          p + detail::string_text_run(p, static_cast<std::size_t>(end - p));
      string_run(p, run_end);
      p = run_end;
      continue;
    }
    if (state_ == State::csi_param) {
      // Parameters and the final byte of the common CSI, without the general state switch.
      p = seq_.params.take(p, end);
      if (p == end) return;
      if (*p >= 0x40 && *p <= 0x7E) {
        seq_.final = *p++;
        seq_.params.finish();
        state_ = State::ground;
        h.csi_dispatch(seq_);
        continue;
      }
    }
    byte(*p++, h);
  }
}

template <ParserHandler H>
void Parser::byte(std::uint8_t b, H& h) {
  if (state_ == State::ground) {
    if (utf8_need_ != 0 || b >= 0x80) {
      utf8_byte(b, h);
    } else if (b < 0x20 || b == 0x7F) {
      control(b, h);
    } else {
      h.print(static_cast<char32_t>(b));
    }
    return;
  }
  if (in_string()) {
    string_byte(b, h);
    return;
  }
  // Inside ESC, CSI and DCS headers UTF-8 has no place; high bytes are ignored.
  if (b >= 0x80) return;
  if (b < 0x20 || b == 0x7F) {
    control(b, h);
    return;
  }
  switch (state_) {
    case State::escape:
      if (b <= 0x2F) {
        collect(b);
        state_ = State::escape_intermediate;
      } else if (b == '[') {
        state_ = State::csi_entry;
      } else if (b == ']') {
        enter_string(State::osc_string);
      } else if (b == 'P') {
        state_ = State::dcs_entry;
      } else if (b == '_') {
        enter_string(State::apc_string);
      } else if (b == 'X' || b == '^') {
        enter_string(State::sos_pm_string);
      } else {
        seq_.final = b;
        state_ = State::ground;
        h.esc_dispatch(seq_);
      }
      return;
    case State::escape_intermediate:
      if (b <= 0x2F) {
        collect(b);
      } else {
        seq_.final = b;
        state_ = State::ground;
        if (!too_many_intermediates_) h.esc_dispatch(seq_);
      }
      return;
    case State::csi_entry:
    case State::csi_param:
    case State::dcs_entry:
    case State::dcs_param: {
      bool dcs = state_ == State::dcs_entry || state_ == State::dcs_param;
      bool entry = state_ == State::csi_entry || state_ == State::dcs_entry;
      if (b >= '0' && b <= '9') {
        seq_.params.push_digit(static_cast<std::uint8_t>(b - '0'));
        state_ = dcs ? State::dcs_param : State::csi_param;
      } else if (b == ';' || b == ':') {
        seq_.params.push_separator(b == ':');
        state_ = dcs ? State::dcs_param : State::csi_param;
      } else if (b >= 0x3C && b <= 0x3F) {
        // A private marker counts only as the first byte.
        if (entry) {
          seq_.prefix = b;
          state_ = dcs ? State::dcs_param : State::csi_param;
        } else {
          state_ = dcs ? State::dcs_ignore : State::csi_ignore;
        }
      } else if (b <= 0x2F) {
        collect(b);
        state_ = dcs ? State::dcs_intermediate : State::csi_intermediate;
      } else {
        seq_.final = b;
        seq_.params.finish();
        if (dcs) {
          enter_string(State::dcs_passthrough);
        } else {
          state_ = State::ground;
          h.csi_dispatch(seq_);
        }
      }
      return;
    }
    case State::csi_intermediate:
    case State::dcs_intermediate: {
      bool dcs = state_ == State::dcs_intermediate;
      if (b <= 0x2F) {
        collect(b);
      } else if (b <= 0x3F) {
        state_ = dcs ? State::dcs_ignore : State::csi_ignore;
      } else {
        seq_.final = b;
        seq_.params.finish();
        if (dcs) {
          if (too_many_intermediates_) {
            state_ = State::dcs_ignore;
          } else {
            enter_string(State::dcs_passthrough);
          }
        } else {
          state_ = State::ground;
          if (!too_many_intermediates_) h.csi_dispatch(seq_);
        }
      }
      return;
    }
    case State::csi_ignore:
      if (b >= 0x40) state_ = State::ground;
      return;
    default:
      return;
  }
}

template <ParserHandler H>
void Parser::utf8_byte(std::uint8_t b, H& h) {
  if (utf8_need_ != 0) {
    if (b >= utf8_lo_ && b <= utf8_hi_) {
      utf8_cp_ = (utf8_cp_ << 6) | (b & 0x3F);
      utf8_lo_ = 0x80;
      utf8_hi_ = 0xBF;
      if (--utf8_need_ == 0) {
        char32_t cp = utf8_cp_;
        if (cp >= 0x80 && cp <= 0x9F) {
          control(static_cast<std::uint8_t>(cp), h);
        } else {
          h.print(cp);
        }
      }
      return;
    }
    // The sequence broke off: one replacement for what came so far, then the byte anew.
    utf8_need_ = 0;
    utf8_lo_ = 0x80;
    utf8_hi_ = 0xBF;
    h.print(U'\uFFFD');
    byte(b, h);
    return;
  }
  if (b >= 0xC2 && b <= 0xDF) {
    utf8_cp_ = b & 0x1F;
    utf8_need_ = 1;
  } else if (b >= 0xE0 && b <= 0xEF) {
    utf8_cp_ = b & 0x0F;
    utf8_need_ = 2;
    if (b == 0xE0) utf8_lo_ = 0xA0;
    if (b == 0xED) utf8_hi_ = 0x9F;
  } else if (b >= 0xF0 && b <= 0xF4) {
    utf8_cp_ = b & 0x07;
    utf8_need_ = 3;
    if (b == 0xF0) utf8_lo_ = 0x90;
    if (b == 0xF4) utf8_hi_ = 0x8F;
  } else {
    h.print(U'\uFFFD');
  }
}

// C0 and C1 controls, which act in every state but the string ones.
template <ParserHandler H>
void Parser::control(std::uint8_t c, H& h) {
  switch (c) {
    case 0x1B:
      enter_escape();
      return;
    case 0x18:  // CAN
    case 0x1A:  // SUB
      state_ = State::ground;
      return;
    case 0x7F:  // DEL is ignored everywhere
      return;
    case 0x90:  // DCS
      enter_escape();
      state_ = State::dcs_entry;
      return;
    case 0x9B:  // CSI
      enter_escape();
      state_ = State::csi_entry;
      return;
    case 0x9D:  // OSC
      enter_escape();
      enter_string(State::osc_string);
      return;
    case 0x9F:  // APC
      enter_escape();
      enter_string(State::apc_string);
      return;
    case 0x98:  // SOS
    case 0x9E:  // PM
      enter_escape();
      enter_string(State::sos_pm_string);
      return;
    case 0x9C:  // ST alone does nothing
      state_ = State::ground;
      return;
    default:
      break;
  }
  if (c >= 0x80) {
    // IND, NEL, HTS, RI and the rest act like their ESC forms.
    enter_escape();
    seq_.final = static_cast<std::uint8_t>(c - 0x40);
    state_ = State::ground;
    h.esc_dispatch(seq_);
    return;
  }
  h.execute(c);
}

inline bool Parser::in_string() const {
  return state_ == State::osc_string || state_ == State::dcs_passthrough ||
         state_ == State::dcs_ignore || state_ == State::sos_pm_string ||
         state_ == State::apc_string;
}

inline void Parser::string_run(const std::uint8_t* begin, const std::uint8_t* end) {
  if (state_ == State::sos_pm_string || state_ == State::dcs_ignore) return;
  const std::size_t cap = string_cap();
  const std::size_t room = cap > body_.size() ? cap - body_.size() : 0;
  const auto length = static_cast<std::size_t>(end - begin);
  if (length > room) body_overflow_ = true;
  body_.append(reinterpret_cast<const char*>(begin), std::min(length, room));
}

template <ParserHandler H>
void Parser::string_byte(std::uint8_t b, H& h) {
  if (string_escape_) {
    string_escape_ = false;
    if (b == '\\') {
      finish_string(h);
      return;
    }
    // ESC followed by anything else cancels the string and starts a new sequence.
    release_body();
    enter_escape();
    byte(b, h);
    return;
  }
  if (b == 0x1B) {
    string_escape_ = true;
    return;
  }
  if (b == 0x07 && state_ == State::osc_string) {
    finish_string(h, true);
    return;
  }
  if (b == 0x18 || b == 0x1A) {
    release_body();
    state_ = State::ground;
    return;
  }
  if (state_ == State::sos_pm_string || state_ == State::dcs_ignore) return;
  // Other C0 controls inside a string are dropped, as xterm does.
  if (b < 0x20 && state_ != State::apc_string && state_ != State::dcs_passthrough) return;
  if (body_.size() >= string_cap()) {
    body_overflow_ = true;
    return;
  }
  body_.push_back(static_cast<char>(b));
}

template <ParserHandler H>
void Parser::finish_string(H& h, bool bel) {
  State s = state_;
  state_ = State::ground;
  if (!body_overflow_) {
    std::string_view body(body_);
    if (s == State::osc_string) {
      h.osc_dispatch(body, bel);
    } else if (s == State::apc_string) {
      h.apc_dispatch(body);
    } else if (s == State::dcs_passthrough) {
      h.dcs_dispatch(seq_, body);
    }
  }
  release_body();
}

}  // namespace vexa::vt
