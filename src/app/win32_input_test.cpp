#include "app/input/win32_input.h"

#include <gtest/gtest.h>

#include "app/model/testing/key_events.h"

namespace vexa::app {
namespace {

using testing::char_key;
using testing::named_key;
using testing::released;
using testing::repeated;

KeyEvent modifier_key(NamedKey key, KeyCode code) { return named_key(key, code); }

const KeyEvent kLeftCtrl = modifier_key(NamedKey::Control, KeyCode::ControlLeft);
const KeyEvent kRightCtrl = modifier_key(NamedKey::Control, KeyCode::ControlRight);
const KeyEvent kLeftShift = modifier_key(NamedKey::Shift, KeyCode::ShiftLeft);
const KeyEvent kRightAlt = modifier_key(NamedKey::AltGraph, KeyCode::AltRight);
const KeyEvent kCapsLock = named_key(NamedKey::CapsLock, KeyCode::CapsLock);
const KeyEvent kNumLock = named_key(NamedKey::NumLock, KeyCode::NumLock);

struct Case {
  const char* what;
  std::vector<KeyEvent> held_before;  // observed first, in order
  KeyEvent event;
  std::optional<std::string> expected;
};

KeyEvent with_base(KeyEvent event, std::string base) {
  event.key_without_modifiers.value = LogicalKey::Character{std::move(base)};
  return event;
}

TEST(Win32Input, EncodesKeyRecordsFromTheTrackedState) {
  KeyEvent ctrl_c = char_key("c", KeyCode::KeyC);
  ctrl_c.text_with_all_modifiers = "\x03";
  KeyEvent shifted_a = with_base(char_key("A", KeyCode::KeyA), "a");
  KeyEvent two_units = char_key("a", KeyCode::KeyA, std::string("ab"));
  KeyEvent emoji = char_key("\U0001F600", KeyCode::KeyE);
  KeyEvent enter = named_key(NamedKey::Enter, KeyCode::Enter);
  enter.text = "\r";
  KeyEvent clear = named_key(NamedKey::Clear, KeyCode::Numpad5);
  const Case cases[] = {
      {"a", {}, char_key("a", KeyCode::KeyA), "\x1b[65;30;97;1;0;1_"},
      {"a released: the character comes from the layout", {}, released(char_key("a", KeyCode::KeyA)),
       "\x1b[65;30;97;0;0;1_"},
      {"shift+a", {kLeftShift}, shifted_a, "\x1b[65;30;65;1;16;1_"},
      {"ctrl+c", {kLeftCtrl}, ctrl_c, "\x1b[67;46;3;1;8;1_"},
      {"ctrl+c released", {kLeftCtrl}, released(ctrl_c), "\x1b[67;46;3;0;8;1_"},
      {"right alt with caps lock on", {kCapsLock, released(kCapsLock)}, kRightAlt,
       "\x1b[18;56;0;1;385;1_"},
      {"left ctrl itself", {}, kLeftCtrl, "\x1b[17;29;0;1;8;1_"},
      {"left ctrl released", {kLeftCtrl}, released(kLeftCtrl), "\x1b[17;29;0;0;0;1_"},
      {"right ctrl", {}, kRightCtrl, "\x1b[17;29;0;1;260;1_"},
      {"numpad 5 with num lock on", {kNumLock, released(kNumLock)},
       char_key("5", KeyCode::Numpad5), "\x1b[101;76;53;1;32;1_"},
      {"numpad 5 with num lock off", {}, clear, "\x1b[101;76;0;1;0;1_"},
      {"arrow up is enhanced", {}, named_key(NamedKey::ArrowUp, KeyCode::ArrowUp),
       "\x1b[38;72;0;1;256;1_"},
      {"enter", {}, enter, "\x1b[13;28;13;1;0;1_"},
      {"a QWERTZ layout's z", {}, char_key("z", KeyCode::KeyY), "\x1b[90;21;122;1;0;1_"},
      {"two characters: the layout's", {}, two_units, "\x1b[65;30;97;1;0;1_"},
      {"beyond the basic plane", {}, emoji, "\x1b[69;18;0;1;0;1_"},
      {"left logo key", {}, named_key(NamedKey::Meta, KeyCode::MetaLeft), std::nullopt},
      {"left logo key released", {}, released(named_key(NamedKey::Meta, KeyCode::MetaLeft)),
       std::nullopt},
      {"no scan code", {}, named_key(NamedKey::Help, KeyCode::Help), std::nullopt},
      {"no virtual key", {}, named_key(NamedKey::Power, KeyCode::Power), std::nullopt},
      {"unidentified", {}, char_key("a"), std::nullopt},
  };
  for (const Case& c : cases) {
    Win32KeyboardState state;
    for (const KeyEvent& held : c.held_before) state.observe(held);
    EXPECT_EQ(state.encode(c.event), c.expected) << c.what;
  }
}

TEST(Win32Input, LocksToggleOnPressesOnly) {
  Win32KeyboardState state;
  const KeyEvent a = char_key("a", KeyCode::KeyA);
  state.observe(kCapsLock);
  state.observe(repeated(kCapsLock));
  state.observe(released(kCapsLock));
  EXPECT_EQ(state.encode(a), "\x1b[65;30;97;1;128;1_");
  state.observe(kCapsLock);
  state.observe(released(kCapsLock));
  EXPECT_EQ(state.encode(a), "\x1b[65;30;97;1;0;1_");
}

TEST(Win32Input, ModifierReleasesComeInFixedOrderEachSeeingTheOnesBefore) {
  Win32KeyboardState both_ctrl;
  both_ctrl.observe(kRightCtrl);
  both_ctrl.observe(kLeftCtrl);
  EXPECT_EQ(both_ctrl.modifier_release(), "\x1b[17;29;0;0;4;1_\x1b[17;29;0;0;256;1_");
  // The tracked keys stay held: the keys are still down on the keyboard.
  EXPECT_EQ(both_ctrl.modifier_release(), "\x1b[17;29;0;0;4;1_\x1b[17;29;0;0;256;1_");

  Win32KeyboardState three;
  three.observe(kRightAlt);
  three.observe(kLeftShift);
  three.observe(kLeftCtrl);
  EXPECT_EQ(three.modifier_release(),
            "\x1b[17;29;0;0;17;1_"   // left Control: Shift and right Alt still down
            "\x1b[16;42;0;0;1;1_"    // left Shift
            "\x1b[18;56;0;0;256;1_"  // right Alt
  );

  Win32KeyboardState none;
  none.observe(kLeftCtrl);
  none.observe(released(kLeftCtrl));
  EXPECT_EQ(none.modifier_release(), "");
}

TEST(Win32Input, TheModifierMaskCorrectsMissedReleases) {
  Win32KeyboardState state;
  state.observe(kLeftCtrl);
  state.observe(kLeftShift);
  state.sync_modifiers(modifier::shift);
  EXPECT_EQ(state.modifier_release(), "\x1b[16;42;0;0;0;1_");
  // A modifier held since before the window had the keyboard counts as the left one.
  state.sync_modifiers(modifier::shift | modifier::alt);
  EXPECT_EQ(state.modifier_release(), "\x1b[16;42;0;0;2;1_\x1b[18;56;0;0;0;1_");
  state.release_all();
  EXPECT_EQ(state.modifier_release(), "");
}

}  // namespace
}  // namespace vexa::app
