/*
 * Checks how key combinations are made from events and typed text, matched, parsed from specs,
 * written back, displayed and deduplicated. The helpers chr, named and code build expected values
 * directly, so the parser is not needed to test the conversions. The matching, display and dedup
 * tests do take their input from parse_key_spec, so a parser failure shows up there too.
 */
#include "app/model/key_combo.h"

#include <gtest/gtest.h>

#include "app/model/key_names.h"
#include "app/model/testing/key_events.h"

namespace vexa::app {
namespace {

using testing::char_key;
using testing::named_key;
using MS = ModifierState;

constexpr std::uint32_t kShift = modifier::shift;
constexpr std::uint32_t kCtrl = modifier::ctrl;
constexpr std::uint32_t kAlt = modifier::alt;
constexpr std::uint32_t kMeta = modifier::meta;

// Ctrl comes first here because most cases set it, while the KeyCombo fields run shift, ctrl, alt,
// meta; the initializer puts the arguments back in that order.
KeyCombo chr(char32_t c, MS ctrl = MS::Up, MS shift = MS::Up, MS alt = MS::Up,
             MS meta = MS::Up) {
  return KeyCombo{KeyComboKind::Char, 0, static_cast<std::uint32_t>(c), shift, ctrl, alt, meta};
}

// Alt and Meta are fixed as Up here and in code below; tests that need them otherwise set the
// fields afterwards.
KeyCombo named(NamedKey key, MS ctrl = MS::Up, MS shift = MS::Up) {
  return KeyCombo{KeyComboKind::Named, static_cast<std::uint16_t>(key), 0, shift, ctrl, MS::Up,
                  MS::Up};
}

KeyCombo code(KeyCode key, MS ctrl = MS::Up, MS shift = MS::Up) {
  return KeyCombo{KeyComboKind::Code, static_cast<std::uint16_t>(key), 0, shift, ctrl, MS::Up,
                  MS::Up};
}

// A key with an acute accent still pending: it has no character to use, so only the physical code
// can identify it.
KeyEvent dead_key(KeyCode physical) {
  KeyEvent event;
  event.key.value = LogicalKey::Dead{U'\u00B4'};
  event.physical_key = physical;
  return event;
}

TEST(KeyEventToCombo, LoneModifiersMakeNoCombinationOtherNamedKeysDo) {
  // All four are sent with the physical code ShiftLeft, which shows that a lone modifier does not
  // fall back to its code either.
  for (NamedKey key : {NamedKey::Shift, NamedKey::Control, NamedKey::Alt, NamedKey::Meta}) {
    EXPECT_EQ(key_event_to_combo(named_key(key, KeyCode::ShiftLeft), kShift), std::nullopt)
        << named_key_name(key);
  }
  // AltGraph and CapsLock are not among the lone modifiers and make combinations like F5 does.
  for (NamedKey key : {NamedKey::AltGraph, NamedKey::CapsLock, NamedKey::F5}) {
    const auto combo = key_event_to_combo(named_key(key), 0);
    ASSERT_TRUE(combo) << named_key_name(key);
    EXPECT_EQ(*combo, named(key));
  }
}

TEST(KeyEventToCombo, CharactersFoldAsciiCaseAndOtherKeysFallBackToTheirCode) {
  struct Case {
    const char* what;
    KeyEvent event;
    std::uint32_t modifiers;
    std::optional<KeyCombo> expected;
  };
  // Shift+A becomes 'a' with Shift down, since only ASCII is folded; Ä stays as it is. Control
  // characters, several characters and dead keys use the physical code, and without one there is
  // no combination. The bytes C2 85 are U+0085 in UTF-8.
  const Case cases[] = {
      {"Shift+A", char_key("A", KeyCode::KeyA), kShift, chr('a', MS::Up, MS::Down)},
      {"ä keeps its case", char_key("Ä", KeyCode::Quote), kShift,
       chr(U'Ä', MS::Up, MS::Down)},
      {"every modifier concrete", char_key("+", KeyCode::Equal), kCtrl | kAlt | kMeta,
       chr('+', MS::Down, MS::Up, MS::Down, MS::Down)},
      {"Ctrl+C as U+0003", char_key("\x03", KeyCode::KeyC), kCtrl, code(KeyCode::KeyC, MS::Down)},
      {"control character without a code", char_key("\x03"), kCtrl, std::nullopt},
      {"C1 control", char_key("\xC2\x85", KeyCode::KeyN), 0, code(KeyCode::KeyN)},
      {"two characters", char_key("ab", KeyCode::KeyA), 0, code(KeyCode::KeyA)},
      {"dead key", dead_key(KeyCode::Equal), 0, code(KeyCode::Equal)},
      {"unidentified key", KeyEvent{}, 0, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(key_event_to_combo(c.event, c.modifiers), c.expected) << c.what;
  }
}

TEST(TypedKeyCombo, ControlCharactersCountOnlyAsCtrlLetters) {
  // Control characters 1 to 26 stand for a to z: 0x01 + 0x60 is 'a' and 0x1A + 0x60 is 'z'. They
  // count only with Ctrl held, and 0x1B lies just past the range.
  EXPECT_EQ(typed_key_combo("\x01", kCtrl), chr('a', MS::Down));
  EXPECT_EQ(typed_key_combo("\x1a", kCtrl | kShift), chr('z', MS::Down, MS::Down));
  EXPECT_EQ(typed_key_combo("\x01", 0), std::nullopt);
  EXPECT_EQ(typed_key_combo("\x1b", kCtrl), std::nullopt);
  EXPECT_EQ(typed_key_combo("T", kCtrl | kShift), chr('t', MS::Down, MS::Down));
  EXPECT_EQ(typed_key_combo("tt", kCtrl), std::nullopt);
  EXPECT_EQ(typed_key_combo("", kCtrl), std::nullopt);
}

TEST(KeyComboMatches, EitherAcceptsBothStatesAndCodesCompareTheirLowByte) {
  // The question mark makes Shift optional, so the combination matches with and without it. Ctrl
  // has no mark and must be down.
  const KeyCombo paste = *parse_key_spec("ctrl+shift?+char:v");
  EXPECT_TRUE(key_combo_matches(paste, chr('v', MS::Down)));
  EXPECT_TRUE(key_combo_matches(paste, chr('v', MS::Down, MS::Down)));
  EXPECT_FALSE(key_combo_matches(paste, chr('v')));
  const KeyCombo strict = *parse_key_spec("ctrl+char:v");
  EXPECT_TRUE(key_combo_matches(strict, chr('v', MS::Down)));
  EXPECT_FALSE(key_combo_matches(strict, chr('v', MS::Down, MS::Down)));

  KeyCombo high = code(KeyCode::KeyC, MS::Down);
  // Sets bits above the low byte only, so the key code still compares equal.
  high.key |= 0x300;
  EXPECT_TRUE(key_combo_matches(code(KeyCode::KeyC, MS::Down), high));
  // Different kinds do not match, even where both would describe the same key press.
  EXPECT_FALSE(key_combo_matches(code(KeyCode::KeyC, MS::Down), chr('c', MS::Down)));
  EXPECT_FALSE(key_combo_matches(chr('c', MS::Down), code(KeyCode::KeyC, MS::Down)));
  EXPECT_FALSE(key_combo_matches(named(NamedKey::Enter), chr('\r')));
}

TEST(ParseKeySpec, ReadsModifiersAndTheThreeKeyKinds) {
  struct Case {
    const char* spec;
    KeyCombo expected;
  };
  // Plus signs between parts may be missing or doubled, and a modifier named twice takes its last
  // state. After char: a lone u is the letter, while u+ starts a hexadecimal code point, so u++41
  // reads as 0x41, 'A'.
  const Case cases[] = {
      {"ctrl+shift?+char:+", chr('+', MS::Down, MS::Either)},
      {"ctrl+code:KeyC", code(KeyCode::KeyC, MS::Down)},
      {"ctrlcode:KeyC", code(KeyCode::KeyC, MS::Down)},
      {"+ctrl++code:KeyC", code(KeyCode::KeyC, MS::Down)},
      {"shift+shift?+named:Tab", named(NamedKey::Tab, MS::Up, MS::Either)},
      {"alt?+meta+char:u++41", chr('A', MS::Up, MS::Up, MS::Either, MS::Down)},
      {"char:A", chr('A')},
      {"char:u+1F600", chr(U'\U0001F600')},
      {"char:u", chr('u')},
      {"char:é", chr(U'é')},
      {"named:F24", named(NamedKey::F24)},
      {"code:NumpadSubtract", code(KeyCode::NumpadSubtract)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(parse_key_spec(c.spec), c.expected) << c.spec;
  }
}

TEST(ParseKeySpec, RejectsAnythingOutsideTheVocabulary) {
  // Case and spaces matter. Among the code points, d800 is a surrogate, 110000 is one past the
  // last Unicode value, and 100000000 is 2^32, which no longer fits in 32 bits. The byte FF is not
  // valid UTF-8.
  for (const char* spec :
       {"Ctrl+char:a", "ctrl +char:a", "ctrl+char:a ", "char:", "char:u+", "char:u+-",
        "char:u+-41", "char:u++", "char:u+d800", "char:u+110000", "char:u+100000000",
        "char:u+0x41", "char:ab", "named:Space", "named:enter", "code:IntlRo", "code:",
        "ctrl+", "hyper+char:a", "ctrl+shift", "char:\xff"}) {
    EXPECT_EQ(parse_key_spec(spec), std::nullopt) << spec;
  }
}

TEST(KeyComboSpecText, WritesWhatReadsBack) {
  // Modifiers are written in the order ctrl, alt, shift, meta. The plus sign and the space come
  // out in hexadecimal, while Z stands for itself.
  EXPECT_EQ(key_combo_spec_text(chr('+', MS::Down, MS::Either)), "ctrl+shift?+char:u+2b");
  EXPECT_EQ(key_combo_spec_text(chr(' ', MS::Up, MS::Down, MS::Down, MS::Either)),
            "alt+shift+meta?+char:u+20");
  EXPECT_EQ(key_combo_spec_text(chr('Z')), "char:Z");
  EXPECT_EQ(key_combo_spec_text(chr(U'\U0001F600')), "char:u+1f600");
  // A key without a name in the vocabulary has no spec text, so the writer returns nothing rather
  // than text that would not read back.
  EXPECT_EQ(key_combo_spec_text(named(NamedKey::BrowserBack)), std::nullopt);
  EXPECT_EQ(key_combo_spec_text(code(KeyCode::IntlYen)), std::nullopt);

  // Every key of the vocabulary, in every modifier state, reads back as itself.
  std::vector<KeyCombo> keys;
  for (int k = 0; k <= static_cast<int>(NamedKey::F35); ++k) {
    keys.push_back(named(static_cast<NamedKey>(k)));
  }
  // Covers every value of the low byte; values without a name in the vocabulary are skipped in the
  // loop below.
  for (int k = 0; k < 256; ++k) keys.push_back(code(static_cast<KeyCode>(k)));
  for (char32_t c : {U'0', U'9', U'a', U'Z', U' ', U'+', U'?', U'ß', U'\u00A0', U'\U0010FFFF'}) {
    keys.push_back(chr(c));
  }
  int written = 0;
  // Taken by value, because the modifier fields are overwritten on each pass.
  for (KeyCombo combo : keys) {
    for (MS state : {MS::Either, MS::Down, MS::Up}) {
      // Ctrl and Meta go through all three states, while Shift and Alt are set to differ from
      // them, so a mix-up between modifiers would show in the comparison.
      combo.ctrl = state;
      combo.shift = state == MS::Up ? MS::Either : MS::Up;
      combo.alt = state == MS::Down ? MS::Either : MS::Down;
      combo.meta = state;
      const auto spec = key_combo_spec_text(combo);
      if (!spec) continue;
      ++written;
      EXPECT_EQ(parse_key_spec(*spec), combo) << *spec;
    }
  }
  // 44 named keys, 102 codes and the 10 characters, three times each.
  EXPECT_EQ(written, (44 + 102 + 10) * 3);
}

TEST(KeyComboText, SpellsModifiersAndKeysPerStyle) {
  struct Case {
    const char* spec;
    KeyDisplayStyle style;
    const char* expected;
  };
  // Optional modifiers are left out of the display, so ctrl+shift?+char:+ shows as Ctrl++. The
  // Meta key reads Win, Super, Meta or ⌘ by style. A key can differ by kind: named Home has a
  // glyph, while code Home keeps its word.
  const Case cases[] = {
      {"ctrl+shift+char:c", KeyDisplayStyle::Windows, "Ctrl+Shift+C"},
      {"ctrl+shift+char:c", KeyDisplayStyle::Glyphs, "⌃⇧C"},
      {"ctrl+shift?+char:+", KeyDisplayStyle::Windows, "Ctrl++"},
      {"named:Escape", KeyDisplayStyle::Windows, "Esc"},
      {"named:Escape", KeyDisplayStyle::Glyphs, "⎋"},
      {"ctrl+alt+shift+meta+char:u+20", KeyDisplayStyle::Windows, "Ctrl+Alt+Shift+Win+Space"},
      {"alt+meta+named:PageDown", KeyDisplayStyle::Super, "Alt+Super+Page Down"},
      {"meta+named:PageDown", KeyDisplayStyle::Glyphs, "⌘⇟"},
      {"meta+named:F5", KeyDisplayStyle::Meta, "Meta+F5"},
      {"ctrl?+alt?+shift?+meta?+named:Copy", KeyDisplayStyle::Windows, "Copy"},
      {"ctrl+code:Equal", KeyDisplayStyle::Windows, "Ctrl+="},
      {"code:Numpad7", KeyDisplayStyle::Windows, "Num 7"},
      {"code:NumpadAdd", KeyDisplayStyle::Glyphs, "Num +"},
      {"code:KeyL", KeyDisplayStyle::Windows, "L"},
      {"code:KeyA", KeyDisplayStyle::Windows, "KeyA"},
      {"code:Tab", KeyDisplayStyle::Glyphs, "⇥"},
      {"code:Home", KeyDisplayStyle::Glyphs, "Home"},
      {"named:Home", KeyDisplayStyle::Glyphs, "↖"},
      {"named:ArrowLeft", KeyDisplayStyle::Windows, "Left"},
      {"named:ContextMenu", KeyDisplayStyle::Windows, "ContextMenu"},
      {"char:é", KeyDisplayStyle::Windows, "é"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(key_combo_text(*parse_key_spec(c.spec), c.style), c.expected) << c.spec;
  }
  // Built directly, since BrowserBack has no spec to parse; the display falls back to the key's
  // own name.
  EXPECT_EQ(key_combo_text(named(NamedKey::BrowserBack), KeyDisplayStyle::Windows),
            "BrowserBack");
}

TEST(DedupKeyCombos, KeepsFirstOccurrencesInOrderWithExactEquality) {
  const KeyCombo a = *parse_key_spec("ctrl+char:a");
  const KeyCombo a_either = *parse_key_spec("ctrl+shift?+char:a");
  const KeyCombo b = *parse_key_spec("named:F2");
  // The Shift-optional entry would match the same presses as the first one, but it is a different
  // value and stays. Only the exact repeats of a and b are dropped.
  EXPECT_EQ(dedup_key_combos({a, b, a_either, a, b}), (std::vector<KeyCombo>{a, b, a_either}));
  EXPECT_TRUE(dedup_key_combos({}).empty());
}

}  // namespace
}  // namespace vexa::app
