// dispatch_termcap: XTGETTCAP (DCS + q), the terminfo capabilities a program asks of the
// terminal it runs in. Key capabilities are what the key encoder sends with the keypad in
// transmit mode, as terminfo describes keys, so the answer cannot drift from the encoder.
#include <optional>
#include <string>

#include "vt/detail/dispatch.h"
#include "vt/encode_key.h"

namespace vexa::vt {

namespace {

struct KeyCapability {
  std::string_view name;
  Key key;
  std::uint16_t mods;
};

constexpr KeyCapability key_capabilities[] = {
    {"kcuu1", Key::arrow_up, 0},     {"kcud1", Key::arrow_down, 0},
    {"kcuf1", Key::arrow_right, 0},  {"kcub1", Key::arrow_left, 0},
    {"khome", Key::home, 0},         {"kend", Key::end, 0},
    {"kich1", Key::insert, 0},       {"kdch1", Key::del, 0},
    {"kpp", Key::page_up, 0},        {"knp", Key::page_down, 0},
    {"kbs", Key::backspace, 0},      {"kcbt", Key::tab, key_mods::shift},
    {"kf1", Key::f1, 0},             {"kf2", Key::f2, 0},
    {"kf3", Key::f3, 0},             {"kf4", Key::f4, 0},
    {"kf5", Key::f5, 0},             {"kf6", Key::f6, 0},
    {"kf7", Key::f7, 0},             {"kf8", Key::f8, 0},
    {"kf9", Key::f9, 0},             {"kf10", Key::f10, 0},
    {"kf11", Key::f11, 0},           {"kf12", Key::f12, 0},
    {"kLFT", Key::arrow_left, key_mods::shift},
    {"kRIT", Key::arrow_right, key_mods::shift},
    {"kHOM", Key::home, key_mods::shift},
    {"kEND", Key::end, key_mods::shift},
    {"kDC", Key::del, key_mods::shift},
    {"kIC", Key::insert, key_mods::shift},
};

std::optional<std::string> from_hex(std::string_view hex) {
  if (hex.empty() || hex.size() % 2 != 0) return std::nullopt;
  auto digit = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  std::string out;
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    const int high = digit(hex[i]);
    const int low = digit(hex[i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    out.push_back(static_cast<char>(high << 4 | low));
  }
  return out;
}

std::string to_hex(std::string_view bytes) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string out;
  for (const char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    out.push_back(digits[b >> 4]);
    out.push_back(digits[b & 15]);
  }
  return out;
}

std::optional<std::string> capability(std::string_view name) {
  // The name shells give the programs in a tab; colours are the 256 of the palette, and
  // direct colour takes 8 bits a channel.
  if (name == "TN" || name == "name") return "xterm-256color";
  if (name == "Co" || name == "colors") return "256";
  if (name == "RGB") return "8/8/8";
  for (const KeyCapability& k : key_capabilities) {
    if (k.name == name) {
      KeyEvent event;
      event.key = k.key;
      event.mods = k.mods;
      return encode_key(event, {.cursor_keys_application = true, .keypad_application = true});
    }
  }
  return std::nullopt;
}

}  // namespace

void Dispatch::request_termcap(std::string_view names) {
  while (true) {
    const std::size_t end = names.find(';');
    const std::string_view hex = names.substr(0, end);
    const std::optional<std::string> name = from_hex(hex);
    const std::optional<std::string> value = name ? capability(*name) : std::nullopt;
    if (value) {
      t.reply("\x1bP1+r" + std::string(hex) + "=" + to_hex(*value) + "\x1b\\");
    } else {
      t.reply("\x1bP0+r\x1b\\");
    }
    if (end == std::string_view::npos) return;
    names.remove_prefix(end + 1);
  }
}

}  // namespace vexa::vt
