// SettingsAction: what the settings pages ask the App to do with the values they edit (carried
// by AppAction::ChangeSettings to AppCore::perform_settings_action). A page never writes the
// settings itself.
#pragma once

#include <concepts>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

#include "app/model/browser_settings.h"
#include "app/model/key_combo.h"
#include "app/model/settings.h"
#include "app/model/shortcut_registry.h"
#include "render/appearance.h"

namespace vexa::app {

struct SettingsAction {
  // Applies the terminal part of `values` to every terminal, stores it and saves the file.
  struct SaveTerminal {
    Settings values;
  };
  struct TestBell {
    bool sound = true;
    bool vibration = true;
  };
  struct ShowSettingsFile {};
  // Shows the appearance at once without saving it.
  struct PreviewAppearance {
    render::AppearanceSettings appearance;
  };
  struct SaveAppearance {
    render::AppearanceSettings appearance;
  };
  // Puts the saved appearance back.
  struct RestoreAppearance {};

  // Shortcut edits: bind one combination, unbind, restore one command's or every default.
  struct SetShortcut {
    CommandId command = CommandId::TabNew;
    KeyCombo combo;
  };
  struct RemoveShortcut {
    CommandId command = CommandId::TabNew;
  };
  struct RestoreShortcut {
    CommandId command = CommandId::TabNew;
  };
  struct RestoreAllShortcuts {};

  // Saves the container machine's settings and hands them to the machine; every Containers
  // page hears how it went.
  struct SaveMachine {
    machine::MachineSettings settings;
  };
  // Saves the browser settings and hands them to the running browser; every browser settings
  // page hears how it went.
  struct SaveBrowser {
    BrowserSettings settings;
  };
  // Clears what the browser stored.
  struct ClearBrowserData {};
  // Remembers the shell a container's shells start.
  struct RememberContainerShell {
    std::string id;
    std::string shell;
  };

  using Value = std::variant<SaveTerminal, TestBell, ShowSettingsFile, PreviewAppearance,
                             SaveAppearance, RestoreAppearance, SetShortcut, RemoveShortcut,
                             RestoreShortcut, RestoreAllShortcuts, SaveMachine, RememberContainerShell, SaveBrowser, ClearBrowserData>;

  // Out of line: the variant's copies, moves and destruction are instantiated once, in
  // settings_action.cpp, not in every file that includes this header.
  SettingsAction(const SettingsAction&);
  SettingsAction(SettingsAction&&) noexcept;
  SettingsAction& operator=(const SettingsAction&);
  SettingsAction& operator=(SettingsAction&&) noexcept;
  ~SettingsAction();
  template <class T>
    requires(!std::same_as<std::remove_cvref_t<T>, SettingsAction> && std::constructible_from<Value, T>)
  SettingsAction(T&& action) : value(std::forward<T>(action)) {}  // NOLINT: implicit by design

  Value value;
};

}  // namespace vexa::app
