/*
 * Checks how key presses edit a text field and which outcome the caller gets back. Most tests
 * start from one field, send keys through edit_text_field and compare the outcome's kind with the
 * field's text and selection afterwards. Masked fields run through the same calls with a flag and
 * must give away neither their text nor their word boundaries. The last test takes printable_text
 * by itself, the filter for characters.
 */
#include "app/input/text_edit_keys.h"

#include <gtest/gtest.h>

#include "app/input/printable_text.h"
#include "app/model/testing/key_events.h"

namespace vexa::app {
namespace {

using base::TextEditOutcome;
using base::TextField;
using Kind = TextEditOutcome::Kind;
using testing::char_key;
using testing::named_key;

constexpr std::uint32_t kShift = modifier::shift;
constexpr std::uint32_t kCtrl = modifier::ctrl;
constexpr std::uint32_t kMeta = modifier::meta;

// "alpha beta gamma" with the caret after "beta".
TextField field_in_middle() {
  // Byte offsets: "alpha" is 0 to 5, "beta" 6 to 10, "gamma" 11 to 16, with a space at 5 and at
  // 10. The expected ranges below build on these.
  TextField field("alpha beta gamma");
  text_field_set_selection(field, 10, 10);
  return field;
}

// Joins kind and text in one pair, so a single EXPECT_EQ checks and prints both.
std::pair<Kind, std::string> parts(const TextEditOutcome& outcome) {
  return {outcome.kind, outcome.text};
}

struct Edit {
  const char* what;
  KeyEvent key;
  std::uint32_t modifiers;
  bool masked;
  Kind kind;
  std::string text_after;
  // Empty when nothing is selected afterwards, whether the caret moved or text was deleted.
  std::optional<base::ByteRange> selection_after;
};

TEST(EditTextField, NamedKeysMoveAndDeleteByCharacterWordOrWhole) {
  const KeyEvent left = named_key(NamedKey::ArrowLeft);
  const KeyEvent right = named_key(NamedKey::ArrowRight);
  const KeyEvent back = named_key(NamedKey::Backspace);
  const KeyEvent del = named_key(NamedKey::Delete);
  // Word keys stop at the near edge of a word: Ctrl+Backspace removes bytes 6 to 10 and leaves two
  // spaces, while Ctrl+Delete takes the space along with "gamma". Masked, the same keys run to the
  // start or end of the field, because stopping at a word would show where the hidden words lie.
  const Edit edits[] = {
      {"left", left, 0, false, Kind::Handled, "alpha beta gamma", std::nullopt},
      {"shift+home selects to the start", named_key(NamedKey::Home), kShift, false, Kind::Handled,
       "alpha beta gamma", base::ByteRange{0, 10}},
      {"ctrl+shift+left selects the word", left, kCtrl | kShift, false, Kind::Handled,
       "alpha beta gamma", base::ByteRange{6, 10}},
      {"ctrl+shift+left masked goes to the start", left, kCtrl | kShift, true, Kind::Handled,
       "alpha beta gamma", base::ByteRange{0, 10}},
      {"ctrl+shift+right masked goes to the end", right, kCtrl | kShift, true, Kind::Handled,
       "alpha beta gamma", base::ByteRange{10, 16}},
      {"backspace", back, 0, false, Kind::Changed, "alpha bet gamma", std::nullopt},
      {"ctrl+backspace deletes the word", back, kCtrl, false, Kind::Changed, "alpha  gamma",
       std::nullopt},
      {"ctrl+backspace masked clears to the start", back, kCtrl, true, Kind::Changed, " gamma",
       std::nullopt},
      {"delete", del, 0, false, Kind::Changed, "alpha betagamma", std::nullopt},
      {"ctrl+delete deletes the next word", del, kCtrl, false, Kind::Changed, "alpha beta",
       std::nullopt},
      {"ctrl+delete masked clears to the end", del, kCtrl, true, Kind::Changed, "alpha beta",
       std::nullopt},
  };
  for (const Edit& e : edits) {
    TextField field = field_in_middle();
    // Set beforehand so that the last check proves the key hid the handles; a field that began
    // without them would pass regardless.
    field.handles_visible = true;
    const TextEditOutcome outcome = edit_text_field(field, e.key, e.modifiers, e.masked);
    EXPECT_EQ(outcome.kind, e.kind) << e.what;
    EXPECT_EQ(text_field_text(field), e.text_after) << e.what;
    EXPECT_EQ(text_field_selection_range(field), e.selection_after) << e.what;
    EXPECT_FALSE(field.handles_visible) << e.what;
  }
}

TEST(EditTextField, MaskedWordDeleteTakesOnlyASelection) {
  TextField field = field_in_middle();
  // Selects "be", which Ctrl+Backspace then removes alone; without a selection a masked field
  // would be cleared back to the start.
  text_field_set_selection(field, 6, 8);
  EXPECT_EQ(edit_text_field(field, named_key(NamedKey::Backspace), kCtrl, true).kind,
            Kind::Changed);
  EXPECT_EQ(text_field_text(field), "alpha ta gamma");

  // With nothing to delete the key is still consumed, but the outcome is not Changed.
  TextField empty;
  EXPECT_EQ(edit_text_field(empty, named_key(NamedKey::Backspace), kCtrl, true).kind,
            Kind::Handled);
}

// One field goes through the whole test, so each step builds on the text, selection and undo
// history the steps before it left.
TEST(EditTextField, CtrlLettersEditAndHandClipboardWorkToTheCaller) {
  TextField field = field_in_middle();
  text_field_set_selection(field, 6, 10);
  EXPECT_EQ(parts(edit_text_field(field, char_key("c"), kCtrl, false)),
            std::make_pair(Kind::Copy, std::string("beta")));
  // Masked text must not reach the clipboard: the key is consumed with no text handed out, and the
  // cut after it leaves the field as it was.
  EXPECT_EQ(parts(edit_text_field(field, char_key("C"), kCtrl | kShift, true)),
            std::make_pair(Kind::Handled, std::string("")));
  EXPECT_EQ(edit_text_field(field, char_key("x"), kCtrl, true).kind, Kind::Handled);
  EXPECT_EQ(text_field_text(field), "alpha beta gamma");
  // A cut removes the text itself and hands it over in the outcome; putting it on the clipboard is
  // left to the caller.
  EXPECT_EQ(parts(edit_text_field(field, char_key("X"), kCtrl, false)),
            std::make_pair(Kind::Cut, std::string("beta")));
  EXPECT_EQ(text_field_text(field), "alpha  gamma");
  // The cut took the selection with it, so cut and copy now have nothing to hand over and must not
  // report an empty text.
  EXPECT_EQ(edit_text_field(field, char_key("x"), kCtrl, false).kind, Kind::Handled);
  EXPECT_EQ(edit_text_field(field, char_key("c"), kCtrl, false).kind, Kind::Handled);

  // The cut is one undo step. Both redo chords are tried, Ctrl+Shift+Z and Ctrl+Y, with an undo
  // between them; the last Ctrl+Y finds nothing left to redo and is merely consumed.
  EXPECT_EQ(edit_text_field(field, char_key("z"), kCtrl, false).kind, Kind::Changed);
  EXPECT_EQ(text_field_text(field), "alpha beta gamma");
  EXPECT_EQ(edit_text_field(field, char_key("Z"), kCtrl | kShift, false).kind, Kind::Changed);
  EXPECT_EQ(text_field_text(field), "alpha  gamma");
  EXPECT_EQ(edit_text_field(field, char_key("z"), kCtrl, false).kind, Kind::Changed);
  EXPECT_EQ(edit_text_field(field, char_key("y"), kCtrl, false).kind, Kind::Changed);
  EXPECT_EQ(text_field_text(field), "alpha  gamma");
  EXPECT_EQ(edit_text_field(field, char_key("y"), kCtrl, false).kind, Kind::Handled);

  EXPECT_EQ(edit_text_field(field, char_key("a"), kCtrl, false).kind, Kind::Handled);
  // 12 bytes: "alpha " and " gamma" with "beta" gone between them.
  EXPECT_EQ(text_field_selection_range(field), (base::ByteRange{0, 12}));
  EXPECT_EQ(edit_text_field(field, char_key("v"), kCtrl, false).kind, Kind::Paste);
  // An unknown letter is passed back, so that the caller can still use the chord as a shortcut.
  EXPECT_EQ(edit_text_field(field, char_key("q"), kCtrl, false).kind, Kind::NotHandled);
}

TEST(EditTextField, TypedTextKeepsOnlyPrintableCharacters) {
  struct Case {
    const char* what;
    KeyEvent key;
    std::uint32_t modifiers;
    Kind kind;
    const char* text_after;
  };
  KeyEvent no_text = char_key("é");
  no_text.text.reset();
  // The text is a control character although the key names "b"; the key's character must win.
  KeyEvent control_text = char_key("b", KeyCode::KeyB, std::string("\x02"));
  const Case cases[] = {
      {"a letter", char_key("x"), 0, Kind::Changed, "x"},
      {"shifted", char_key("X"), kShift, Kind::Changed, "X"},
      {"the key's character when there is no text", no_text, 0, Kind::Changed, "é"},
      {"the key's character when the text is a control", control_text, 0, Kind::Changed, "b"},
      {"Tab", named_key(NamedKey::Tab), 0, Kind::NotHandled, ""},
      {"Enter with its CR", [] {
         KeyEvent enter = named_key(NamedKey::Enter);
         enter.text = std::string("\r");
         return enter;
       }(),
       0, Kind::NotHandled, ""},
      {"with Meta", char_key("x"), kMeta, Kind::NotHandled, ""},
      {"F5", named_key(NamedKey::F5), 0, Kind::NotHandled, ""},
  };
  for (const Case& c : cases) {
    // A fresh field for each case, so an empty text afterwards shows that the key typed nothing.
    TextField field;
    EXPECT_EQ(edit_text_field(field, c.key, c.modifiers, false).kind, c.kind) << c.what;
    EXPECT_EQ(text_field_text(field), c.text_after) << c.what;
  }
}

TEST(PrintableText, KeepsPrintableAsciiAndEverythingFromNoBreakSpaceUp) {
  // Tab, DEL and U+0085 go; the no-break space U+00A0 and the euro sign stay. The literals are
  // split because a hex escape swallows following hex digits: "\x7fc" would be read as one escape.
  EXPECT_EQ(printable_text("a\tb\x7f" "c\xC2\x85" "d\xC2\xA0\xE2\x82\xAC"), "abcd\xC2\xA0\xE2\x82\xAC");
  // A replacement character already in the text is kept, while the stray byte 0xff is dropped and
  // not turned into one.
  EXPECT_EQ(printable_text("\xEF\xBF\xBD ok\xff"), "\xEF\xBF\xBD ok");
  // Just the escape byte is removed; the rest of the colour sequence is printable and stays as
  // text.
  EXPECT_EQ(printable_text("\x1b[31m"), "[31m");
}

}  // namespace
}  // namespace vexa::app
