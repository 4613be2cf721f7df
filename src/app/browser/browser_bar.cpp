/*
 * Turns typed text into an address and applies navigation reports, text resets and Tab moves to
 * one bar's state. The functions work only on the state they are given and request no redraw,
 * which is left to the caller. Buttons are indexes 0 to 2 into the array from enabled(), which
 * both the focus repair and the Tab moves search with the same two helpers. A report stores its
 * flags before it checks the focus, so the check sees the new ones.
 */
#include "app/browser/browser_bar.h"

#include "unicode/white_space.h"

namespace vexa::app {

namespace {

bool scheme_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' ||
         c == '-' || c == '.';
}

// The first enabled button after `from` (none: -1 means from the start), else none.
std::optional<std::uint8_t> next_enabled(const std::array<bool, 3>& enabled, int from) {
  for (int b = from + 1; b < 3; ++b) {
    if (enabled[static_cast<std::size_t>(b)]) return static_cast<std::uint8_t>(b);
  }
  return std::nullopt;
}

std::optional<std::uint8_t> last_enabled_before(const std::array<bool, 3>& enabled, int before) {
  for (int b = before - 1; b >= 0; --b) {
    if (enabled[static_cast<std::size_t>(b)]) return static_cast<std::uint8_t>(b);
  }
  return std::nullopt;
}

void show_text(base::TextField& field, const std::string& text) {
  // The same address reported again leaves the field untouched.
  if (base::text_field_text(field) != text) base::text_field_set_text(field, text);
}

bool host_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '.';
}

// "host:port", then nothing or a path, query or fragment: the host a name, an IPv4 address or
// a bracketed IPv6 one, the port 1 to 65535.
bool is_host_and_port(std::string_view text) {
  std::size_t at = 0;
  if (text.starts_with('[')) {
    at = text.find(']');
    // `at == 1` is "[]", which has no host in it.
    if (at == std::string_view::npos || at == 1) return false;
    for (const char c : text.substr(1, at - 1)) {
      if (!(host_char(c) || c == ':')) return false;
    }
    ++at;
  } else {
    while (at < text.size() && host_char(text[at])) ++at;
    if (at == 0) return false;
  }
  // For "localhost:8080/x" `at` is now 9, the colon; for "[::1]:8080" it is 5, just past the
  // bracket.
  if (at >= text.size() || text[at] != ':') return false;
  const std::string_view rest = text.substr(at + 1);
  const std::string_view port = rest.substr(0, rest.find_first_of("/?#"));
  // Five digits reach 99999 at most, so the sum below cannot overflow.
  if (port.empty() || port.size() > 5) return false;
  unsigned value = 0;
  for (const char c : port) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<unsigned>(c - '0');
  }
  return value >= 1 && value <= 65535;
}

}  // namespace

std::optional<std::string> normalize_address_text(std::string_view text) {
  const std::string_view trimmed = unicode::trim_white_space(text);
  if (trimmed.empty()) return std::nullopt;
  // Before the scheme rule, which would read the host as a scheme.
  if (is_host_and_port(trimmed)) return "http://" + std::string(trimmed);
  const std::size_t colon = trimmed.find(':');
  if (colon != std::string_view::npos && colon > 0) {
    bool scheme = true;
    for (const char c : trimmed.substr(0, colon)) scheme = scheme && scheme_char(c);
    if (scheme) return std::string(trimmed);
  }
  std::string address = "https://";
  address.append(trimmed);
  return address;
}

void browser_bar_set_navigation(BrowserBarState& bar, const std::optional<std::string>& url,
                                bool can_go_back, bool can_go_forward, bool loading) {
  bar.can_go_back = can_go_back;
  bar.can_go_forward = can_go_forward;
  bar.loading = loading;
  if (url) {
    // Stored even while the user is editing, so a later browser_bar_reset_text puts back the
    // newest address.
    bar.url = *url;
    if (!bar.editing) show_text(bar.field, *url);
  }
  if (bar.focus.part != BarFocusPart::Button) return;
  const std::array<bool, 3> enabled = bar.enabled();
  const int at = bar.focus.button;
  if (enabled[bar.focus.button]) return;
  // Looks right first: when forward turns off under the focus at 1, the focus goes to 2, not back
  // to 0.
  if (const auto after = next_enabled(enabled, at)) {
    bar.focus.button = *after;
  } else if (const auto before = last_enabled_before(enabled, at)) {
    bar.focus.button = *before;
  } else {
    bar.focus = {BarFocusPart::Address, 0};
  }
}

void browser_bar_reset_text(BrowserBarState& bar) {
  bar.focus = {};
  bar.editing = false;
  if (bar.url) show_text(bar.field, *bar.url);
}

// Computes the move without applying it. An empty left_backward means the focus is still in the
// bar, while false means it left forward.
BarFocusMove browser_bar_move_focus(const BrowserBarState& bar, bool backward) {
  const std::array<bool, 3> enabled = bar.enabled();
  switch (bar.focus.part) {
    case BarFocusPart::Button:
      if (!backward) {
        if (const auto b = next_enabled(enabled, bar.focus.button)) return {{BarFocusPart::Button, *b}, {}};
        return {{BarFocusPart::Address, 0}, {}};
      }
      if (const auto b = last_enabled_before(enabled, bar.focus.button)) {
        return {{BarFocusPart::Button, *b}, {}};
      }
      return {{}, true};
    case BarFocusPart::Address:
      if (!backward) return {{}, false};
      // Passing 3, one past the last button, searches all of them.
      if (const auto b = last_enabled_before(enabled, 3)) return {{BarFocusPart::Button, *b}, {}};
      return {{}, true};
    case BarFocusPart::None:
      break;
  }
  // Without focus in the bar the move counts as leaving at once, in the direction asked.
  return {{}, backward};
}

}  // namespace vexa::app
