/*
 * Checks the key tables, the three session encodings and the plain-text fallback against expected
 * keys and bytes. The table tests call the lookup functions directly, while SessionKeysTest sends
 * events through encode_key_for_session to a real terminal, so its expectations also depend on the
 * engine's own encoder. Events are built by small helpers, and a test changes the fields that its
 * case is about.
 */
#include "app/input/key_encoding.h"

#include <gtest/gtest.h>

#include <memory>

namespace vexa::app {
namespace {

// Sets key_without_modifiers to the same logical key, as if no modifier had changed it; the AltGr
// tests must overwrite it.
KeyEvent key(KeyCode code, std::optional<std::string> text, LogicalKey logical = {}) {
  KeyEvent event;
  event.physical_key = code;
  event.text = std::move(text);
  event.key = std::move(logical);
  event.key_without_modifiers = event.key;
  return event;
}
LogicalKey character(std::string text) { return LogicalKey{LogicalKey::Character{std::move(text)}}; }
LogicalKey named(NamedKey k) { return LogicalKey{LogicalKey::Named{k}}; }

// The marker keeps "nothing to send" apart from an empty byte string in comparisons.
std::string text_of(const std::optional<session::Bytes>& bytes) {
  return bytes ? std::string(bytes->begin(), bytes->end()) : std::string("<none>");
}

TEST(EngineKeyTest, PhysicalKeyThenNamedKeyThenTypedCharacter) {
  struct Case {
    KeyEvent event;
    std::optional<vt::Key> expected;
  };
  // The rows go by the step that decides. Digit1 typing "!" gives digit_1 because the physical key
  // comes first, while the same "!" from an unidentified key finds no place in the character table
  // and gives unidentified.
  const Case cases[] = {
      {key(KeyCode::KeyA, "a", character("a")), vt::Key::a},
      {key(KeyCode::Digit1, "!", character("!")), vt::Key::digit_1},
      {key(KeyCode::Tab, std::nullopt, named(NamedKey::Tab)), vt::Key::tab},
      {key(KeyCode::Delete, std::nullopt, named(NamedKey::Delete)), vt::Key::del},
      {key(KeyCode::NumpadEqual, "=", character("=")), vt::Key::numpad_equal},
      {key(KeyCode::NumpadMultiply, "*", character("*")), vt::Key::numpad_multiply},
      {key(KeyCode::NumpadSubtract, "-", character("-")), vt::Key::numpad_subtract},
      {key(KeyCode::Escape, std::nullopt, named(NamedKey::Escape)), vt::Key::escape},
      {key(KeyCode::F1, std::nullopt, named(NamedKey::F1)), vt::Key::f1},
      {key(KeyCode::F12, std::nullopt, named(NamedKey::F12)), vt::Key::f12},
      {key(KeyCode::Paste, std::nullopt, named(NamedKey::Paste)), vt::Key::paste},
      // Keys without a fixed meaning: the named key, then the text.
      {key(KeyCode::Convert, "a", character("a")), vt::Key::a},
      {key(KeyCode::Convert, std::nullopt, character("a")), std::nullopt},
      {key(KeyCode::Unidentified, std::nullopt, named(NamedKey::PageUp)), vt::Key::page_up},
      {key(KeyCode::Unidentified, std::nullopt, character(" ")), vt::Key::space},
      {key(KeyCode::Unidentified, "Q", character("Q")), vt::Key::q},
      {key(KeyCode::Unidentified, "{", character("{")), vt::Key::bracket_left},
      // Text of a key the layout does not place: text from no known key.
      {key(KeyCode::Unidentified, "!", character("!")), vt::Key::unidentified},
      {key(KeyCode::Unidentified, "\xc3\xa9", character("\xc3\xa9")), vt::Key::unidentified},
      {key(KeyCode::Unidentified, "\x01", character("\x01")), std::nullopt},
      {key(KeyCode::F13, std::nullopt, named(NamedKey::F13)), std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(engine_key_for_event(c.event), c.expected)
        << "physical " << static_cast<int>(c.event.physical_key) << " text "
        << c.event.text.value_or("<none>");
  }
}

// Covers both ends of the table, Backquote at 0 and Slash at 49, a zero entry inside it, codes
// past its end, and Space, which is answered outside the table.
TEST(EngineKeyTest, UnshiftedCodePointsAreThoseOfAUsLayout) {
  EXPECT_EQ(unshifted_code_point(KeyCode::Backquote), U'`');
  EXPECT_EQ(unshifted_code_point(KeyCode::Digit0), U'0');
  EXPECT_EQ(unshifted_code_point(KeyCode::Equal), U'=');
  EXPECT_EQ(unshifted_code_point(KeyCode::IntlBackslash), 0u);
  EXPECT_EQ(unshifted_code_point(KeyCode::KeyZ), U'z');
  EXPECT_EQ(unshifted_code_point(KeyCode::Slash), U'/');
  EXPECT_EQ(unshifted_code_point(KeyCode::ShiftLeft), 0u);
  EXPECT_EQ(unshifted_code_point(KeyCode::Space), U' ');
  EXPECT_EQ(unshifted_code_point(KeyCode::Tab), 0u);
  EXPECT_EQ(unshifted_code_point(KeyCode::F1), 0u);
}

class SessionKeysTest : public ::testing::Test {
 protected:
  static constexpr InputEncoding kEngine = InputEncoding::Engine;
  static constexpr InputEncoding kWin32 = InputEncoding::Win32Records;
  static constexpr InputEncoding kThenText = InputEncoding::EngineThenText;

  std::string encode(const KeyEvent& event, std::uint32_t mods, InputEncoding encoding) {
    return text_of(encode_key_for_session(event, mods, *terminal_, encoding, keyboard_));
  }
  // GoogleTest builds a new fixture for each test, so terminal modes do not carry over from one to
  // the next.
  std::unique_ptr<terminal::Terminal> terminal_ =
      terminal::Terminal::create(base::ColCount(80), base::RowCount(24), terminal::TerminalColors{})
          .value();
  // No test feeds it events, so win32 records are made from its initial state.
  Win32KeyboardState keyboard_;
};

TEST_F(SessionKeysTest, EachEncodingModeAndItsFallback) {
  const KeyEvent a = key(KeyCode::KeyA, "a", character("a"));
  EXPECT_EQ(encode(a, 0, kEngine), "a");
  // Ctrl+A is the letter's low five bits: 0x61 & 0x1F is 0x01.
  EXPECT_EQ(encode(a, modifier::ctrl, kEngine), "\x01");
  // The literal is split because "\x1ba" would read the a as a third hex digit.
  EXPECT_EQ(encode(a, modifier::alt, kEngine), "\x1b" "a");
  EXPECT_EQ(encode(key(KeyCode::ArrowUp, std::nullopt, named(NamedKey::ArrowUp)), 0, kEngine),
            "\x1b[A");

  // A character of no key the layout places: its text, from the engine and from the plain
  // text that follows it.
  KeyEvent e_acute = key(KeyCode::Unidentified, "\xc3\xa9", character("\xc3\xa9"));
  EXPECT_EQ(encode(e_acute, 0, kEngine), "\xc3\xa9");
  EXPECT_EQ(encode(e_acute, 0, kThenText), "\xc3\xa9");
  // With Ctrl held the engine has no known key to build a chord from, and the plain text refuses
  // Ctrl, so both steps give none.
  EXPECT_EQ(encode(e_acute, modifier::ctrl, kThenText), "<none>")
      << "the fallback never sends chords";

  // win32-input-mode sends the key record, releases too.
  const std::string record = encode(a, 0, kWin32);
  // Checks the frame of the record, not the fields between.
  EXPECT_TRUE(record.starts_with("\x1b[") && record.ends_with("_")) << record;
  KeyEvent released = a;
  released.released = true;
  // A release types nothing, so the record must come from the key itself.
  released.text.reset();
  EXPECT_NE(encode(released, 0, kWin32), "<none>");
  // The engine reports no release in the terminal's initial modes.
  EXPECT_EQ(encode(released, 0, kEngine), "<none>");
}

// Ctrl+Alt that typed a different character is AltGr: the engine gets the character with
// neither modifier; when it typed the plain key's letter, both stay.
TEST_F(SessionKeysTest, AltGrChordsSendTheirCharacter) {
  KeyEvent at = key(KeyCode::KeyQ, "@", character("@"));
  at.key_without_modifiers = character("q");
  // "@" differs from "q", so Ctrl and Alt are dropped, and with no Shift held the engine sees a
  // bare "@".
  EXPECT_EQ(encode(at, modifier::ctrl | modifier::alt, kEngine), "@");
  KeyEvent q = key(KeyCode::KeyQ, "q", character("q"));
  q.key_without_modifiers = character("Q");
  // "q" and "Q" match once case is ignored, so both modifiers stay: Alt gives the ESC prefix and
  // Ctrl turns 0x71 into 0x11.
  EXPECT_EQ(encode(q, modifier::ctrl | modifier::alt, kEngine), "\x1b\x11");
}

TEST(PlainTextTest, OnlyPrintableTextOfPressesWithoutChords) {
  KeyEvent tab = key(KeyCode::Tab, "\t", named(NamedKey::Tab));
  // The event does carry text, but "\t" is 0x09, a control character, so the Tab key is left to
  // the engine.
  EXPECT_EQ(encode_plain_text(tab, 0), std::nullopt);
  KeyEvent b = key(KeyCode::KeyB, "b", character("b"));
  EXPECT_EQ(text_of(encode_plain_text(b, modifier::shift)), "b");
  EXPECT_EQ(encode_plain_text(b, modifier::meta), std::nullopt);
  b.released = true;
  EXPECT_EQ(encode_plain_text(b, 0), std::nullopt);
  KeyEvent e_acute = key(KeyCode::Unidentified, "\xc3\xa9", character("\xc3\xa9"));
  // This is "É", whose second byte 0x89 would pass for a C1 control if the text were checked byte
  // by byte.
  e_acute.text_with_all_modifiers = "\xc3\x89";
  EXPECT_EQ(text_of(encode_plain_text(e_acute, 0)), "\xc3\x89")
      << "the text with every modifier is preferred";
}

}  // namespace
}  // namespace vexa::app
