// kitty_graphics_command: one kitty graphics command (the APC body "G<keys>;<payload>")
// parsed into its keys and its still base64-encoded payload.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace vexa::vt {

class KittyCommand {
 public:
  // The keys the protocol defines. A key may mean different things per action (c is a
  // column count when placing and a frame number when animating), so values are kept raw.
  static constexpr std::string_view known_keys = "acdfhimopqrstvwxyzCHIOPQSUVXYZ";

  // Parses a body that starts with 'G'. None when it is not a graphics command or its
  // control data is malformed (unknown key, a number out of range, a key given twice).
  static std::optional<KittyCommand> parse(std::string_view apc_body);

  bool has(char key) const { return slot(key) >= 0 && present_[static_cast<std::size_t>(slot(key))]; }
  // A key's value as an unsigned or signed 32-bit number; 0 when absent. Character keys
  // (a, d, o, t) give their character code.
  std::uint32_t u32(char key) const;
  std::int32_t i32(char key) const;
  // A character key's value, or the default when absent.
  char ch(char key, char fallback) const;

  std::string_view payload() const { return payload_; }

  char action() const { return ch('a', 't'); }
  std::uint8_t quiet() const { return static_cast<std::uint8_t>(u32('q')); }
  bool more() const { return u32('m') != 0; }

 private:
  static int slot(char key) {
    auto p = known_keys.find(key);
    return p == std::string_view::npos ? -1 : static_cast<int>(p);
  }

  std::array<std::int64_t, known_keys.size()> values_{};
  std::array<bool, known_keys.size()> present_{};
  std::string_view payload_;
};

}  // namespace vexa::vt
