/*
 * Turns key enum values into names and back, using two constexpr tables of string literals. Named
 * keys have a dense table in which an enumerator's value is the index of its name. Key codes have
 * a sparse list of value and name pairs, expanded at compile time into 256 slots so that a lookup
 * by code is a single index. Name to value is a linear scan of the dense table or the pair list.
 * The display functions swap in label text for some keys and pass the rest to the name functions.
 * Returned views point at literals, so they stay valid for the whole run.
 */
#include "app/model/key_names.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>

namespace vexa::app {

namespace {

// In NamedKey order.
constexpr std::string_view kNamedKeyNames[] = {
    "Unidentified", "Alt", "AltGraph", "CapsLock", "Control", "Fn", "FnLock", "Meta", "NumLock",
    "ScrollLock", "Shift", "Symbol", "SymbolLock", "Hyper", "Super", "Enter", "Tab", "ArrowDown",
    "ArrowLeft", "ArrowRight", "ArrowUp", "End", "Home", "PageDown", "PageUp", "Backspace",
    "Clear", "Copy", "CrSel", "Cut", "Delete", "EraseEof", "ExSel", "Insert", "Paste", "Redo",
    "Undo", "Accept", "Again", "Attn", "Cancel", "ContextMenu", "Escape", "Execute", "Find",
    "Help", "Pause", "Play", "Props", "Select", "ZoomIn", "ZoomOut", "BrightnessDown",
    "BrightnessUp", "Eject", "LogOff", "Power", "PowerOff", "PrintScreen", "Hibernate", "Standby",
    "WakeUp", "AllCandidates", "Alphanumeric", "CodeInput", "Compose", "Convert", "Dead",
    "FinalMode", "GroupFirst", "GroupLast", "GroupNext", "GroupPrevious", "ModeChange",
    "NextCandidate", "NonConvert", "PreviousCandidate", "Process", "SingleCandidate",
    "HangulMode", "HanjaMode", "JunjaMode", "Eisu", "Hankaku", "Hiragana", "HiraganaKatakana",
    "KanaMode", "KanjiMode", "Katakana", "Romaji", "Zenkaku", "ZenkakuHankaku", "Soft1", "Soft2",
    "Soft3", "Soft4", "ChannelDown", "ChannelUp", "Close", "MailForward", "MailReply", "MailSend",
    "MediaClose", "MediaFastForward", "MediaPause", "MediaPlay", "MediaPlayPause", "MediaRecord",
    "MediaRewind", "MediaStop", "MediaTrackNext", "MediaTrackPrevious", "New", "Open", "Print",
    "Save", "SpellCheck", "Key11", "Key12", "AudioBalanceLeft", "AudioBalanceRight",
    "AudioBassBoostDown", "AudioBassBoostToggle", "AudioBassBoostUp", "AudioFaderFront",
    "AudioFaderRear", "AudioSurroundModeNext", "AudioTrebleDown", "AudioTrebleUp",
    "AudioVolumeDown", "AudioVolumeUp", "AudioVolumeMute", "MicrophoneToggle",
    "MicrophoneVolumeDown", "MicrophoneVolumeUp", "MicrophoneVolumeMute", "SpeechCorrectionList",
    "SpeechInputToggle", "LaunchApplication1", "LaunchApplication2", "LaunchCalendar",
    "LaunchContacts", "LaunchMail", "LaunchMediaPlayer", "LaunchMusicPlayer", "LaunchPhone",
    "LaunchScreenSaver", "LaunchSpreadsheet", "LaunchWebBrowser", "LaunchWebCam",
    "LaunchWordProcessor", "BrowserBack", "BrowserFavorites", "BrowserForward", "BrowserHome",
    "BrowserRefresh", "BrowserSearch", "BrowserStop", "AppSwitch", "Call", "Camera",
    "CameraFocus", "EndCall", "GoBack", "GoHome", "HeadsetHook", "LastNumberRedial",
    "Notification", "MannerMode", "VoiceDial", "TV", "TV3DMode", "TVAntennaCable",
    "TVAudioDescription", "TVAudioDescriptionMixDown", "TVAudioDescriptionMixUp",
    "TVContentsMenu", "TVDataService", "TVInput", "TVInputComponent1", "TVInputComponent2",
    "TVInputComposite1", "TVInputComposite2", "TVInputHDMI1", "TVInputHDMI2", "TVInputHDMI3",
    "TVInputHDMI4", "TVInputVGA1", "TVMediaContext", "TVNetwork", "TVNumberEntry", "TVPower",
    "TVRadioService", "TVSatellite", "TVSatelliteBS", "TVSatelliteCS", "TVSatelliteToggle",
    "TVTerrestrialAnalog", "TVTerrestrialDigital", "TVTimer", "AVRInput", "AVRPower",
    "ColorF0Red", "ColorF1Green", "ColorF2Yellow", "ColorF3Blue", "ColorF4Grey", "ColorF5Brown",
    "ClosedCaptionToggle", "Dimmer", "DisplaySwap", "DVR", "Exit", "FavoriteClear0",
    "FavoriteClear1", "FavoriteClear2", "FavoriteClear3", "FavoriteRecall0", "FavoriteRecall1",
    "FavoriteRecall2", "FavoriteRecall3", "FavoriteStore0", "FavoriteStore1", "FavoriteStore2",
    "FavoriteStore3", "Guide", "GuideNextDay", "GuidePreviousDay", "Info", "InstantReplay",
    "Link", "ListProgram", "LiveContent", "Lock", "MediaApps", "MediaAudioTrack", "MediaLast",
    "MediaSkipBackward", "MediaSkipForward", "MediaStepBackward", "MediaStepForward",
    "MediaTopMenu", "NavigateIn", "NavigateNext", "NavigateOut", "NavigatePrevious",
    "NextFavoriteChannel", "NextUserProfile", "OnDemand", "Pairing", "PinPDown", "PinPMove",
    "PinPToggle", "PinPUp", "PlaySpeedDown", "PlaySpeedReset", "PlaySpeedUp", "RandomToggle",
    "RcLowBattery", "RecordSpeedNext", "RfBypass", "ScanChannelsToggle", "ScreenModeNext",
    "Settings", "SplitScreenToggle", "STBInput", "STBPower", "Subtitle", "Teletext",
    "VideoModeNext", "Wink", "ZoomToggle", "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9",
    "F10", "F11", "F12", "F13", "F14", "F15", "F16", "F17", "F18", "F19", "F20", "F21", "F22",
    "F23", "F24", "F25", "F26", "F27", "F28", "F29", "F30", "F31", "F32", "F33", "F34", "F35",
};
// Ties the table's length to the last enumerator, so a name added or dropped without its
// enumerator stops the build. It compares only the count: two swapped names still compile, so new
// names must go in at their enumerator's position.
static_assert(std::size(kNamedKeyNames) == static_cast<std::size_t>(NamedKey::F35) + 1);

// Each number is the KeyCode value that goes with the name, because both lookup directions cast
// between the two. The numbers have gaps, 70 and 95 to 97 among them, which is why the value is
// written out here instead of being taken from the position.
constexpr std::pair<std::uint8_t, std::string_view> kKeyCodeNames[] = {
    {0, "Backquote"}, {1, "Backslash"}, {2, "BracketLeft"}, {3, "BracketRight"}, {4, "Comma"},
    {5, "Digit0"}, {6, "Digit1"}, {7, "Digit2"}, {8, "Digit3"}, {9, "Digit4"}, {10, "Digit5"},
    {11, "Digit6"}, {12, "Digit7"}, {13, "Digit8"}, {14, "Digit9"}, {15, "Equal"},
    {16, "IntlBackslash"}, {17, "IntlRo"}, {18, "IntlYen"}, {19, "KeyA"}, {20, "KeyB"},
    {21, "KeyC"}, {22, "KeyD"}, {23, "KeyE"}, {24, "KeyF"}, {25, "KeyG"}, {26, "KeyH"},
    {27, "KeyI"}, {28, "KeyJ"}, {29, "KeyK"}, {30, "KeyL"}, {31, "KeyM"}, {32, "KeyN"},
    {33, "KeyO"}, {34, "KeyP"}, {35, "KeyQ"}, {36, "KeyR"}, {37, "KeyS"}, {38, "KeyT"},
    {39, "KeyU"}, {40, "KeyV"}, {41, "KeyW"}, {42, "KeyX"}, {43, "KeyY"}, {44, "KeyZ"},
    {45, "Minus"}, {46, "Period"}, {47, "Quote"}, {48, "Semicolon"}, {49, "Slash"},
    {50, "AltLeft"}, {51, "AltRight"}, {52, "Backspace"}, {53, "CapsLock"}, {54, "ContextMenu"},
    {55, "ControlLeft"}, {56, "ControlRight"}, {57, "Enter"}, {58, "MetaLeft"}, {59, "MetaRight"},
    {60, "ShiftLeft"}, {61, "ShiftRight"}, {62, "Space"}, {63, "Tab"}, {64, "Convert"},
    {65, "KanaMode"}, {66, "Lang1"}, {67, "Lang2"}, {68, "Lang3"}, {69, "Lang4"},
    {71, "NonConvert"}, {72, "Delete"}, {73, "End"}, {74, "Help"}, {75, "Home"}, {76, "Insert"},
    {77, "PageDown"}, {78, "PageUp"}, {79, "ArrowDown"}, {80, "ArrowLeft"}, {81, "ArrowRight"},
    {82, "ArrowUp"}, {83, "NumLock"}, {84, "Numpad0"}, {85, "Numpad1"}, {86, "Numpad2"},
    {87, "Numpad3"}, {88, "Numpad4"}, {89, "Numpad5"}, {90, "Numpad6"}, {91, "Numpad7"},
    {92, "Numpad8"}, {93, "Numpad9"}, {94, "NumpadAdd"}, {98, "NumpadComma"},
    {99, "NumpadDecimal"}, {100, "NumpadDivide"}, {101, "NumpadEnter"}, {102, "NumpadEqual"},
    {109, "NumpadMultiply"}, {113, "NumpadSubtract"}, {114, "Escape"}, {117, "PrintScreen"},
    {118, "ScrollLock"}, {119, "Pause"}, {120, "BrowserBack"}, {121, "BrowserFavorites"},
    {122, "BrowserForward"}, {123, "BrowserHome"}, {124, "BrowserRefresh"},
    {125, "BrowserSearch"}, {126, "BrowserStop"}, {127, "Eject"}, {128, "LaunchApp1"},
    {129, "LaunchApp2"}, {130, "LaunchMail"}, {131, "MediaPlayPause"}, {132, "MediaSelect"},
    {133, "MediaStop"}, {134, "MediaTrackNext"}, {135, "MediaTrackPrevious"}, {136, "Power"},
    {137, "Sleep"}, {138, "AudioVolumeDown"}, {139, "AudioVolumeMute"}, {140, "AudioVolumeUp"},
    {141, "WakeUp"}, {149, "Copy"}, {150, "Cut"}, {153, "Paste"}, {156, "Undo"}, {160, "F1"},
    {161, "F2"}, {162, "F3"}, {163, "F4"}, {164, "F5"}, {165, "F6"}, {166, "F7"}, {167, "F8"},
    {168, "F9"}, {169, "F10"}, {170, "F11"}, {171, "F12"}, {172, "F13"}, {173, "F14"},
    {174, "F15"}, {175, "F16"}, {176, "F17"}, {177, "F18"}, {178, "F19"}, {179, "F20"},
    {180, "F21"}, {181, "F22"}, {182, "F23"}, {183, "F24"}, {255, "Unidentified"},
};

// Covers all 256 values a std::uint8_t can hold, so the result can be indexed by a cast code
// without a range check.
constexpr std::array<std::string_view, 256> code_name_table() {
  std::array<std::string_view, 256> table{};
  // The default goes in first and the known names overwrite it. Slot 19 ends up as "KeyA", while
  // slot 70, which has no pair, keeps "Unidentified" instead of an empty view.
  for (auto& name : table) name = "Unidentified";
  for (const auto& [code, name] : kKeyCodeNames) table[code] = name;
  return table;
}

// Being constexpr, the table is built during compilation and is ready before any dynamic
// initialisation that might ask for a name.
constexpr std::array<std::string_view, 256> kCodeNames = code_name_table();

}  // namespace

// A value past the end of the table gets entry 0, "Unidentified", so the caller receives a
// printable name for any enum value, even one cast from an unknown number.
std::string_view named_key_name(NamedKey key) {
  const auto index = static_cast<std::size_t>(key);
  return index < std::size(kNamedKeyNames) ? kNamedKeyNames[index] : kNamedKeyNames[0];
}

// The cast limits the index to 0 to 255, which is exactly the table's range; values without a key
// were already filled in by code_name_table.
std::string_view key_code_name(KeyCode code) { return kCodeNames[static_cast<std::uint8_t>(code)]; }

// The match is exact and case-sensitive: "ArrowLeft" is found, "arrowleft" is not. Display texts
// that differ from the key's name, such as "Esc", do not convert back, so stored names must come
// from named_key_name. "Unidentified" is itself a valid name and gives the enumerator with value
// 0, not nullopt.
std::optional<NamedKey> named_key_from_name(std::string_view name) {
  for (std::size_t i = 0; i < std::size(kNamedKeyNames); ++i) {
    // The index is the enumerator's value, the inverse of the cast in named_key_name.
    if (kNamedKeyNames[i] == name) return static_cast<NamedKey>(i);
  }
  return std::nullopt;
}

// Scans the pair list and not the expanded table, where "Unidentified" also fills the gaps. The
// name therefore gives 255, its own pair, whereas a scan of the 256 slots would stop at 70, the
// first gap. Code 70 thus goes to "Unidentified" and comes back as 255.
std::optional<KeyCode> key_code_from_name(std::string_view name) {
  for (const auto& [code, code_name] : kKeyCodeNames) {
    if (code_name == name) return static_cast<KeyCode>(code);
  }
  return std::nullopt;
}

std::string_view named_key_display_name(NamedKey key) {
  switch (key) {
    case NamedKey::ArrowDown: return "Down";
    case NamedKey::ArrowLeft: return "Left";
    case NamedKey::ArrowRight: return "Right";
    case NamedKey::ArrowUp: return "Up";
    case NamedKey::PageDown: return "Page Down";
    case NamedKey::PageUp: return "Page Up";
    case NamedKey::Escape: return "Esc";
    // Covers keys whose name already serves as the label, such as "Enter" and "F5", and also
    // out-of-range values, which named_key_name turns into "Unidentified".
    default: return named_key_name(key);
  }
}

std::string_view key_code_display_name(KeyCode code) {
  static constexpr std::string_view kDigits[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
  static constexpr std::string_view kNumpadDigits[] = {"Num 0", "Num 1", "Num 2", "Num 3",
                                                       "Num 4", "Num 5", "Num 6", "Num 7",
                                                       "Num 8", "Num 9"};
  const auto value = static_cast<std::uint8_t>(code);
  // Relies on Digit0 to Digit9 being consecutive and ascending, since the offset from Digit0 is
  // the array index. With the values in the pair list, Digit7 is 12, and 12 - 5 picks "7". The
  // range test keeps the index within 0 to 9.
  if (code >= KeyCode::Digit0 && code <= KeyCode::Digit9) {
    return kDigits[value - static_cast<std::uint8_t>(KeyCode::Digit0)];
  }
  // Works the same way from Numpad0: Numpad3 is 87, and 87 - 84 picks "Num 3". The "Num" prefix
  // keeps these labels distinct from the digit row's.
  if (code >= KeyCode::Numpad0 && code <= KeyCode::Numpad9) {
    return kNumpadDigits[value - static_cast<std::uint8_t>(KeyCode::Numpad0)];
  }
  // Only the listed codes get a text of their own. KeyL shows "L", while a letter without a case,
  // such as KeyA, shows its full code name "KeyA" through the default.
  switch (code) {
    case KeyCode::Comma: return ",";
    case KeyCode::Equal: return "=";
    case KeyCode::KeyL: return "L";
    case KeyCode::Minus: return "-";
    case KeyCode::NumpadAdd: return "Num +";
    case KeyCode::NumpadSubtract: return "Num -";
    default: return key_code_name(code);
  }
}

}  // namespace vexa::app
