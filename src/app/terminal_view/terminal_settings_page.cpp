/*
 * Runs the terminal settings page on its own copy of the settings. The visible fields form an
 * ordered list, and a row's index in it ties together the form, its choices and its text field.
 * Each choice carries a page action that comes back to the action handler, which changes the copy.
 * The alert seconds are kept apart as typed text and checked only when saving or testing the bell.
 * Edits leave the page only through the action that Save returns.
 */
#include "app/terminal_view/terminal_settings_page.h"

#include <array>

#include "app/model/app_action.h"
#include "base/text.h"

namespace vexa::app {

namespace {

// Label texts hold one entry per line, and callers pass enum values as line numbers, so the lines
// must stand in the order of the enum.
std::string base_line(base::TextId id, std::size_t n) {
  return std::string(base::text_line_or_first(id, n));
}

using F = TerminalField;
// These limits only fill the error message; parse_toast_seconds decides what is accepted, so the
// two have to agree.
constexpr std::uint8_t kMinSeconds = 10;
constexpr std::uint8_t kMaxSeconds = 60;
// The last entry has no number, and its action marks that with the flag, not with a value.
constexpr std::array<std::optional<std::uint32_t>, 8> kScrollbackChoices{
    1000, 2000, 5000, 10000, 20000, 50000, 100000, std::nullopt};

std::string field_label(TerminalField f) {
  // TerminalField's numeric values pick the label, so moving an enumerator without moving its line
  // mislabels the fields.
  return base_line(base::TextId::TerminalFieldLabels, static_cast<std::size_t>(f));
}

PageAction terminal_action(TerminalCode code, std::uint8_t arg = 0, std::uint8_t flag = 0,
                           std::uint64_t value = 0) {
  // The tag marks the action as this page's. The argument has only 8 bits, so scrollback line
  // counts travel in the 64-bit value.
  return PageAction{kTerminalPageTag, static_cast<std::uint8_t>(code), arg, flag, value};
}

struct Group {
  std::uint8_t heading;  // line of the group list
  std::vector<TerminalField> fields;
};

}  // namespace

// Copies just the settings this page edits and leaves the rest of the target alone. Restoring the
// defaults relies on it, so a setting added to the page has to be added here too, or it would keep
// its edited value.
void copy_terminal_settings(const Settings& from, Settings& to) {
  to.toolbar_background = from.toolbar_background;
  to.button_keys = from.button_keys;
  to.menu_shortcuts = from.menu_shortcuts;
  to.tooltips = from.tooltips;
  to.bell_sound = from.bell_sound;
  to.bell_vibration = from.bell_vibration;
  to.notifications_enabled = from.notifications_enabled;
  to.toasts = from.toasts;
  to.toast_seconds = from.toast_seconds;
  to.confirm_close_app = from.confirm_close_app;
  to.confirm_close_tabs = from.confirm_close_tabs;
  to.scrollback = from.scrollback;
  to.cursor_shape = from.cursor_shape;
  to.cursor_blink = from.cursor_blink;
  to.hide_mouse = from.hide_mouse;
  to.ssh_files_mode = from.ssh_files_mode;
}

TerminalSettingsPage::TerminalSettingsPage(const Settings& current, bool desktop)
    : values_(current),
      alert_seconds_(base::text_field_numeric(current.toast_seconds, 2)),
      desktop_(desktop) {}

std::string TerminalSettingsPage::title() const {
  return base::text_string(base::TextId::TerminalTitle);
}

std::optional<Banner> TerminalSettingsPage::banner() const {
  // The message set by a failed check stays up until the next action of this page clears it.
  if (!error_) return std::nullopt;
  return Banner{*error_, Banner::kWarning};
}

// The result's order is the row order of the form, and other methods look up their index in it.
// The index depends on the mode: ButtonKeys is row 0 on the desktop and row 1 on touch, where
// KeyBarBackground comes first.
std::vector<TerminalField> TerminalSettingsPage::visible_fields() const {
  // Groups in order: Buttons, Cursor, Alerts, Sessions, SSH. 0: always, 1: desktop, 2: touch.
  struct Shown {
    TerminalField field;
    std::uint8_t when;
  };
  static constexpr Shown kOrder[] = {
      {F::KeyBarBackground, 2}, {F::ButtonKeys, 0},     {F::MenuShortcuts, 0},
      {F::Tooltips, 1},         {F::CursorShape, 0},    {F::CursorBlink, 0},
      {F::HideMouse, 1},        {F::BellSound, 0},      {F::BellVibration, 2},
      {F::AlertsOnScreen, 0},   {F::AlertSeconds, 0},   {F::Notifications, 0},
      {F::AskBeforeQuitting, 1}, {F::AskBeforeClosingTabs, 0}, {F::Scrollback, 0},
      {F::PastedFiles, 0},
  };
  std::vector<TerminalField> out;
  out.reserve(std::size(kOrder));
  for (const Shown& s : kOrder) {
    // For fields that are not always shown, the desktop takes those marked 1 and touch those
    // marked 2.
    if (s.when == 0 || (s.when == 1) == desktop_) out.push_back(s.field);
  }
  return out;
}

// Empty for a field that is not an on/off switch.
std::optional<bool> TerminalSettingsPage::switch_value(TerminalField f) const {
  switch (f) {
    case F::BellSound: return values_.bell_sound;
    case F::BellVibration: return values_.bell_vibration;
    case F::AlertsOnScreen: return values_.toasts;
    case F::Notifications: return values_.notifications_enabled;
    case F::AskBeforeQuitting: return values_.confirm_close_app;
    case F::AskBeforeClosingTabs: return values_.confirm_close_tabs;
    case F::ButtonKeys: return values_.button_keys;
    case F::MenuShortcuts: return values_.menu_shortcuts;
    case F::Tooltips: return values_.tooltips;
    case F::CursorBlink: return values_.cursor_blink;
    case F::HideMouse: return values_.hide_mouse;
    default: return std::nullopt;
  }
}

std::string TerminalSettingsPage::value_text(TerminalField f) const {
  switch (f) {
    case F::KeyBarBackground:
      return base_line(base::TextId::TransparencyLabels, static_cast<std::size_t>(values_.toolbar_background));
    case F::PastedFiles:
      return base_line(base::TextId::DropActionLabels, static_cast<std::size_t>(values_.ssh_files_mode));
    case F::CursorShape:
      return base_line(base::TextId::CursorShapeLabels, static_cast<std::size_t>(values_.cursor_shape));
    case F::Scrollback: return scrollback_choice_text(values_.scrollback);
    default: break;
  }
  return base_line(base::TextId::OffOnLabels, switch_value(f).value_or(false) ? 1 : 0);
}

std::vector<FormField> TerminalSettingsPage::form_fields() const {
  // Gives the group label's line for a field that can open a group; the numbers follow the label
  // text, not the order on the page. Two groups name two fields because their first field is
  // hidden in one of the modes.
  const auto heading = [](TerminalField f) -> std::optional<std::uint8_t> {
    switch (f) {
      case F::KeyBarBackground: case F::ButtonKeys: return 2;
      case F::CursorShape: return 4;
      case F::BellSound: return 0;
      case F::AskBeforeQuitting: case F::AskBeforeClosingTabs: return 1;
      case F::PastedFiles: return 3;
      default: return std::nullopt;
    }
  };
  std::vector<FormField> out;
  std::optional<std::uint8_t> last;
  for (const TerminalField f : visible_fields()) {
    FormField field;
    field.label = field_label(f);
    // A heading is set only when it differs from the last one. On the desktop AskBeforeQuitting
    // opens its group and AskBeforeClosingTabs adds nothing; on touch the first is hidden and the
    // second opens the group.
    if (const std::optional<std::uint8_t> h = heading(f); h && h != last) {
      field.section = base_line(base::TextId::TerminalGroupLabels, *h);
      last = h;
    }
    if (f == F::AlertSeconds) {
      field.kind = FormField::Kind::TextInput;
      // The form field points at the page's own text field, so the returned list must not be used
      // after the page is gone or moved.
      field.input = &alert_seconds_;
    } else {
      field.kind = f == F::Scrollback ? FormField::Kind::Stepper : FormField::Kind::Dropdown;
      field.value = value_text(f);
    }
    out.push_back(std::move(field));
  }
  return out;
}

// Builds the list for one form row, each choice paired with the action that selects it. Empty for
// a row past the end and for the typed alert seconds, which have no list.
std::optional<std::vector<FieldChoice>> TerminalSettingsPage::field_choices(std::size_t index) const {
  const std::vector<TerminalField> fields = visible_fields();
  if (index >= fields.size()) return std::nullopt;
  const TerminalField f = fields[index];
  std::vector<FieldChoice> out;
  // The loop counter is both the label's line and the action's argument, so each count below must
  // match the values the action handler accepts.
  const auto listed = [&](base::TextId labels, std::size_t count, TerminalCode code) {
    for (std::size_t v = 0; v < count; ++v) {
      out.push_back({base_line(labels, v), terminal_action(code, static_cast<std::uint8_t>(v))});
    }
  };
  switch (f) {
    case F::AlertSeconds:
    case F::TestBell:
    case F::KeepAwake: return std::nullopt;
    case F::KeyBarBackground: listed(base::TextId::TransparencyLabels, 2, TerminalCode::SetToolbarBackground); break;
    case F::PastedFiles: listed(base::TextId::DropActionLabels, 3, TerminalCode::SetSshFiles); break;
    case F::CursorShape: listed(base::TextId::CursorShapeLabels, 3, TerminalCode::SetCursorShape); break;
    case F::Scrollback:
      for (const std::optional<std::uint32_t> lines : kScrollbackChoices) {
        // The choice of 5000 lines is sent with flag 0 and value 5000, the one without a number
        // with flag 1 and value 0.
        out.push_back({scrollback_choice_text(ScrollbackLimit{lines}),
                       terminal_action(TerminalCode::SetScrollback, 0, lines ? 0 : 1, lines.value_or(0))});
      }
      break;
    default:
      // Each choice names the state to set and does not flip the current one, so choosing the same
      // entry twice changes nothing.
      for (const bool on : {true, false}) {
        out.push_back({base_line(base::TextId::OffOnLabels, on ? 1 : 0),
                       terminal_action(TerminalCode::Toggle, static_cast<std::uint8_t>(f), on ? 1 : 0)});
      }
      break;
  }
  return out;
}

base::TextField* TerminalSettingsPage::text_field_mut(std::size_t index) {
  const std::vector<TerminalField> fields = visible_fields();
  // The alert seconds are the one row edited as text; other rows and indexes past the end give
  // null.
  if (index < fields.size() && fields[index] == F::AlertSeconds) return &alert_seconds_;
  return nullptr;
}

std::vector<FooterButton> TerminalSettingsPage::buttons() const {
  std::vector<FooterButton> out;
  out.push_back({terminal_action(TerminalCode::Save), base::text_string(base::TextId::Save),
                 FooterButton::kPrimary});
  // The bell test is offered on touch only, the settings file on the desktop only.
  if (!desktop_) out.push_back({terminal_action(TerminalCode::TestBell), field_label(F::TestBell)});
  out.push_back(
      {terminal_action(TerminalCode::RestoreAll), base::text_string(base::TextId::RestoreAll)});
  if (desktop_) {
    out.push_back({terminal_action(TerminalCode::ShowSettingsFile),
                   base::text_string(base::TextId::ShowSettingsFile)});
  }
  return out;
}

// Checks the typed seconds and returns a copy of the edited settings with them filled in. On
// failure it sets the error the banner shows and returns nothing; the page's own values stay as
// they are in both cases.
std::optional<Settings> TerminalSettingsPage::validated() {
  const std::string text = base::text_field_text(alert_seconds_);
  const std::optional<std::uint8_t> seconds = parse_toast_seconds(text);
  if (!seconds) {
    error_ = base::text_format(base::TextId::AlertSecondsRange,
                               {{"min", std::to_string(kMinSeconds)}, {"max", std::to_string(kMaxSeconds)}});
    return std::nullopt;
  }
  Settings out = values_;
  out.toast_seconds = *seconds;
  return out;
}

// Applies one action to the page's copy. Most actions return None, as they change only the page;
// saving, testing the bell and showing the settings file return work for the app.
AppAction TerminalSettingsPage::handle_action(const PageAction& action, std::optional<std::size_t>) {
  if (action.tag != kTerminalPageTag) return AppAction::None{};
  // Cleared for every action of this page, so the message goes once the user does something else;
  // a check that fails again sets it anew.
  error_.reset();
  switch (static_cast<TerminalCode>(action.code)) {
    case TerminalCode::Toggle: {
      const bool on = action.flag != 0;
      // The argument is the field's enum value, as field_choices packed it; a field that is not a
      // switch is ignored.
      switch (static_cast<TerminalField>(action.arg)) {
        case F::BellSound: values_.bell_sound = on; break;
        case F::BellVibration: values_.bell_vibration = on; break;
        case F::AlertsOnScreen: values_.toasts = on; break;
        case F::Notifications: values_.notifications_enabled = on; break;
        case F::AskBeforeQuitting: values_.confirm_close_app = on; break;
        case F::AskBeforeClosingTabs: values_.confirm_close_tabs = on; break;
        case F::ButtonKeys: values_.button_keys = on; break;
        case F::MenuShortcuts: values_.menu_shortcuts = on; break;
        case F::Tooltips: values_.tooltips = on; break;
        case F::CursorBlink: values_.cursor_blink = on; break;
        case F::HideMouse: values_.hide_mouse = on; break;
        default: break;
      }
      return AppAction::None{};
    }
    case TerminalCode::SetToolbarBackground:
      // The mask keeps the argument within the two choices offered.
      values_.toolbar_background = static_cast<ToolbarBackground>(action.arg & 1);
      return AppAction::None{};
    case TerminalCode::SetSshFiles:
      // A value past the last mode is dropped, so no number outside the enum is stored.
      if (action.arg <= static_cast<std::uint8_t>(SshFilesMode::Upload)) {
        values_.ssh_files_mode = static_cast<SshFilesMode>(action.arg);
      }
      return AppAction::None{};
    case TerminalCode::SetScrollback:
      // The value is capped before it is narrowed: 5000000000 becomes 4294967295, where a plain
      // conversion would wrap to 705032704.
      values_.scrollback = action.flag != 0
                               ? ScrollbackLimit{std::nullopt}
                               : ScrollbackLimit{static_cast<std::uint32_t>(std::min<std::uint64_t>(action.value, UINT32_MAX))};
      return AppAction::None{};
    case TerminalCode::SetCursorShape:
      if (action.arg <= static_cast<std::uint8_t>(TerminalCursorShape::Underline)) {
        values_.cursor_shape = static_cast<TerminalCursorShape>(action.arg);
      }
      return AppAction::None{};
    case TerminalCode::Save:
      if (std::optional<Settings> v = validated()) {
        return AppAction::ChangeSettings{{SettingsAction::SaveTerminal{std::move(*v)}}};
      }
      return AppAction::None{};
    case TerminalCode::TestBell:
      // The test uses the edited bell switches, saved or not, but alert seconds out of range stop
      // it just as they stop saving.
      if (std::optional<Settings> v = validated()) {
        return AppAction::ChangeSettings{{SettingsAction::TestBell{v->bell_sound, v->bell_vibration}}};
      }
      return AppAction::None{};
    case TerminalCode::RestoreAll:
      // Only the page's copy goes back to the defaults for this mode; they take effect when saved.
      // The seconds field holds its own text, so it is rebuilt from the restored value.
      copy_terminal_settings(Settings::defaults(desktop_), values_);
      alert_seconds_ = base::text_field_numeric(values_.toast_seconds, 2);
      return AppAction::None{};
    case TerminalCode::ShowSettingsFile:
      return AppAction::ChangeSettings{{SettingsAction::ShowSettingsFile{}}};
  }
  // Reached by a code outside the enum, which changes nothing but the cleared error.
  return AppAction::None{};
}

}  // namespace vexa::app
