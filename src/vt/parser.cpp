// parser: the parts of the state machine that need no handler.
#include "vt/detail/parser.h"

namespace vexa::vt {


void Parser::reset() {
  state_ = State::ground;
  string_escape_ = false;
  utf8_need_ = 0;
  utf8_lo_ = 0x80;
  utf8_hi_ = 0xBF;
  release_body();
}

void Parser::enter_string(State s) {
  state_ = s;
  string_escape_ = false;
  body_overflow_ = false;
  body_.clear();
}

void Parser::collect(std::uint8_t b) {
  if (seq_.intermediate != 0) {
    too_many_intermediates_ = true;
    return;
  }
  seq_.intermediate = b;
}

std::size_t Parser::string_cap() const {
  switch (state_) {
    case State::osc_string: return max_osc;
    case State::apc_string: return max_apc;
    default: return max_dcs;
  }
}

void Parser::release_body() {
  body_.clear();
  body_overflow_ = false;
  // Keep a small buffer for the next string; give back what a large one took.
  if (body_.capacity() > 64 * 1024) body_.shrink_to_fit();
}

}  // namespace vexa::vt
