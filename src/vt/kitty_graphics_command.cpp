// kitty_graphics_command: the control data is "key=value" pairs separated by commas; keys
// a, d, o and t take one character, z, H and V a signed 32-bit number, the rest an unsigned
// one. Unknown keys are skipped so that later additions to the protocol do not break.
#include "vt/detail/kitty_graphics_command.h"

#include <limits>

namespace vexa::vt {

namespace {

bool is_char_key(char k) { return k == 'a' || k == 'd' || k == 'o' || k == 't'; }
bool is_signed_key(char k) { return k == 'z' || k == 'H' || k == 'V'; }

}  // namespace

// Cuts the body at the first semicolon, so the payload may hold any characters, then reads the
// pairs. One malformed pair or a repeated known key rejects the whole command.
std::optional<KittyCommand> KittyCommand::parse(std::string_view body) {
  if (body.empty() || body[0] != 'G') return std::nullopt;
  body.remove_prefix(1);
  KittyCommand cmd;
  std::string_view control = body;
  if (auto semi = body.find(';'); semi != std::string_view::npos) {
    control = body.substr(0, semi);
    cmd.payload_ = body.substr(semi + 1);
  }
  while (!control.empty()) {
    auto comma = control.find(',');
    std::string_view pair = control.substr(0, comma);
    // The last pair has no comma. Without this case npos + 1 would wrap to 0 and the same pair
    // would be read forever.
    control = comma == std::string_view::npos ? std::string_view{} : control.substr(comma + 1);
    if (pair.empty()) continue;
    // At least three characters means the value is not empty, which the value[0] reads below
    // depend on.
    if (pair.size() < 3 || pair[1] != '=') return std::nullopt;
    char key = pair[0];
    std::string_view value = pair.substr(2);
    int s = slot(key);
    // An unknown key must still have the key=value shape, but its value is not looked at and it
    // may be repeated.
    if (s < 0) continue;
    auto i = static_cast<std::size_t>(s);
    if (cmd.present_[i]) return std::nullopt;
    if (is_char_key(key)) {
      if (value.size() != 1) return std::nullopt;
      cmd.values_[i] = static_cast<unsigned char>(value[0]);
    } else {
      bool negative = false;
      if (is_signed_key(key) && value[0] == '-') {
        negative = true;
        value.remove_prefix(1);
      }
      // The value is empty here when it was a lone minus sign. Ten digits are enough for
      // 4294967295 and keep v far from overflowing 64 bits.
      if (value.empty() || value.size() > 10) return std::nullopt;
      std::int64_t v = 0;
      for (char c : value) {
        if (c < '0' || c > '9') return std::nullopt;
        v = v * 10 + (c - '0');
      }
      // Negating before the range check lets -2147483648 through while 2147483648 is refused.
      if (negative) v = -v;
      if (is_signed_key(key)) {
        if (v < std::numeric_limits<std::int32_t>::min() ||
            v > std::numeric_limits<std::int32_t>::max()) {
          return std::nullopt;
        }
      } else if (v > std::numeric_limits<std::uint32_t>::max()) {
        return std::nullopt;
      }
      cmd.values_[i] = v;
    }
    cmd.present_[i] = true;
  }
  return cmd;
}

// A key without a slot reads as 0, so callers that must tell an absent key from a given 0 have to
// ask has().
std::uint32_t KittyCommand::u32(char key) const {
  int s = slot(key);
  if (s < 0) return 0;
  return static_cast<std::uint32_t>(values_[static_cast<std::size_t>(s)]);
}

std::int32_t KittyCommand::i32(char key) const {
  int s = slot(key);
  if (s < 0) return 0;
  return static_cast<std::int32_t>(values_[static_cast<std::size_t>(s)]);
}

char KittyCommand::ch(char key, char fallback) const {
  if (!has(key)) return fallback;
  return static_cast<char>(values_[static_cast<std::size_t>(slot(key))]);
}

}  // namespace vexa::vt
