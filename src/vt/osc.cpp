// osc: operating system commands: titles, working directory, colours, hyperlinks,
// clipboard, notifications, progress, semantic prompts and the pointer shape.
#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>

#include "base/base64.h"
#include "vt/detail/dispatch.h"

namespace vexa::vt {

namespace {

// Text from the program shown elsewhere: valid UTF-8 without control characters.
std::string clean_text(std::string_view in) {
  std::string out;
  out.reserve(in.size());
  std::size_t i = 0;
  while (i < in.size()) {
    auto b = static_cast<std::uint8_t>(in[i]);
    if (b < 0x80) {
      if (b >= 0x20 && b != 0x7F) out.push_back(static_cast<char>(b));
      ++i;
      continue;
    }
    // The number of continuation bytes that should follow the lead. A stray continuation byte such
    // as 0x9B, or 0xC0 and 0xC1, which could only start overlong forms, gives -1 and fails at
    // once.
    int n = b >= 0xF0 && b <= 0xF4 ? 3 : b >= 0xE0 ? 2 : b >= 0xC2 && b <= 0xDF ? 1 : -1;
    bool ok = n > 0;
    // The lead's payload shrinks as the sequence grows: the mask is 0x1F, 0x0F or 0x07 for n of 1,
    // 2 or 3. For E2 82 AC, n is 2, 0xE2 & 0x0F leaves 2, and two shifts by six bits give U+20AC.
    char32_t cp = b & (0x3F >> (n > 0 ? n : 0));
    for (int k = 1; ok && k <= n; ++k) {
      if (i + k >= in.size()) {
        ok = false;
        break;
      }
      auto c = static_cast<std::uint8_t>(in[i + k]);
      if ((c & 0xC0) != 0x80) ok = false;
      cp = (cp << 6) | (c & 0x3F);
    }
    // Well-formed bytes can still encode something unwanted: overlong forms, surrogates, values
    // past U+10FFFF, and C1 controls, which arrive as C2 80 to C2 9F and would otherwise get
    // through as ordinary two-byte characters.
    if (ok && ((n == 2 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) ||
               (n == 3 && (cp < 0x10000 || cp > 0x10FFFF)) || (cp >= 0x80 && cp <= 0x9F))) {
      ok = false;
    }
    if (ok) {
      out.append(in.substr(i, static_cast<std::size_t>(n) + 1));
      i += static_cast<std::size_t>(n) + 1;
    } else {
      out += "\xEF\xBF\xBD";
      // Only the lead is skipped, so the bytes after it are examined afresh and a good character
      // behind a broken sequence survives. E2 82 followed by 'x' gives two replacements and then
      // the x.
      ++i;
    }
  }
  return out;
}

// Fields are short: a loop beats a call to memchr.
std::string_view next_field(std::string_view& s, char sep = ';') {
  std::size_t at = 0;
  while (at < s.size() && s[at] != sep) ++at;
  std::string_view f = s.substr(0, at);
  // Without a separator the rest is consumed and s becomes empty, which is what ends the callers'
  // loops. A trailing separator also leaves s empty, so such loops do not see a final empty field.
  s = at == s.size() ? std::string_view{} : s.substr(at + 1);
  return f;
}

// Every OSC starts with one, so it is read by hand: from_chars costs more than the rest of a
// short OSC's dispatch.
std::optional<std::uint32_t> to_number(std::string_view s) {
  if (s.empty()) return std::nullopt;
  std::uint64_t v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + static_cast<std::uint64_t>(c - '0');
    // Checking after each digit keeps v within 32 bits before the next multiplication, so the
    // 64-bit arithmetic cannot overflow however many digits come.
    if (v > UINT32_MAX) return std::nullopt;
  }
  return static_cast<std::uint32_t>(v);
}

std::optional<std::uint8_t> hex_channel(std::string_view h) {
  if (h.empty() || h.size() > 4) return std::nullopt;
  std::uint32_t v = 0;
  auto [p, ec] = std::from_chars(h.data(), h.data() + h.size(), v, 16);
  // from_chars stops quietly at the first character that is not a hex digit, so the end pointer
  // has to be compared too, or "f/" would pass as f.
  if (ec != std::errc{} || p != h.data() + h.size()) return std::nullopt;
  // Scale n hex digits to 8 bits.
  std::uint32_t max = (1u << (4 * h.size())) - 1;
  // Adding max / 2 rounds to nearest. One digit "8" gives (8 * 255 + 7) / 15 = 136, or 0x88; four
  // digits "ffff" give 255, and the product still fits in 32 bits.
  return static_cast<std::uint8_t>((v * 255 + max / 2) / max);
}

// X11 colour specifications: rgb:r/g/b with 1-4 hex digits each, and #rgb forms.
std::optional<Rgb> parse_color(std::string_view spec) {
  if (spec.starts_with("rgb:")) {
    spec.remove_prefix(4);
    auto r = hex_channel(next_field(spec, '/'));
    auto g = hex_channel(next_field(spec, '/'));
    // Blue takes all that is left, so a fourth component leaves a '/' in it and the whole colour
    // is refused.
    auto b = hex_channel(spec);
    if (!r || !g || !b) return std::nullopt;
    return Rgb{*r, *g, *b};
  }
  if (spec.starts_with('#')) {
    spec.remove_prefix(1);
    // Three equal channels of one to four digits, so 3, 6, 9 or 12 in total. "#f80" splits into f,
    // 8 and 0 and becomes ff, 88, 00.
    if (spec.empty() || spec.size() % 3 != 0 || spec.size() > 12) return std::nullopt;
    std::size_t n = spec.size() / 3;
    auto r = hex_channel(spec.substr(0, n));
    auto g = hex_channel(spec.substr(n, n));
    auto b = hex_channel(spec.substr(2 * n, n));
    if (!r || !g || !b) return std::nullopt;
    return Rgb{*r, *g, *b};
  }
  return std::nullopt;
}

std::string color_reply(Rgb c) {
  char buf[32];
  // Each byte is written twice to make a 16-bit channel: 0xAB becomes abab, which is 0xAB * 257.
  // hex_channel scales that back to exactly 0xAB, so a program can send a reply back as a setting
  // without drift.
  std::snprintf(buf, sizeof buf, "rgb:%02x%02x/%02x%02x/%02x%02x", c.r, c.r, c.g, c.g, c.b, c.b);
  return buf;
}

// The pointer shapes a program may ask for by CSS name, in the order of their codes.
constexpr std::string_view mouse_shapes[] = {
    "default",     "context-menu", "help",       "pointer",     "progress",  "wait",
    "cell",        "crosshair",    "text",       "vertical-text", "alias",   "copy",
    "move",        "no-drop",      "not-allowed", "grab",       "grabbing",  "all-scroll",
    "col-resize",  "row-resize",   "n-resize",   "e-resize",    "s-resize",  "w-resize",
    "ne-resize",   "nw-resize",    "se-resize",  "sw-resize",   "ew-resize", "ns-resize",
    "nesw-resize", "nwse-resize",  "zoom-in",    "zoom-out",
};

// A kitty notification assembled from chunks is capped, and so is the number in progress.
constexpr std::size_t max_kitty_text = 64 * 1024;
constexpr std::size_t max_kitty_pending = 8;

}  // namespace

// The code is the index in mouse_shapes, so reordering that table changes the codes. "default" is
// code 0: test whether there is a result, not whether it is nonzero.
std::optional<std::uint32_t> mouse_shape_code(std::string_view name) {
  for (std::size_t i = 0; i < std::size(mouse_shapes); ++i) {
    if (mouse_shapes[i] == name) return static_cast<std::uint32_t>(i);
  }
  return std::nullopt;
}

void Dispatch::osc_dispatch(std::string_view body, bool bel) {
  t.screen_.forget_last_graphic();
  std::string_view args = body;
  std::string_view code_text = next_field(args);
  auto code = to_number(code_text);
  // A body with an empty, non-numeric or too large code is dropped here, but the last graphic has
  // already been forgotten by then.
  if (!code) return;
  switch (*code) {
    case 0:
    case 2:
      t.title_ = clean_text(args);
      t.events_.title_changed = true;
      if (*code == 0) t.icon_title_ = t.title_;
      break;
    case 1: t.icon_title_ = clean_text(args); break;
    case 7:
      t.pwd_ = clean_text(args);
      t.events_.pwd_changed = true;
      break;
    case 4:
    case 10:
    case 11:
    case 12:
    case 104:
    case 110:
    case 111:
    case 112: osc_colors(static_cast<int>(*code), args, bel); break;
    case 8: osc_hyperlink(args); break;
    case 52: osc_clipboard(args, bel); break;
    case 9:
    case 777: osc_notification(static_cast<int>(*code), args); break;
    case 99: osc_kitty_notification(args); break;
    case 133: osc_semantic_prompt(args); break;
    case 22: {
      std::string name = clean_text(args);
      // An empty name resets the shape just as "default" does. An unknown name leaves the current
      // shape alone.
      if (name.empty() || name == "default") {
        t.mouse_shape_.reset();
      } else if (mouse_shape_code(name)) {
        t.mouse_shape_ = std::move(name);
      }
      break;
    }
    default: break;
  }
}

void Dispatch::osc_colors(int code, std::string_view args, bool bel) {
  Colors& c = t.colors_;
  const Colors& d = t.defaults_;
  auto changed = [&] {
    t.events_.colors_changed = true;
    t.screen_.grid().mark_all_dirty();
  };
  switch (code) {
    case 4:
      while (!args.empty()) {
        auto index = to_number(next_field(args));
        std::string_view spec = next_field(args);
        // A bad index abandons the rest of the list, while pairs already handled stay in force. A
        // bad colour only skips its own pair.
        if (!index || *index > 255) return;
        if (spec == "?") {
          t.reply("\x1b]4;" + std::to_string(*index) + ";" + color_reply(c.palette[*index]) +
                  std::string(osc_end(bel)));
        } else if (auto rgb = parse_color(spec)) {
          c.palette[*index] = *rgb;
          changed();
        }
      }
      break;
    case 104:
      if (args.empty()) {
        c.palette = d.palette;
      } else {
        while (!args.empty()) {
          // Unlike in OSC 4, a bad index here is passed over and the rest of the list is still
          // reset.
          if (auto index = to_number(next_field(args)); index && *index <= 255) {
            c.palette[*index] = d.palette[*index];
          }
        }
      }
      changed();
      break;
    case 10:
    case 11:
    case 12: {
      // OSC 10;a;b sets 10 and then 11 from the following fields, as xterm does.
      for (int which = code; which <= 12 && !args.empty(); ++which) {
        // A field that is empty or does not parse still uses up its turn: "10;;#000" leaves the
        // foreground alone and sets the background.
        std::string_view spec = next_field(args);
        std::optional<Rgb>* cursor = which == 12 ? &c.cursor : nullptr;
        // For 12 this binds to the background, but it is neither read nor written then, because
        // both branches below pick the cursor instead.
        Rgb& slot = which == 10 ? c.foreground : c.background;
        if (spec == "?") {
          // A cursor with no colour of its own reports the foreground.
          Rgb value = which == 12 ? c.cursor.value_or(c.foreground) : slot;
          t.reply("\x1b]" + std::to_string(which) + ";" + color_reply(value) +
                  std::string(osc_end(bel)));
        } else if (auto rgb = parse_color(spec)) {
          if (cursor) {
            *cursor = *rgb;
          } else {
            slot = *rgb;
          }
          changed();
        }
      }
      break;
    }
    case 110: c.foreground = d.foreground; changed(); break;
    case 111: c.background = d.background; changed(); break;
    case 112: c.cursor = d.cursor; changed(); break;
    default: break;
  }
}

void Dispatch::osc_hyperlink(std::string_view args) {
  std::string_view params = next_field(args);
  // Only the first ';' splits, so a URI may itself contain semicolons.
  std::string_view uri = args;
  if (uri.empty()) {
    t.screen_.set_link(0);
    return;
  }
  std::string_view id;
  while (!params.empty()) {
    std::string_view kv = next_field(params, ':');
    // If id is given more than once the last one wins. An empty id counts as none, so the link is
    // not merged with others.
    if (kv.starts_with("id=")) id = kv.substr(3);
  }
  const Screen& screen = t.screen_;
  std::uint16_t link = t.links_.intern(id, uri, [&](std::vector<bool>& used) {
    std::size_t scanned = screen.for_each_link([&](std::uint16_t l) {
      if (l < used.size()) used[l] = true;
    });
    // The current link may not be on any cell yet. Unless it is marked, its id could be freed and
    // given to another URI while text is still being written with it.
    if (screen.link() < used.size()) used[screen.link()] = true;
    // The count sets how long intern waits before another scan: 4000 looked at means the next 1000
    // requests that find the table full are refused without one.
    return scanned;
  });
  // A refused link comes back as 0, which ends the previous link rather than letting it run on
  // over the new text.
  t.screen_.set_link(link);
}

void Dispatch::osc_clipboard(std::string_view args, bool bel) {
  std::string_view target = next_field(args);
  if (args == "?") {
    if (t.clipboard_reads_.size() >= Terminal::max_clipboard_reads) return;
    // The target is echoed in the reply: only xterm's selection letters go back.
    if (target.find_first_not_of("cpqs01234567") != std::string_view::npos || target.size() > 8) return;
    // The request is queued rather than answered here, so the kind of terminator has to be kept
    // with it for the reply.
    t.clipboard_reads_.push_back(ClipboardRead{std::string(target), bel});
    return;
  }
  // Text after the base64 (a stray byte, a cut-off sequence) is dropped: what is valid is
  // written, and a write with nothing valid is refused whole.
  std::string_view coded = args.substr(0, args.find_first_not_of(
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/="));
  if (coded.empty() && !args.empty()) return;
  // If the whole run does not decode, it is cut to full groups of four and tried again: of 10
  // characters, 8 are kept. If that fails too, any earlier pending write stays as it was.
  if (auto text = base::base64_decode(coded, base::Base64Rules::Lenient)) {
    t.clipboard_write_ = std::move(*text);
  } else if (auto whole = base::base64_decode(coded.substr(0, coded.size() / 4 * 4),
                                              base::Base64Rules::Lenient)) {
    t.clipboard_write_ = std::move(*whole);
  }
}

void Dispatch::osc_notification(int code, std::string_view args) {
  auto push = [&](Notification n) { t.push_notification(std::move(n)); };
  if (code == 777) {
    if (next_field(args) != "notify") return;
    std::string title = clean_text(next_field(args));
    push(Notification{std::move(title), clean_text(args)});
    return;
  }
  // OSC 9;4;state;percent is a progress report; other OSC 9;N forms are not notifications.
  std::string_view rest = args;
  // Fields are taken from a copy, so that args still holds the full text, semicolons included, if
  // this proves to be a plain notification.
  std::string_view first = next_field(rest);
  // Only a first field of one or two digits is taken as a subcommand, so "123" or "12 files
  // copied" is still shown as text.
  if (auto sub = to_number(first); sub && first.size() <= 2) {
    if (*sub != 4) return;
    auto state = to_number(next_field(rest)).value_or(0);
    auto percent = to_number(next_field(rest));
    // The range is checked before the cast to the enum below.
    if (state > 4) return;
    Progress p;
    p.state = static_cast<Progress::State>(state);
    using State = Progress::State;
    if (p.state == State::normal || p.state == State::error || p.state == State::paused) {
      // Clamping comes before narrowing: 300 becomes 100, where a bare cast to eight bits would
      // give 44. A missing or unreadable percentage counts as 0.
      p.percent = static_cast<std::uint8_t>(std::min<std::uint32_t>(percent.value_or(0), 100));
    }
    t.progress_ = p;
    return;
  }
  push(Notification{"", clean_text(args)});
}

void Dispatch::osc_kitty_notification(std::string_view args) {
  std::string_view meta = next_field(args);
  std::string_view payload = args;
  std::string id;
  // Without a d key the notification is complete, so a single unchunked sequence is shown at once.
  bool done = true;
  bool encoded = false;
  std::string_view part = "title";
  while (!meta.empty()) {
    std::string_view kv = next_field(meta, ':');
    std::string_view key = next_field(kv, '=');
    if (key == "i") id = clean_text(kv);
    if (key == "d") done = kv != "0";
    if (key == "e") encoded = kv == "1";
    if (key == "p") part = kv;
  }
  // Only title and body are shown; other parts (icons, buttons) and queries are ignored.
  if (part != "title" && part != "body") return;
  std::string text;
  if (encoded) {
    auto decoded = base::base64_decode(payload, base::Base64Rules::Lenient);
    if (!decoded) return;
    // Cleaning has to follow decoding, since base64 can carry control characters that are
    // invisible in the payload.
    text = clean_text(*decoded);
  } else {
    text = clean_text(payload);
  }
  auto& pending = t.pending_kitty_;
  auto it = std::find_if(pending.begin(), pending.end(),
                         [&](const auto& p) { return !id.empty() && p.id == id; });
  // Chunks without an id never match a pending entry, so each starts its own. New entries go to
  // the back, which makes the front one the oldest and the one given up when the list is full.
  if (it == pending.end()) {
    if (pending.size() == max_kitty_pending) pending.erase(pending.begin());
    pending.push_back(Terminal::PendingNotification{id, "", ""});
    it = pending.end() - 1;
  }
  std::string& slot = part == "title" ? it->title : it->body;
  // A chunk that would pass the cap is dropped whole, not cut. Title and body are each measured on
  // their own.
  if (slot.size() + text.size() <= max_kitty_text) slot += text;
  if (!done) return;
  Notification n{std::move(it->title), std::nullopt};
  if (!it->body.empty()) n.body = std::move(it->body);
  // The strings are moved out first, because erasing the entry invalidates it.
  pending.erase(it);
  t.push_notification(std::move(n));
  t.events_.kitty_notification_completed = true;
}

void Dispatch::osc_semantic_prompt(std::string_view args) {
  // Only the first field is looked at, so options after the letter, as in "D;0", are ignored.
  std::string_view kind = next_field(args);
  Screen& s = t.screen_;
  if (kind == "A") {
    s.mark_prompt(PromptMark::prompt);
    t.semantic_ = Terminal::Semantic::prompt;
    t.prompts_marked_ = true;
  } else if (kind == "B") {
    // B and D change only the state; unlike A and C they put no mark on the screen.
    t.semantic_ = Terminal::Semantic::input;
  } else if (kind == "C") {
    s.mark_prompt(PromptMark::output);
    t.semantic_ = Terminal::Semantic::output;
  } else if (kind == "D") {
    t.semantic_ = Terminal::Semantic::none;
  }
}

}  // namespace vexa::vt
