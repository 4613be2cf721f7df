// Tests for the parser: events per sequence family, UTF-8 decoding, string bounds, and that
// every input parses the same when split across two feeds at any offset.
#include "vt/detail/parser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vexa::vt {
namespace {

// Logs events as text; consecutive prints join into one "text:" entry, so that the log does
// not depend on how the parser chunked a run.
struct Recorder {
  std::vector<std::string> events;
  std::string text;

  void flush() {
    if (!text.empty()) events.push_back("text:" + text), text.clear();
  }
  void print(char32_t cp) {
    if (cp < 0x80) {
      text.push_back(static_cast<char>(cp));
    } else {
      text += "<U+" + hex(cp) + ">";
    }
  }
  void print_ascii(const std::uint8_t* b, const std::uint8_t* e, const std::uint8_t*) {
    text.append(b, e);
  }
  void execute(std::uint8_t c) {
    flush();
    events.push_back("exec:" + hex(c));
  }
  void esc_dispatch(const Sequence& s) {
    flush();
    events.push_back("esc:" + describe(s));
  }
  void csi_dispatch(const Sequence& s) {
    flush();
    events.push_back("csi:" + describe(s));
  }
  void osc_dispatch(std::string_view body, bool bel) {
    flush();
    events.push_back((bel ? "osc:" : "osc(st):") + std::string(body));
  }
  void dcs_dispatch(const Sequence& s, std::string_view body) {
    flush();
    events.push_back("dcs:" + describe(s) + "|" + std::string(body));
  }
  void apc_dispatch(std::string_view body) {
    flush();
    events.push_back("apc:" + std::string(body.substr(0, 40)) +
                     (body.size() > 40 ? "...(" + std::to_string(body.size()) + ")" : ""));
  }

  static std::string hex(std::uint32_t v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02X", v);
    return buf;
  }
  static std::string describe(const Sequence& s) {
    std::string out;
    if (s.prefix) out.push_back(static_cast<char>(s.prefix));
    for (std::size_t i = 0; i < s.params.size(); ++i) {
      if (i) out.push_back(s.params.is_sub(i) ? ':' : ';');
      out += std::to_string(s.params.at(i));
    }
    if (s.intermediate) out += " i=" + std::string(1, static_cast<char>(s.intermediate));
    out += " f=" + std::string(1, static_cast<char>(s.final));
    return out;
  }
};

std::vector<std::string> parse(const std::vector<std::string>& chunks) {
  Parser parser;
  Recorder rec;
  for (const std::string& c : chunks) {
    parser.feed({reinterpret_cast<const std::uint8_t*>(c.data()), c.size()}, rec);
  }
  rec.flush();
  return rec.events;
}

// The whole input at once, then split into two feeds at every offset: all must agree.
std::vector<std::string> parse_split_everywhere(const std::string& input) {
  std::vector<std::string> whole = parse({input});
  for (std::size_t cut = 1; cut < input.size(); ++cut) {
    std::vector<std::string> split = parse({input.substr(0, cut), input.substr(cut)});
    EXPECT_EQ(split, whole) << "split at " << cut;
  }
  return whole;
}

struct Case {
  std::string input;
  std::vector<std::string> events;
};

void run_table(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.input));
    EXPECT_EQ(parse_split_everywhere(c.input), c.events);
  }
}

TEST(Parser, ControlsAndEscapes) {
  run_table({
      {"ab\r\ncd\x07", {"text:ab", "exec:0D", "exec:0A", "text:cd", "exec:07"}},
      {"\x1b" "7\x1b" "8", {"esc: f=7", "esc: f=8"}},
      {"\x1b(0\x1b)B", {"esc: i=( f=0", "esc: i=) f=B"}},
      {"\x1b#8", {"esc: i=# f=8"}},
      // Two intermediates are more than any function we know: dropped.
      {"\x1b( %5x", {"text:x"}},
      // DEL is ignored everywhere, even inside a sequence.
      {"a\x7f" "b\x1b[\x7f" "2J", {"text:ab", "csi:2 f=J"}},
      // C0 controls inside a CSI act and the CSI goes on.
      {"\x1b[1\n;2H", {"exec:0A", "csi:1;2 f=H"}},
      // ESC restarts, CAN and SUB cancel.
      {"\x1b[12\x1b[3m", {"csi:3 f=m"}},
      {"\x1b[12\x18x\x1b[1\x1ay", {"text:xy"}},
  });
}

TEST(Parser, CsiParameters) {
  run_table({
      {"\x1b[H", {"csi: f=H"}},
      {"\x1b[;5H", {"csi:0;5 f=H"}},
      {"\x1b[?1049h", {"csi:?1049 f=h"}},
      {"\x1b[>c\x1b[=c", {"csi:> f=c", "csi:= f=c"}},
      {"\x1b[38:2::10:20:30m", {"csi:38:2:0:10:20:30 f=m"}},
      {"\x1b[4:3;58;5;9m", {"csi:4:3;58;5;9 f=m"}},
      {"\x1b[2 q\x1b[?2$p", {"csi:2 i=  f=q", "csi:?2 i=$ f=p"}},
      // Digits saturate instead of wrapping.
      {"\x1b[99999999999A", {"csi:65535 f=A"}},
      // A private marker after a parameter makes the sequence invalid: ignored to its end.
      {"\x1b[1?2hz", {"text:z"}},
      // Parameter bytes after an intermediate: ignored.
      {"\x1b[1 2qz", {"text:z"}},
      // High bytes inside a CSI are ignored.
      {"\x1b[3\xc3\xa9m", {"csi:3 f=m"}},
  });
}

TEST(Parser, ExtraParametersAreDropped) {
  std::string in = "\x1b[";
  for (int i = 0; i < 40; ++i) in += std::to_string(i) + ";";
  in += "m";
  std::vector<std::string> ev = parse({in});
  ASSERT_EQ(ev.size(), 1u);
  std::string expected = "csi:";
  for (int i = 0; i < 32; ++i) {
    if (i) expected += ';';
    expected += std::to_string(i);
  }
  EXPECT_EQ(ev[0], expected + " f=m");
}

TEST(Parser, Utf8) {
  run_table({
      {"\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80", {"text:<U+E9><U+20AC><U+1F600>"}},
      // Each bad byte or broken sequence gives one replacement.
      {"a\x80" "b", {"text:a<U+FFFD>b"}},
      {"\xc3(", {"text:<U+FFFD>("}},
      {"\xe2\x82", {}},  // incomplete at the end waits for more
      {"\xe2\x82" "x", {"text:<U+FFFD>x"}},
      {"\xc0\xaf", {"text:<U+FFFD><U+FFFD>"}},          // overlong lead
      {"\xe0\x80\x80", {"text:<U+FFFD><U+FFFD><U+FFFD>"}},  // overlong three-byte
      {"\xed\xa0\x80", {"text:<U+FFFD><U+FFFD><U+FFFD>"}},  // surrogate
      {"\xf4\x90\x80\x80", {"text:<U+FFFD><U+FFFD><U+FFFD><U+FFFD>"}},  // past U+10FFFF
      {"\xff\xfe", {"text:<U+FFFD><U+FFFD>"}},
      // An escape breaks a sequence off.
      {"\xe2\x1b[m", {"text:<U+FFFD>", "csi: f=m"}},
      // C1 controls written in UTF-8 act as controls.
      {"\xc2\x9b" "5A\xc2\x84", {"csi:5 f=A", "esc: f=D"}},
      {"\xe2\x82\xac\xc2\x9b" "5A\xce\xb1", {"text:<U+20AC>", "csi:5 f=A", "text:<U+3B1>"}},
  });
}

TEST(Parser, Strings) {
  run_table({
      {"\x1b]0;t\xc3\xa9tle\x07", {"osc:0;t\xc3\xa9tle"}},
      {"\x1b]2;x\x1b\\", {"osc(st):2;x"}},
      {"\xc2\x9d" "8;;u\x07", {"osc:8;;u"}},
      // A C0 control inside an OSC is dropped; ESC followed by anything but '\' cancels it.
      {"\x1b]2;a\nb\x07", {"osc:2;ab"}},
      {"\x1b]2;a\x1b[1mz", {"csi:1 f=m", "text:z"}},
      {"\x1b]2;a\x18z", {"text:z"}},
      {"\x1bP1$r\"q\x1b\\", {"dcs:1 i=$ f=r|\"q"}},
      {"\x1bP+q544e\x1b\\", {"dcs: i=+ f=q|544e"}},
      {"\x1b_Ga=T;AAAA\x1b\\", {"apc:Ga=T;AAAA"}},
      // BEL does not end an APC; it is part of the body.
      {"\x1b_x\x07y\x1b\\", {"apc:x\x07y"}},
      // SOS and PM are swallowed.
      {"\x1bXhidden\x1b\\\x1b^pm\x1b\\z", {"text:z"}},
  });
}

TEST(Parser, OversizedStringsAreDroppedWhole) {
  struct Big {
    std::string open;
    std::size_t cap;
    std::string close;
  };
  for (const Big& b : {Big{"\x1b]52;c;", Parser::max_osc, "\x07"},
                       Big{"\x1b_G", Parser::max_apc, "\x1b\\"},
                       Big{"\x1bPq", Parser::max_dcs, "\x1b\\"}}) {
    SCOPED_TRACE(testing::PrintToString(b.open));
    std::string at_cap = b.open + std::string(b.cap - (b.open.size() - 2), 'A') + b.close;
    EXPECT_EQ(parse({at_cap}).size(), 1u);
    std::string over = b.open + std::string(b.cap + 100, 'A') + b.close + "ok";
    EXPECT_EQ(parse({over}), std::vector<std::string>{"text:ok"});
  }
}

// Random bytes must leave the parser in a state that the next plain text reaches: after a
// string terminator and CAN, text prints.
TEST(Parser, RecoversFromJunk) {
  std::uint32_t seed = 12345;
  std::string junk;
  for (int i = 0; i < 20000; ++i) {
    seed = seed * 1664525u + 1013904223u;
    junk.push_back(static_cast<char>(seed >> 24));
  }
  std::vector<std::string> ev = parse({junk + "\x1b\\\x18hello"});
  ASSERT_FALSE(ev.empty());
  std::string last = ev.back();
  EXPECT_EQ(last.substr(last.size() - 5), "hello");
}

TEST(Parser, PrintableRunScan) {
  std::string s(100, 'a');
  for (std::size_t at : {0u, 1u, 15u, 16u, 17u, 31u, 64u, 99u}) {
    for (char bad : {'\x1b', '\x7f', '\x80', '\x1f', '\xff'}) {
      std::string t = s;
      t[at] = bad;
      EXPECT_EQ(detail::printable_ascii_run(reinterpret_cast<const std::uint8_t*>(t.data()),
                                            t.size()),
                at)
          << at << " " << int(bad);
    }
  }
  EXPECT_EQ(detail::printable_ascii_run(reinterpret_cast<const std::uint8_t*>(s.data()), 100),
            100u);
}

// A string's text runs to its first control byte; DEL and high bytes belong to it.
TEST(Parser, StringTextRunScan) {
  std::string s(100, 'a');
  for (char ok : {' ', '\x7f', '\x80', '\xff'}) {
    for (std::size_t at : {0u, 15u, 16u, 17u, 64u, 99u}) s[at] = ok;
  }
  const auto run = [](const std::string& t) {
    return detail::string_text_run(reinterpret_cast<const std::uint8_t*>(t.data()), t.size());
  };
  EXPECT_EQ(run(s), 100u);
  for (std::size_t at : {0u, 1u, 15u, 16u, 17u, 31u, 64u, 99u}) {
    for (char bad : {'\x1b', '\x07', '\x00', '\x1f'}) {
      std::string t = s;
      t[at] = bad;
      EXPECT_EQ(run(t), at) << at << " " << int(bad);
    }
  }
}

}  // namespace
}  // namespace vexa::vt
