// The Terminal settings page: a form over a private copy of the terminal settings (cursor,
// scrollback, bell, alerts, close questions, buttons, pasted files). Picks change only the copy;
// Save hands it to the App, which applies it to every terminal and writes the settings file.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/model/page.h"
#include "app/model/settings.h"
#include "base/text_field.h"

namespace vexa::app {

inline constexpr std::uint8_t kTerminalPageTag = 9;

// The fields, numbered as the lines of their label list.
enum class TerminalField : std::uint8_t {
  KeyBarBackground = 0, BellSound = 1, BellVibration = 2, AlertsOnScreen = 3, AlertSeconds = 4,
  Notifications = 5, TestBell = 6, AskBeforeQuitting = 7, AskBeforeClosingTabs = 8,
  ButtonKeys = 9, MenuShortcuts = 10, Tooltips = 11, PastedFiles = 12, Scrollback = 13,
  KeepAwake = 14, CursorShape = 15, CursorBlink = 16, HideMouse = 17,
};

// The page's actions (PageAction tag 9, by code).
enum class TerminalCode : std::uint8_t {
  Toggle = 0,           // arg: the field, flag: on
  SetToolbarBackground = 1,
  SetSshFiles = 2,
  SetScrollback = 3,    // value: lines, flag 1: unlimited
  SetCursorShape = 4,
  Save = 5,
  RestoreAll = 6,
  TestBell = 7,
  ShowSettingsFile = 8,
};

// The terminal part of `from` copied over `to`; everything else of `to` stays.
void copy_terminal_settings(const Settings& from, Settings& to);

class TerminalSettingsPage final : public Page {
 public:
  TerminalSettingsPage(const Settings& current, bool desktop);

  [[nodiscard]] std::string title() const override;
  [[nodiscard]] std::optional<Banner> banner() const override;
  [[nodiscard]] std::vector<FormField> form_fields() const override;
  [[nodiscard]] std::optional<std::vector<FieldChoice>> field_choices(
      std::size_t field) const override;
  [[nodiscard]] base::TextField* text_field_mut(std::size_t field) override;
  [[nodiscard]] std::vector<FooterButton> buttons() const override;
  [[nodiscard]] AppAction handle_action(const PageAction& action,
                                        std::optional<std::size_t> selection) override;

  // A failed save keeps the page open with the reason.
  void set_error(std::string error) { error_ = std::move(error); }
  [[nodiscard]] const Settings& values() const { return values_; }

 private:
  [[nodiscard]] std::vector<TerminalField> visible_fields() const;
  [[nodiscard]] std::optional<bool> switch_value(TerminalField field) const;
  [[nodiscard]] std::string value_text(TerminalField field) const;
  [[nodiscard]] std::optional<Settings> validated();

  Settings values_;
  base::TextField alert_seconds_;
  std::optional<std::string> error_;
  bool desktop_;
};

}  // namespace vexa::app
