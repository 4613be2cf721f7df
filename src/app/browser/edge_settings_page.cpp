/*
 * Holds the edits of the browser settings form until they are saved, and turns them into rows,
 * choices, buttons and a banner. Switches and the tracking level are edited in edited_, while the
 * language lives in its text field and is parsed whenever the form's settings are needed. A choice
 * carries a PageAction that comes back through handle_action, which changes the edits or returns
 * an AppAction for the app to carry out. saved_ is what the edits are compared with, and only
 * update replaces it after construction.
 */
#include "app/browser/edge_settings_page.h"

#include <utility>

#include "base/text.h"

namespace vexa::app {

namespace {

// Row numbers of the form: 0 is tracking, 1 to 5 are the switches in the order of switch_of, and 6
// is the language. The row labels, the choices and the actions' arg all count this way, so a new
// row means changing them together.
constexpr std::size_t kTracking = 0;
constexpr std::size_t kLanguage = 6;

std::string line(base::TextId id, std::size_t n) { return std::string(base::text_line_or_first(id, n)); }

PageAction edge_action_of(std::uint8_t code, std::uint8_t arg = 0) {
  return PageAction{kEdgeSettingsFamily, code, arg, 0, 0};
}

// The pointer leads into s and lives no longer than it. Null marks a row that is not a switch,
// which handle_action relies on to ignore an unknown arg.
bool* switch_of(EdgeSettings& s, std::size_t field) {
  switch (field) {
    case 1: return &s.accelerator_keys;
    case 2: return &s.password_autosave;
    case 3: return &s.general_autofill;
    case 4: return &s.reputation_checking;
    case 5: return &s.close_confirmation;
    default: return nullptr;
  }
}

// The outer optional is empty when the text is no valid language; the inner one is empty when the
// system's language is meant. That is why the System case returns an empty inner optional and not
// nullopt, which would read as invalid.
std::optional<std::optional<std::string>> language_of(const base::TextField& field) {
  const LanguageParse parsed = parse_language_setting(base::text_field_text(field));
  switch (parsed.kind) {
    case LanguageParse::Kind::System: return std::optional<std::string>();
    case LanguageParse::Kind::Tag: return std::optional<std::string>(parsed.tag);
    case LanguageParse::Kind::Invalid: break;
  }
  return std::nullopt;
}

}  // namespace

EdgeSettings EdgeSettings::of(const Settings& s) {
  // The values go by position and five of them are neighbouring bools, so two swapped ones would
  // still compile. Keep them in the order the struct expects.
  return {s.language.tag,      s.accelerator_keys,   s.password_autosave, s.general_autofill,
          s.reputation_checking, s.close_confirmation, s.tracking_prevention};
}

// The reverse of of(): it writes just the fields this page edits and leaves the rest of the
// settings as they were. A field added to one belongs in the other.
void EdgeSettings::store_in(Settings& s) const {
  s.language.tag = language;
  s.accelerator_keys = accelerator_keys;
  s.password_autosave = password_autosave;
  s.general_autofill = general_autofill;
  s.reputation_checking = reputation_checking;
  s.close_confirmation = close_confirmation;
  s.tracking_prevention = tracking_prevention;
}

EdgeSettingsPage::EdgeSettingsPage(const EdgeSettings& saved, EdgeSettingsStatus status)
    : edited_(saved), saved_(saved), status_(std::move(status)) {
  if (saved.language) base::text_field_set_text(language_, *saved.language);
}

std::string EdgeSettingsPage::title() const { return base::text_string(base::TextId::EdgeTitle); }

std::optional<EdgeSettings> EdgeSettingsPage::form_settings() const {
  const auto language = language_of(language_);
  if (!language) return std::nullopt;
  EdgeSettings out = edited_;
  // The language in edited_ may be out of date, since typing changes only the text field, so the
  // parsed one replaces it.
  out.language = *language;
  return out;
}

std::optional<Banner> EdgeSettingsPage::banner() const {
  // The order sets which banner wins: an invalid language, then a reported message, then unsaved
  // changes, then a needed restart. A restart notice therefore stays hidden while there are edits
  // and shows again once they match what is saved.
  const std::optional<EdgeSettings> form = form_settings();
  if (!form) return Banner{base::text_string(base::TextId::LanguageTagInvalid), Banner::kWarning};
  if (status_.message) return status_.message;
  if (*form != saved_)
    return Banner{base::text_string(base::TextId::PendingChanges), Banner::kInfo};
  if (status_.restart_required) {
    return Banner{base::text_string(base::TextId::RestartRequired), Banner::kInfo};
  }
  return std::nullopt;
}

std::vector<FormField> EdgeSettingsPage::form_fields() const {
  std::vector<FormField> out;
  for (std::size_t i = 0; i <= kLanguage; ++i) {
    FormField field;
    field.label = line(base::TextId::EdgeRowLabels, i);
    // A section heading is set only on the first row of its group, which is row 0, 1 or 6.
    if (i == kTracking) field.section = line(base::TextId::EdgeSectionLabels, 0);
    if (i == 1) field.section = line(base::TextId::EdgeSectionLabels, 1);
    if (i == kLanguage) {
      field.section = line(base::TextId::EdgeSectionLabels, 2);
      field.kind = FormField::Kind::TextInput;
      // The row points at the page's own field, so the rows must not outlive the page.
      field.input = &language_;
      field.hint = base::text_string(base::TextId::System);
    } else if (i == kTracking) {
      field.kind = FormField::Kind::Dropdown;
      field.value = line(base::TextId::TrackingLevelLabels, static_cast<std::size_t>(edited_.tracking_prevention));
    } else {
      field.kind = FormField::Kind::Dropdown;
      // switch_of wants a settings object it may change and this method is const, so it works on a
      // copy. Only rows 1 to 5 get here, so the pointer is not null.
      EdgeSettings copy = edited_;
      field.value = line(base::TextId::OffOnLabels, *switch_of(copy, i) ? 1 : 0);
    }
    out.push_back(std::move(field));
  }
  return out;
}

std::optional<std::vector<FieldChoice>> EdgeSettingsPage::field_choices(std::size_t field) const {
  std::vector<FieldChoice> out;
  if (field == kTracking) {
    // The level is both the line of its label and the arg of its action; handle_action accepts the
    // same 0 to 3.
    for (std::uint8_t level = 0; level < 4; ++level) {
      out.push_back({line(base::TextId::TrackingLevelLabels, level), edge_action_of(edge_action::kTracking, level)});
    }
    return out;
  }
  if (field == 0 || field >= kLanguage) return std::nullopt;
  // The row number travels in arg: "on" for row 3 comes back as kSwitchOn with arg 3 and sets
  // general_autofill.
  const auto arg = static_cast<std::uint8_t>(field);
  out.push_back({line(base::TextId::OffOnLabels, 1), edge_action_of(edge_action::kSwitchOn, arg)});
  out.push_back({line(base::TextId::OffOnLabels, 0), edge_action_of(edge_action::kSwitchOff, arg)});
  return out;
}

base::TextField* EdgeSettingsPage::text_field_mut(std::size_t field) {
  // A message outranks the notice of unsaved changes in banner(), so it is dropped as soon as a
  // field is asked for editing.
  status_.message.reset();
  return field == kLanguage ? &language_ : nullptr;
}

std::vector<FooterButton> EdgeSettingsPage::buttons() const {
  return {{edge_action_of(edge_action::kSave), base::text_string(base::TextId::Save),
           FooterButton::kPrimary},
          {edge_action_of(edge_action::kRestoreAll), base::text_string(base::TextId::RestoreAll)},
          {edge_action_of(edge_action::kAskClear), base::text_string(base::TextId::ClearData)}};
}

AppAction EdgeSettingsPage::handle_action(const PageAction& action, std::optional<std::size_t>) {
  if (action.tag != kEdgeSettingsFamily) return AppAction::None{};
  AppAction out = AppAction::None{};
  switch (action.code) {
    case edge_action::kSwitchOff:
    case edge_action::kSwitchOn:
      if (bool* on = switch_of(edited_, action.arg)) *on = action.code == edge_action::kSwitchOn;
      break;
    case edge_action::kTracking:
      if (action.arg <= 3) edited_.tracking_prevention = static_cast<TrackingPrevention>(action.arg);
      break;
    case edge_action::kSave:
      // With an invalid language nothing is sent, and the banner already says why. saved_ stays
      // unchanged here, so the changes count as pending until update brings the stored values.
      if (const std::optional<EdgeSettings> form = form_settings()) {
        out = AppAction::ChangeSettings{{SettingsAction::SaveEdge{*form}}};
      }
      break;
    case edge_action::kRestoreAll:
      // Resets only the form; nothing is stored until a save.
      edited_ = EdgeSettings{};
      base::text_field_clear(language_);
      break;
    case edge_action::kAskClear:
      // Only asks: the prompt carries kClear, and that action requests the clearing. Returning
      // here leaves a shown message in place.
      return AppAction::Prompt{
          base::text_string(base::TextId::EdgeDataClearTitle),
          base::text_string(base::TextId::EdgeDataClearBody),
          base::text_string(base::TextId::Clear),
          PromptAction::RunPageAction{std::nullopt, edge_action_of(edge_action::kClear)}};
    case edge_action::kClear:
      out = AppAction::ChangeSettings{{SettingsAction::ClearBrowserData{}}};
      break;
    default:
      return AppAction::None{};
  }
  status_.message.reset();
  return out;
}

void EdgeSettingsPage::update(const EdgeSettings& saved, EdgeSettingsStatus status) {
  // The edits and the language field are left alone, so unsaved changes survive and are compared
  // with the new values from now on.
  saved_ = saved;
  status_ = std::move(status);
}

}  // namespace vexa::app
