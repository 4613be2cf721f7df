// The keyboard vocabulary of window events: logical keys (what the layout names the key),
// physical key codes (where it sits on the keyboard), key locations and the modifier mask, and
// KeyEvent, the record a key press or release becomes. The window host fills them in; the
// input code matches and encodes them.
#pragma once

#include <concepts>
#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

namespace vexa::app {

// Modifier mask bits, as WindowEvent::ModifiersChanged carries them. AltGr on a layout that
// has it reports neither Ctrl nor Alt.
namespace modifier {
inline constexpr std::uint32_t shift = 1u << 0;
inline constexpr std::uint32_t ctrl = 1u << 1;
inline constexpr std::uint32_t alt = 1u << 2;
inline constexpr std::uint32_t meta = 1u << 3;  // the logo (Super) key
}  // namespace modifier

// Named keys of the UI Events key vocabulary; the values are fixed (F1 is 272, F35 is 306).
enum class NamedKey : std::uint16_t {
  Unidentified, Alt, AltGraph, CapsLock, Control, Fn, FnLock, Meta, NumLock, ScrollLock, Shift,
  Symbol, SymbolLock, Hyper, Super, Enter, Tab, ArrowDown, ArrowLeft, ArrowRight, ArrowUp, End,
  Home, PageDown, PageUp, Backspace, Clear, Copy, CrSel, Cut, Delete, EraseEof, ExSel, Insert,
  Paste, Redo, Undo, Accept, Again, Attn, Cancel, ContextMenu, Escape, Execute, Find, Help, Pause,
  Play, Props, Select, ZoomIn, ZoomOut, BrightnessDown, BrightnessUp, Eject, LogOff, Power,
  PowerOff, PrintScreen, Hibernate, Standby, WakeUp, AllCandidates, Alphanumeric, CodeInput,
  Compose, Convert, Dead, FinalMode, GroupFirst, GroupLast, GroupNext, GroupPrevious, ModeChange,
  NextCandidate, NonConvert, PreviousCandidate, Process, SingleCandidate, HangulMode, HanjaMode,
  JunjaMode, Eisu, Hankaku, Hiragana, HiraganaKatakana, KanaMode, KanjiMode, Katakana, Romaji,
  Zenkaku, ZenkakuHankaku, Soft1, Soft2, Soft3, Soft4, ChannelDown, ChannelUp, Close, MailForward,
  MailReply, MailSend, MediaClose, MediaFastForward, MediaPause, MediaPlay, MediaPlayPause,
  MediaRecord, MediaRewind, MediaStop, MediaTrackNext, MediaTrackPrevious, New, Open, Print, Save,
  SpellCheck, Key11, Key12, AudioBalanceLeft, AudioBalanceRight, AudioBassBoostDown,
  AudioBassBoostToggle, AudioBassBoostUp, AudioFaderFront, AudioFaderRear, AudioSurroundModeNext,
  AudioTrebleDown, AudioTrebleUp, AudioVolumeDown, AudioVolumeUp, AudioVolumeMute,
  MicrophoneToggle, MicrophoneVolumeDown, MicrophoneVolumeUp, MicrophoneVolumeMute,
  SpeechCorrectionList, SpeechInputToggle, LaunchApplication1, LaunchApplication2, LaunchCalendar,
  LaunchContacts, LaunchMail, LaunchMediaPlayer, LaunchMusicPlayer, LaunchPhone, LaunchScreenSaver,
  LaunchSpreadsheet, LaunchWebBrowser, LaunchWebCam, LaunchWordProcessor, BrowserBack,
  BrowserFavorites, BrowserForward, BrowserHome, BrowserRefresh, BrowserSearch, BrowserStop,
  AppSwitch, Call, Camera, CameraFocus, EndCall, GoBack, GoHome, HeadsetHook, LastNumberRedial,
  Notification, MannerMode, VoiceDial, TV, TV3DMode, TVAntennaCable, TVAudioDescription,
  TVAudioDescriptionMixDown, TVAudioDescriptionMixUp, TVContentsMenu, TVDataService, TVInput,
  TVInputComponent1, TVInputComponent2, TVInputComposite1, TVInputComposite2, TVInputHDMI1,
  TVInputHDMI2, TVInputHDMI3, TVInputHDMI4, TVInputVGA1, TVMediaContext, TVNetwork, TVNumberEntry,
  TVPower, TVRadioService, TVSatellite, TVSatelliteBS, TVSatelliteCS, TVSatelliteToggle,
  TVTerrestrialAnalog, TVTerrestrialDigital, TVTimer, AVRInput, AVRPower, ColorF0Red, ColorF1Green,
  ColorF2Yellow, ColorF3Blue, ColorF4Grey, ColorF5Brown, ClosedCaptionToggle, Dimmer, DisplaySwap,
  DVR, Exit, FavoriteClear0, FavoriteClear1, FavoriteClear2, FavoriteClear3, FavoriteRecall0,
  FavoriteRecall1, FavoriteRecall2, FavoriteRecall3, FavoriteStore0, FavoriteStore1,
  FavoriteStore2, FavoriteStore3, Guide, GuideNextDay, GuidePreviousDay, Info, InstantReplay, Link,
  ListProgram, LiveContent, Lock, MediaApps, MediaAudioTrack, MediaLast, MediaSkipBackward,
  MediaSkipForward, MediaStepBackward, MediaStepForward, MediaTopMenu, NavigateIn, NavigateNext,
  NavigateOut, NavigatePrevious, NextFavoriteChannel, NextUserProfile, OnDemand, Pairing, PinPDown,
  PinPMove, PinPToggle, PinPUp, PlaySpeedDown, PlaySpeedReset, PlaySpeedUp, RandomToggle,
  RcLowBattery, RecordSpeedNext, RfBypass, ScanChannelsToggle, ScreenModeNext, Settings,
  SplitScreenToggle, STBInput, STBPower, Subtitle, Teletext, VideoModeNext, Wink, ZoomToggle, F1,
  F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12, F13, F14, F15, F16, F17, F18, F19, F20, F21, F22,
  F23, F24, F25, F26, F27, F28, F29, F30, F31, F32, F33, F34, F35,
};

static_assert(static_cast<int>(NamedKey::Enter) == 15 && static_cast<int>(NamedKey::Escape) == 42);
static_assert(static_cast<int>(NamedKey::F1) == 272 && static_cast<int>(NamedKey::F35) == 306);

// Physical keys of the UI Events code vocabulary, with the values the window host produces.
enum class KeyCode : std::uint8_t {
  Backquote = 0,
  Backslash = 1,
  BracketLeft = 2,
  BracketRight = 3,
  Comma = 4,
  Digit0 = 5,
  Digit1 = 6,
  Digit2 = 7,
  Digit3 = 8,
  Digit4 = 9,
  Digit5 = 10,
  Digit6 = 11,
  Digit7 = 12,
  Digit8 = 13,
  Digit9 = 14,
  Equal = 15,
  IntlBackslash = 16,
  IntlRo = 17,
  IntlYen = 18,
  KeyA = 19,
  KeyB = 20,
  KeyC = 21,
  KeyD = 22,
  KeyE = 23,
  KeyF = 24,
  KeyG = 25,
  KeyH = 26,
  KeyI = 27,
  KeyJ = 28,
  KeyK = 29,
  KeyL = 30,
  KeyM = 31,
  KeyN = 32,
  KeyO = 33,
  KeyP = 34,
  KeyQ = 35,
  KeyR = 36,
  KeyS = 37,
  KeyT = 38,
  KeyU = 39,
  KeyV = 40,
  KeyW = 41,
  KeyX = 42,
  KeyY = 43,
  KeyZ = 44,
  Minus = 45,
  Period = 46,
  Quote = 47,
  Semicolon = 48,
  Slash = 49,
  AltLeft = 50,
  AltRight = 51,
  Backspace = 52,
  CapsLock = 53,
  ContextMenu = 54,
  ControlLeft = 55,
  ControlRight = 56,
  Enter = 57,
  MetaLeft = 58,
  MetaRight = 59,
  ShiftLeft = 60,
  ShiftRight = 61,
  Space = 62,
  Tab = 63,
  Convert = 64,
  KanaMode = 65,
  Lang1 = 66,
  Lang2 = 67,
  Lang3 = 68,
  Lang4 = 69,
  NonConvert = 71,
  Delete = 72,
  End = 73,
  Help = 74,
  Home = 75,
  Insert = 76,
  PageDown = 77,
  PageUp = 78,
  ArrowDown = 79,
  ArrowLeft = 80,
  ArrowRight = 81,
  ArrowUp = 82,
  NumLock = 83,
  Numpad0 = 84,
  Numpad1 = 85,
  Numpad2 = 86,
  Numpad3 = 87,
  Numpad4 = 88,
  Numpad5 = 89,
  Numpad6 = 90,
  Numpad7 = 91,
  Numpad8 = 92,
  Numpad9 = 93,
  NumpadAdd = 94,
  NumpadComma = 98,
  NumpadDecimal = 99,
  NumpadDivide = 100,
  NumpadEnter = 101,
  NumpadEqual = 102,
  NumpadMultiply = 109,
  NumpadSubtract = 113,
  Escape = 114,
  PrintScreen = 117,
  ScrollLock = 118,
  Pause = 119,
  BrowserBack = 120,
  BrowserFavorites = 121,
  BrowserForward = 122,
  BrowserHome = 123,
  BrowserRefresh = 124,
  BrowserSearch = 125,
  BrowserStop = 126,
  Eject = 127,
  LaunchApp1 = 128,
  LaunchApp2 = 129,
  LaunchMail = 130,
  MediaPlayPause = 131,
  MediaSelect = 132,
  MediaStop = 133,
  MediaTrackNext = 134,
  MediaTrackPrevious = 135,
  Power = 136,
  Sleep = 137,
  AudioVolumeDown = 138,
  AudioVolumeMute = 139,
  AudioVolumeUp = 140,
  WakeUp = 141,
  Copy = 149,
  Cut = 150,
  Paste = 153,
  Undo = 156,
  F1 = 160,
  F2 = 161,
  F3 = 162,
  F4 = 163,
  F5 = 164,
  F6 = 165,
  F7 = 166,
  F8 = 167,
  F9 = 168,
  F10 = 169,
  F11 = 170,
  F12 = 171,
  F13 = 172,
  F14 = 173,
  F15 = 174,
  F16 = 175,
  F17 = 176,
  F18 = 177,
  F19 = 178,
  F20 = 179,
  F21 = 180,
  F22 = 181,
  F23 = 182,
  F24 = 183,
  Unidentified = 255,
};

enum class KeyLocation : std::uint8_t {
  Standard = 0,
  Left = 1,
  Right = 2,
  Numpad = 3,
};

struct LogicalKey {
  struct Named {
    NamedKey key = NamedKey::Unidentified;

    friend bool operator==(const Named&, const Named&) = default;
  };
  struct Character {
    std::string text;

    friend bool operator==(const Character&, const Character&) = default;
  };
  // A dead key: the character it will combine with the next key.
  struct Dead {
    char32_t character = 0;

    friend bool operator==(const Dead&, const Dead&) = default;
  };
  struct Unidentified {
    friend bool operator==(const Unidentified&, const Unidentified&) = default;
  };

  using Value = std::variant<Named, Character, Dead, Unidentified>;

  // Out of line: the variant's copies, moves, destruction and comparison are instantiated
  // once, in key_event.cpp, not in every file that includes this header.
  LogicalKey();
  LogicalKey(const LogicalKey&);
  LogicalKey(LogicalKey&&) noexcept;
  LogicalKey& operator=(const LogicalKey&);
  LogicalKey& operator=(LogicalKey&&) noexcept;
  ~LogicalKey();
  template <class T>
    requires(!std::same_as<std::remove_cvref_t<T>, LogicalKey> && std::constructible_from<Value, T>)
  LogicalKey(T&& key) : value(std::forward<T>(key)) {}  // NOLINT: implicit by design

  Value value{Unidentified{}};

  bool operator==(const LogicalKey&) const;
};

struct KeyEvent {
  // What the key types, ignoring Ctrl and Alt; only on presses.
  std::optional<std::string> text;
  // What it types with every held modifier applied (Ctrl+C gives U+0003); falls back to text.
  std::optional<std::string> text_with_all_modifiers;
  LogicalKey key;
  LogicalKey key_without_modifiers;
  bool released = false;
  bool repeat = false;  // auto-repeat of a held key; presses only
  KeyLocation location = KeyLocation::Standard;
  KeyCode physical_key = KeyCode::Unidentified;

  friend bool operator==(const KeyEvent&, const KeyEvent&) = default;
};

}  // namespace vexa::app
