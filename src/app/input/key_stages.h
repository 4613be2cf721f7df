// The stages a key event is offered to, in their order: the first that takes it ends it.
#pragma once

#include <array>
#include <cstdint>

namespace vexa::app {

enum class KeyStage : std::uint8_t {
  Ime,                // the input method composes
  Back,               // the touch layout's Back key
  TabMove,            // arrows aim, Return drops, Escape puts back a tab moved from its menu
  NoSession,          // nothing to type into
  HeldRelease,        // a layer opened while the key was down: its session gets the release
  Menu,
  TextSelection,      // Ctrl+C and Escape over a dialog's or page's selected text
  Dialog,
  FocusList,
  TabRename,          // the tab's inline rename field
  Page,
  SearchBar,
  BrowserBar,         // the address bar over a browser tab, while it has focus
  TerminalSelection,  // Escape clears the terminal's selection
  Shortcuts,
  PrimaryPaste,       // Shift+Insert, when no shortcut took it, pastes the primary selection
  ShiftSelection,     // Shift alone keeps a selection
  StatusButtons,
  Session,
};

inline constexpr std::array kKeyStages = {
    KeyStage::Ime,           KeyStage::Back,      KeyStage::TabMove,   KeyStage::NoSession,
    KeyStage::HeldRelease,   KeyStage::Menu,      KeyStage::TextSelection,
    KeyStage::Dialog,        KeyStage::FocusList, KeyStage::TabRename,
    KeyStage::Page,          KeyStage::SearchBar,  KeyStage::BrowserBar,
    KeyStage::TerminalSelection, KeyStage::Shortcuts, KeyStage::PrimaryPaste,
    KeyStage::ShiftSelection,
    KeyStage::StatusButtons, KeyStage::Session,
};

}  // namespace vexa::app
