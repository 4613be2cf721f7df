// encode_key: legacy xterm key encoding (cursor and keypad application modes, CSI 1;m
// modifiers, F1-F24, Alt as an ESC prefix) and the kitty keyboard protocol (disambiguate,
// event types, alternate keys, all keys as escapes, associated text).
#include "vt/encode_key.h"

#include <utf8proc.h>

#include <optional>
#include <string_view>

#include "unicode/utf8.h"

namespace vexa::vt {

static_assert(static_cast<int>(Key::tab) == 64 && static_cast<int>(Key::numpad_equal) == 98);
static_assert(static_cast<int>(Key::numpad_subtract) == 107 && static_cast<int>(Key::f1) == 121);
static_assert(static_cast<int>(Key::wake_up) == 172 && static_cast<int>(Key::paste) == 175);

namespace {

constexpr char esc = '\x1b';

// A key that is not text: its number and final byte. Finals A-D, E, F, H and P-S take the
// number 1, which is left out when no parameter follows.
struct Functional {
  std::uint32_t number;
  char final;
};

// The modifier field value: 1 + shift 1, alt 2, ctrl 4, super 8 (xterm and kitty agree).
unsigned modifier_param(std::uint16_t mods) {
  unsigned v = 0;
  if (mods & key_mods::shift) v |= 1;
  if (mods & key_mods::alt) v |= 2;
  if (mods & key_mods::ctrl) v |= 4;
  if (mods & key_mods::super) v |= 8;
  return v + 1;
}

bool is_modifier_key(Key k) {
  switch (k) {
    case Key::shift_left:
    case Key::shift_right:
    case Key::control_left:
    case Key::control_right:
    case Key::alt_left:
    case Key::alt_right:
    case Key::meta_left:
    case Key::meta_right:
    case Key::caps_lock:
    case Key::num_lock:
      return true;
    default:
      return false;
  }
}

// The character a key has on a US layout, 0 for keys that have none.
char32_t key_base_char(Key k) {
  auto v = static_cast<int>(k);
  if (k >= Key::a && k <= Key::z) return U'a' + static_cast<char32_t>(v - static_cast<int>(Key::a));
  if (k >= Key::digit_0 && k <= Key::digit_9) {
    return U'0' + static_cast<char32_t>(v - static_cast<int>(Key::digit_0));
  }
  switch (k) {
    case Key::backquote: return U'`';
    case Key::backslash: return U'\\';
    case Key::bracket_left: return U'[';
    case Key::bracket_right: return U']';
    case Key::comma: return U',';
    case Key::equal: return U'=';
    case Key::minus: return U'-';
    case Key::period: return U'.';
    case Key::quote: return U'\'';
    case Key::semicolon: return U';';
    case Key::slash: return U'/';
    case Key::space: return U' ';
    default: return 0;
  }
}

// The keys the legacy encoding treats as text keys with modifiers.
bool is_legacy_text_char(char32_t c) {
  if ((c >= U'a' && c <= U'z') || (c >= U'0' && c <= U'9')) return true;
  switch (c) {
    case U'`': case U'-': case U'=': case U'[': case U']': case U'\\':
    case U';': case U'\'': case U',': case U'.': case U'/': case U' ':
      return true;
    default:
      return false;
  }
}

// Ctrl with an ASCII key: the C0 byte of the kitty protocol's table; other keys stay as they are.
char ctrl_byte(char32_t c) {
  if (c >= U'a' && c <= U'z') return static_cast<char>(c - U'a' + 1);
  switch (c) {
    case U' ': case U'2': case U'@': return 0;
    case U'3': case U'[': return 27;
    case U'4': case U'\\': return 28;
    case U'5': case U']': return 29;
    case U'6': case U'^': case U'~': return 30;
    case U'7': case U'/': case U'_': return 31;
    case U'8': case U'?': return 127;
    default: return static_cast<char>(c);
  }
}

// Keys whose legacy and kitty forms are the same shape (CSI number ; m final).
std::optional<Functional> functional_key(Key k) {
  switch (k) {
    case Key::insert: return Functional{2, '~'};
    case Key::del: return Functional{3, '~'};
    case Key::page_up: return Functional{5, '~'};
    case Key::page_down: return Functional{6, '~'};
    case Key::arrow_up: return Functional{1, 'A'};
    case Key::arrow_down: return Functional{1, 'B'};
    case Key::arrow_right: return Functional{1, 'C'};
    case Key::arrow_left: return Functional{1, 'D'};
    case Key::home: return Functional{1, 'H'};
    case Key::end: return Functional{1, 'F'};
    case Key::f1: return Functional{1, 'P'};
    case Key::f2: return Functional{1, 'Q'};
    case Key::f3: return Functional{1, 'R'};
    case Key::f4: return Functional{1, 'S'};
    case Key::f5: return Functional{15, '~'};
    case Key::f6: return Functional{17, '~'};
    case Key::f7: return Functional{18, '~'};
    case Key::f8: return Functional{19, '~'};
    case Key::f9: return Functional{20, '~'};
    case Key::f10: return Functional{21, '~'};
    case Key::f11: return Functional{23, '~'};
    case Key::f12: return Functional{24, '~'};
    default: return std::nullopt;
  }
}

// The kitty protocol's numbers for keys without a legacy form.
std::uint32_t kitty_private_number(Key k) {
  if (k >= Key::f13 && k <= Key::f25) {
    return 57376 + static_cast<std::uint32_t>(static_cast<int>(k) - static_cast<int>(Key::f13));
  }
  switch (k) {
    case Key::caps_lock: return 57358;
    case Key::scroll_lock: return 57359;
    case Key::num_lock: return 57360;
    case Key::print_screen: return 57361;
    case Key::pause: return 57362;
    case Key::context_menu: return 57363;
    case Key::numpad_0: return 57399;
    case Key::numpad_1: return 57400;
    case Key::numpad_2: return 57401;
    case Key::numpad_3: return 57402;
    case Key::numpad_4: return 57403;
    case Key::numpad_5: return 57404;
    case Key::numpad_6: return 57405;
    case Key::numpad_7: return 57406;
    case Key::numpad_8: return 57407;
    case Key::numpad_9: return 57408;
    case Key::numpad_decimal: return 57409;
    case Key::numpad_divide: return 57410;
    case Key::numpad_multiply: return 57411;
    case Key::numpad_subtract: return 57412;
    case Key::numpad_add: return 57413;
    case Key::numpad_enter: return 57414;
    case Key::numpad_equal: return 57415;
    case Key::numpad_separator:
    case Key::numpad_comma: return 57416;
    case Key::numpad_left: return 57417;
    case Key::numpad_right: return 57418;
    case Key::numpad_up: return 57419;
    case Key::numpad_down: return 57420;
    case Key::numpad_page_up: return 57421;
    case Key::numpad_page_down: return 57422;
    case Key::numpad_home: return 57423;
    case Key::numpad_end: return 57424;
    case Key::numpad_insert: return 57425;
    case Key::numpad_delete: return 57426;
    case Key::media_play_pause: return 57430;
    case Key::media_stop: return 57432;
    case Key::media_track_next: return 57435;
    case Key::media_track_previous: return 57436;
    case Key::audio_volume_down: return 57438;
    case Key::audio_volume_up: return 57439;
    case Key::audio_volume_mute: return 57440;
    case Key::shift_left: return 57441;
    case Key::control_left: return 57442;
    case Key::alt_left: return 57443;
    case Key::meta_left: return 57444;
    case Key::shift_right: return 57447;
    case Key::control_right: return 57448;
    case Key::alt_right: return 57449;
    case Key::meta_right: return 57450;
    default: return 0;
  }
}

// A numpad digit key without text (Num Lock off) acts as the navigation key printed on it.
std::optional<Key> numpad_navigation(Key k) {
  switch (k) {
    case Key::numpad_0: case Key::numpad_insert: return Key::insert;
    case Key::numpad_1: case Key::numpad_end: return Key::end;
    case Key::numpad_2: case Key::numpad_down: return Key::arrow_down;
    case Key::numpad_3: case Key::numpad_page_down: return Key::page_down;
    case Key::numpad_4: case Key::numpad_left: return Key::arrow_left;
    case Key::numpad_6: case Key::numpad_right: return Key::arrow_right;
    case Key::numpad_7: case Key::numpad_home: return Key::home;
    case Key::numpad_8: case Key::numpad_up: return Key::arrow_up;
    case Key::numpad_9: case Key::numpad_page_up: return Key::page_up;
    case Key::numpad_decimal: case Key::numpad_delete: return Key::del;
    default: return std::nullopt;
  }
}

bool is_numpad_begin(Key k, bool has_text) {
  return k == Key::numpad_begin || (k == Key::numpad_5 && !has_text);
}

// The final byte of the application keypad's SS3 form (DECKPAM) for the operator keys.
char keypad_application_final(Key k) {
  switch (k) {
    case Key::numpad_multiply: return 'j';
    case Key::numpad_add: return 'k';
    case Key::numpad_comma:
    case Key::numpad_separator: return 'l';
    case Key::numpad_subtract: return 'm';
    case Key::numpad_divide: return 'o';
    case Key::numpad_equal: return 'X';
    case Key::numpad_enter: return 'M';
    default: return 0;
  }
}

// Text the key produced that may be sent as typed: no C0, DEL or C1 characters.
bool printable(const std::u32string& cps) {
  if (cps.empty()) return false;
  for (char32_t c : cps) {
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return false;
  }
  return true;
}

char32_t to_lower(char32_t c) {
  return static_cast<char32_t>(utf8proc_tolower(static_cast<utf8proc_int32_t>(c)));
}

void append_number(std::string& out, std::uint32_t v) { out += std::to_string(v); }

// CSI number ; m final with the number 1 left out of the letter forms when nothing follows.
std::string csi_functional(const Functional& f, unsigned mod_param) {
  std::string out = "\x1b[";
  bool letter = f.final != '~' && f.final != 'u';
  if (mod_param > 1) {
    append_number(out, f.number);
    out += ';';
    append_number(out, mod_param);
  } else if (!letter) {
    append_number(out, f.number);
  }
  out += f.final;
  return out;
}

class Encoder {
 public:
  Encoder(const KeyEvent& ev, const KeyEncoderOptions& opt)
      : ev_(ev), opt_(opt), text_(unicode::to_code_points(ev.text)), has_text_(printable(text_)) {
    auto mods = static_cast<std::uint16_t>(ev.mods & key_mods::all);
    // Shift stays in the report (CSI 97;2u for 'A'); the other modifiers the layout used up
    // (AltGr, Option) are not the program's business.
    auto consumed = static_cast<std::uint16_t>(ev.consumed_mods & ~key_mods::shift);
    reported_ = static_cast<std::uint16_t>(mods & ~consumed);
  }

  std::string encode() {
    if (ev_.composing) return {};
    std::uint8_t flags = opt_.kitty_flags & kitty_flags::all;
    if (flags == 0) return legacy();
    return kitty(flags);
  }

 private:
  bool has(std::uint16_t m) const { return (reported_ & m) != 0; }
  // Modifiers that turn a text key into a key event: everything but Shift.
  bool significant() const {
    return (reported_ & (key_mods::ctrl | key_mods::alt | key_mods::super)) != 0;
  }

  std::string alt_prefixed(std::string_view body) const {
    std::string out;
    if (has(key_mods::alt) && opt_.alt_sends_escape) out += esc;
    out += body;
    return out;
  }

  // The key's unshifted character: the layout's own when its text tells it, else the US one.
  // Text made with AltGr or Option (consumed modifiers other than Shift) is not the key's
  // own character: Option+a types 'å' but is still the key 'a'.
  char32_t key_code() const {
    // Text from no known key (an input method, a compose sequence) has key number 0.
    if (ev_.key == Key::unidentified) return ev_.unshifted_codepoint;
    bool text_is_key = (ev_.consumed_mods & ~key_mods::shift & key_mods::all) == 0;
    if (text_is_key && text_.size() == 1) {
      char32_t lower = to_lower(text_[0]);
      if (lower != text_[0] || !has(key_mods::shift)) return lower;
    }
    if (ev_.unshifted_codepoint != 0) return ev_.unshifted_codepoint;
    return key_base_char(ev_.key);
  }

  const std::string& text_utf8() const { return ev_.text; }

  // ---- legacy ----

  std::string legacy() {
    if (ev_.action == KeyAction::release) return {};
    Key k = ev_.key;
    if (is_modifier_key(k)) return {};
    unsigned m = modifier_param(reported_);

    switch (k) {
      case Key::enter:
        return alt_prefixed("\r");
      case Key::numpad_enter:
        if (opt_.keypad_application && m == 1) return "\x1bOM";
        return alt_prefixed("\r");
      case Key::escape:
        return alt_prefixed("\x1b");
      case Key::backspace:
      case Key::numpad_backspace:
        return alt_prefixed(has(key_mods::ctrl) ? "\x08" : "\x7f");
      case Key::tab:
        if (has(key_mods::shift)) return alt_prefixed("\x1b[Z");
        return alt_prefixed("\t");
      case Key::space:
        // Ctrl+Space is NUL, with or without Shift.
        if (has(key_mods::ctrl) && !has(key_mods::super)) return alt_prefixed(std::string(1, '\0'));
        break;
      case Key::context_menu:
        return csi_functional({29, '~'}, m);
      default:
        break;
    }

    if (auto nav = numpad_navigation(k); nav && !has_text_) return legacy_functional(*nav, m);
    if (is_numpad_begin(k, has_text_)) return legacy_letter('E', m);
    if (char f = keypad_application_final(k); f != 0 && opt_.keypad_application && m == 1) {
      return std::string("\x1bO") + f;
    }

    if (k >= Key::f13 && k <= Key::f24) {
      // xterm's F13-F24 are F1-F12 with Shift.
      Key base = static_cast<Key>(static_cast<int>(k) - 12);
      return csi_functional(*functional_key(base), modifier_param(reported_ | key_mods::shift));
    }
    if (functional_key(k)) return legacy_functional(k, m);
    return legacy_text(m);
  }

  std::string legacy_letter(char final, unsigned m) const {
    if (m == 1) return std::string(opt_.cursor_keys_application ? "\x1bO" : "\x1b[") + final;
    return csi_functional({1, final}, m);
  }

  std::string legacy_functional(Key k, unsigned m) const {
    Functional f = *functional_key(k);
    if (f.final >= 'P' && f.final <= 'S') {
      if (m == 1) return std::string("\x1bO") + f.final;
      return csi_functional(f, m);
    }
    if (f.final != '~') return legacy_letter(f.final, m);
    return csi_functional(f, m);
  }

  std::string legacy_text(unsigned m) {
    char32_t code = key_code();
    bool ctrl = has(key_mods::ctrl);
    bool alt = has(key_mods::alt);
    bool shift = has(key_mods::shift);
    bool super = has(key_mods::super);

    if (!significant()) {
      if (has_text_) return text_utf8();
      // Without text only an unmodified key can stand for itself.
      if (m == 1 && code != 0 && code < 0x80) return std::string(1, static_cast<char>(code));
      return {};
    }
    if (is_legacy_text_char(code) && !super && !(ctrl && shift)) {
      std::string out;
      if (alt && opt_.alt_sends_escape) out += esc;
      if (ctrl) {
        out += ctrl_byte(code);
      } else if (has_text_) {
        out += text_utf8();
      } else {
        unicode::append_utf8(out, code);
      }
      return out;
    }
    // Alt with any other text: the text after ESC, as xterm's metaSendsEscape does.
    if (alt && !ctrl && !super && has_text_ && opt_.alt_sends_escape) {
      return std::string(1, esc) + text_utf8();
    }
    if (code == 0) return {};
    std::string out = "\x1b[";
    append_number(out, code);
    out += ';';
    append_number(out, m);
    out += 'u';
    return out;
  }

  // ---- kitty ----

  std::string kitty(std::uint8_t flags) {
    bool events = flags & kitty_flags::report_events;
    bool all_keys = flags & kitty_flags::report_all_as_escapes;
    bool disambiguate = flags & kitty_flags::disambiguate;
    Key k = ev_.key;
    if (ev_.action == KeyAction::release && !events) return {};
    if (is_modifier_key(k) && !all_keys) return {};

    if (!all_keys) {
      bool legacy_c0 = k == Key::enter || k == Key::tab || k == Key::backspace;
      if (has_text_ && !significant() && !is_c0_key(k)) {
        return ev_.action == KeyAction::release ? std::string() : text_utf8();
      }
      // Enter, Tab and Backspace keep their bytes so that a shell stays usable when a
      // program dies with the flags on.
      if (legacy_c0 && reported_ == 0) {
        return ev_.action == KeyAction::release ? std::string() : legacy();
      }
      if (!disambiguate && ev_.action != KeyAction::release) {
        return legacy();
      }
    }
    return kitty_escape(flags);
  }

  static bool is_c0_key(Key k) {
    return k == Key::enter || k == Key::tab || k == Key::backspace || k == Key::escape ||
           k == Key::numpad_enter;
  }

  std::string kitty_escape(std::uint8_t flags) {
    Key k = ev_.key;
    bool events = flags & kitty_flags::report_events;
    bool alternates = flags & kitty_flags::report_alternates;
    bool with_text = (flags & kitty_flags::report_text) &&
                     (flags & kitty_flags::report_all_as_escapes) && has_text_ &&
                     ev_.action != KeyAction::release;

    std::optional<Functional> f = kitty_functional(k);
    std::string first;
    if (f) {
      append_number(first, f->number);
    } else {
      char32_t code = key_code();
      if (code == 0 && !with_text) return {};
      append_number(first, code);
      if (alternates && code != 0) {
        char32_t shifted = 0;
        if (has(key_mods::shift) && text_.size() == 1 && text_[0] != code) shifted = text_[0];
        char32_t base = ev_.unshifted_codepoint;
        if (base == code) base = 0;
        if (shifted != 0 || base != 0) {
          first += ':';
          if (shifted != 0) append_number(first, shifted);
          if (base != 0) {
            first += ':';
            append_number(first, base);
          }
        }
      }
    }

    std::string mods;
    unsigned m = modifier_param(reported_);
    unsigned event_type = 1;
    if (events && ev_.action == KeyAction::repeat) event_type = 2;
    if (events && ev_.action == KeyAction::release) event_type = 3;
    if (m > 1 || event_type != 1) {
      append_number(mods, m);
      if (event_type != 1) {
        mods += ':';
        append_number(mods, event_type);
      }
    }

    std::string text;
    if (with_text) {
      for (std::size_t i = 0; i < text_.size(); ++i) {
        if (i != 0) text += ':';
        append_number(text, text_[i]);
      }
    }

    char final = f ? f->final : 'u';
    bool letter = final != '~' && final != 'u';
    std::string out = "\x1b[";
    if (letter && mods.empty()) {
      out += final;
      return out;
    }
    out += first;
    if (!mods.empty() || !text.empty()) {
      out += ';';
      out += mods;
    }
    if (!text.empty()) {
      out += ';';
      out += text;
    }
    out += final;
    return out;
  }

  std::optional<Functional> kitty_functional(Key k) const {
    switch (k) {
      case Key::escape: return Functional{27, 'u'};
      case Key::enter: return Functional{13, 'u'};
      case Key::tab: return Functional{9, 'u'};
      case Key::backspace:
      case Key::numpad_backspace: return Functional{127, 'u'};
      // CSI R alone is a cursor position report, so F3 takes its tilde form.
      case Key::f3: return Functional{13, '~'};
      default: break;
    }
    if (is_numpad_begin(k, has_text_)) return Functional{1, 'E'};
    if (k >= Key::numpad_0 && k <= Key::numpad_page_down) {
      // With Num Lock off a numpad digit key reports the navigation key printed on it.
      Key key = k;
      if (!has_text_) {
        switch (k) {
          case Key::numpad_0: key = Key::numpad_insert; break;
          case Key::numpad_1: key = Key::numpad_end; break;
          case Key::numpad_2: key = Key::numpad_down; break;
          case Key::numpad_3: key = Key::numpad_page_down; break;
          case Key::numpad_4: key = Key::numpad_left; break;
          case Key::numpad_6: key = Key::numpad_right; break;
          case Key::numpad_7: key = Key::numpad_home; break;
          case Key::numpad_8: key = Key::numpad_up; break;
          case Key::numpad_9: key = Key::numpad_page_up; break;
          case Key::numpad_decimal: key = Key::numpad_delete; break;
          default: break;
        }
      }
      if (std::uint32_t n = kitty_private_number(key)) return Functional{n, 'u'};
    }
    if (auto f = functional_key(k)) return f;
    if (std::uint32_t n = kitty_private_number(k)) return Functional{n, 'u'};
    return std::nullopt;
  }

  const KeyEvent& ev_;
  const KeyEncoderOptions& opt_;
  std::u32string text_;
  bool has_text_;
  std::uint16_t reported_ = 0;
};

}  // namespace

std::string encode_key(const KeyEvent& event, const KeyEncoderOptions& options) {
  return Encoder(event, options).encode();
}

}  // namespace vexa::vt
