/*
 * Edits a copy of the browser settings and leaves storing them to the App. Actions change edited_,
 * the language lives as text in its own field, and form_settings joins the two into what Save
 * sends out. The App answers through update, which replaces saved_ and the status, and banner
 * compares the form with saved_ to tell what is pending. Rows are numbered 0 to 6, and the same
 * number serves the form, its choices, the text field and the argument of the switch actions.
 */
#include "app/browser/browser_settings_page.h"

#include <utility>

#include "app/model/app_action.h"
#include "base/text.h"

namespace vexa::app {

namespace {

constexpr std::size_t kTracking = 0;
// Rows 1 to 5 between these two are the switches, in the order of switch_of. The lines of
// BrowserRowLabels must follow the same numbering.
constexpr std::size_t kLanguage = 6;

std::string line(base::TextId id, std::size_t n) { return std::string(base::text_line_or_first(id, n)); }

PageAction browser_action_of(std::uint8_t code, std::uint8_t arg = 0) {
  return PageAction{kBrowserSettingsFamily, code, arg, 0, 0};
}

// Points into s, so the result lives no longer than s does. Rows 0 and 6 and numbers beyond give
// null, which handle_action relies on to ignore a wrong argument.
bool* switch_of(BrowserSettings& s, std::size_t field) {
  switch (field) {
    case 1: return &s.accelerator_keys;
    case 2: return &s.password_autosave;
    case 3: return &s.general_autofill;
    case 4: return &s.reputation_checking;
    case 5: return &s.close_confirmation;
    default: return nullptr;
  }
}

// The outer optional tells whether the text is valid, the inner one whether it names a language:
// "System" gives a present outer with an empty inner, " fr-FR " gives "fr-FR", and "fr-" gives no
// outer at all.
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

BrowserSettings BrowserSettings::of(const Settings& s) {
  // Filled by position. The five switches are all bool, so two of them swapped here would still
  // compile and exchange their settings.
  return {s.language.tag,      s.accelerator_keys,   s.password_autosave, s.general_autofill,
          s.reputation_checking, s.close_confirmation, s.tracking_prevention};
}

// Writes only the browser's part and leaves the other settings in s alone; a field added to of
// belongs here as well.
void BrowserSettings::store_in(Settings& s) const {
  s.language.tag = language;
  s.accelerator_keys = accelerator_keys;
  s.password_autosave = password_autosave;
  s.general_autofill = general_autofill;
  s.reputation_checking = reputation_checking;
  s.close_confirmation = close_confirmation;
  s.tracking_prevention = tracking_prevention;
}

BrowserSettingsPage::BrowserSettingsPage(const BrowserSettings& saved, BrowserSettingsStatus status)
    : edited_(saved), saved_(saved), status_(std::move(status)) {
  // With no saved language the text stays empty, which reads as the system's, so a page just
  // opened has nothing pending.
  if (saved.language) base::text_field_set_text(language_, *saved.language);
}

std::string BrowserSettingsPage::title() const { return base::text_string(base::TextId::BrowserTitle); }

std::optional<BrowserSettings> BrowserSettingsPage::form_settings() const {
  const auto language = language_of(language_);
  if (!language) return std::nullopt;
  // Typing does not touch edited_.language; the text field decides and overwrites it in the
  // result.
  BrowserSettings out = edited_;
  out.language = *language;
  return out;
}

// The first match wins: an invalid language, then the App's message, then pending changes, then
// the restart notice. A message can therefore stand over pending changes until the next edit
// removes it.
std::optional<Banner> BrowserSettingsPage::banner() const {
  const std::optional<BrowserSettings> form = form_settings();
  if (!form) return Banner{base::text_string(base::TextId::LanguageTagInvalid), Banner::kWarning};
  if (status_.message) return status_.message;
  if (*form != saved_)
    return Banner{base::text_string(base::TextId::PendingChanges), Banner::kInfo};
  if (status_.restart_required) {
    return Banner{base::text_string(base::TextId::RestartRequired), Banner::kInfo};
  }
  return std::nullopt;
}

std::vector<FormField> BrowserSettingsPage::form_fields() const {
  std::vector<FormField> out;
  for (std::size_t i = 0; i <= kLanguage; ++i) {
    FormField field;
    field.label = line(base::TextId::BrowserRowLabels, i);
    if (i == kTracking) field.section = line(base::TextId::BrowserSectionLabels, 0);
    if (i == 1) field.section = line(base::TextId::BrowserSectionLabels, 1);
    if (i == kLanguage) {
      field.section = line(base::TextId::BrowserSectionLabels, 2);
      field.kind = FormField::Kind::TextInput;
      // Points at the page's own field, so the returned form must not outlive the page.
      field.input = &language_;
      field.hint = base::text_string(base::TextId::System);
    } else if (i == kTracking) {
      field.kind = FormField::Kind::Dropdown;
      field.value = line(base::TextId::TrackingLevelLabels, static_cast<std::size_t>(edited_.tracking_prevention));
    } else {
      field.kind = FormField::Kind::Dropdown;
      // switch_of needs an object it may change and this method is const, hence the copy. i is 1
      // to 5 here, so the pointer is not null.
      BrowserSettings copy = edited_;
      field.value = line(base::TextId::OffOnLabels, *switch_of(copy, i) ? 1 : 0);
    }
    out.push_back(std::move(field));
  }
  return out;
}

std::optional<std::vector<FieldChoice>> BrowserSettingsPage::field_choices(std::size_t field) const {
  std::vector<FieldChoice> out;
  if (field == kTracking) {
    // Levels 0 to 3, the same range handle_action accepts.
    for (std::uint8_t level = 0; level < 4; ++level) {
      out.push_back({line(base::TextId::TrackingLevelLabels, level), browser_action_of(browser_action::kTracking, level)});
    }
    return out;
  }
  if (field == 0 || field >= kLanguage) return std::nullopt;
  // The row travels as the argument: choosing on in row 3 gives kSwitchOn with 3, and
  // handle_action then sets general_autofill.
  const auto arg = static_cast<std::uint8_t>(field);
  out.push_back({line(base::TextId::OffOnLabels, 1), browser_action_of(browser_action::kSwitchOn, arg)});
  out.push_back({line(base::TextId::OffOnLabels, 0), browser_action_of(browser_action::kSwitchOff, arg)});
  return out;
}

base::TextField* BrowserSettingsPage::text_field_mut(std::size_t field) {
  // Reaching for a field counts as an edit, so the message goes even when the row has no text
  // field.
  status_.message.reset();
  return field == kLanguage ? &language_ : nullptr;
}

std::vector<FooterButton> BrowserSettingsPage::buttons() const {
  return {{browser_action_of(browser_action::kSave), base::text_string(base::TextId::Save),
           FooterButton::kPrimary},
          {browser_action_of(browser_action::kRestoreAll), base::text_string(base::TextId::RestoreAll)},
          {browser_action_of(browser_action::kAskClear), base::text_string(base::TextId::ClearData)}};
}

AppAction BrowserSettingsPage::handle_action(const PageAction& action, std::optional<std::size_t>) {
  if (action.tag != kBrowserSettingsFamily) return AppAction::None{};
  AppAction out = AppAction::None{};
  switch (action.code) {
    case browser_action::kSwitchOff:
    case browser_action::kSwitchOn:
      if (bool* on = switch_of(edited_, action.arg)) *on = action.code == browser_action::kSwitchOn;
      break;
    case browser_action::kTracking:
      // Checked before the cast, so no level outside 0 to 3 gets into the form.
      if (action.arg <= 3) edited_.tracking_prevention = static_cast<TrackingPrevention>(action.arg);
      break;
    case browser_action::kSave:
      // With an invalid language nothing is sent. saved_ stays as it is here; it moves when update
      // is called.
      if (const std::optional<BrowserSettings> form = form_settings()) {
        out = AppAction::ChangeSettings{{SettingsAction::SaveBrowser{*form}}};
      }
      break;
    case browser_action::kRestoreAll:
      // Changes the form alone; nothing is stored until Save. The cleared text reads as the
      // system's language.
      edited_ = BrowserSettings{};
      base::text_field_clear(language_);
      break;
    case browser_action::kAskClear:
      // Returns at once, so the message stays while the question is open. Confirming it sends
      // kClear back through this method.
      return AppAction::Prompt{
          base::text_string(base::TextId::BrowserDataClearTitle),
          base::text_string(base::TextId::BrowserDataClearBody),
          base::text_string(base::TextId::Clear),
          PromptAction::RunPageAction{std::nullopt, browser_action_of(browser_action::kClear)}};
    case browser_action::kClear:
      out = AppAction::ChangeSettings{{SettingsAction::ClearBrowserData{}}};
      break;
    default:
      // An unknown code leaves before the message is removed.
      return AppAction::None{};
  }
  status_.message.reset();
  return out;
}

void BrowserSettingsPage::update(const BrowserSettings& saved, BrowserSettingsStatus status) {
  saved_ = saved;
  status_ = std::move(status);
}

}  // namespace vexa::app
