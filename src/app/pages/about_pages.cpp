/*
 * Provides the about, licences and privacy pages, which describe themselves as text, rows and
 * buttons and do no work outside the page. Their buttons and rows carry PageActions with one
 * shared tag and a code. handle_action() checks the tag, reads the code and answers with an
 * AppAction, which perform_action() then carries out. The about page leads to the other two by
 * pushing them; those answer with an address to open or a settings action.
 */
#include "app/pages/about_pages.h"

#include "app/model/app_action.h"
#include "app/model/file_url.h"
#include "app/model/settings_action.h"
#include "app/pages/licence_notices.h"
#include "base/text.h"

namespace vexa::app {

namespace {

// The value carries a row number for OpenLicence and stays 0 for the codes that need none.
PageAction about_action(AboutCode code, std::uint64_t value = 0) {
  return PageAction{kAboutPageTag, static_cast<std::uint8_t>(code), 0, 0, value};
}

// One paragraph per line; a "\r" before a line's end is dropped.
std::vector<std::string> lines_of(std::string_view text) {
  // Splits at each newline and keeps empty lines: "a\r\nb" gives "a" and "b", "a\n" gives "a" and
  // an empty line, and empty text gives one empty line. The last piece is added before the loop
  // returns, so the result is not empty.
  std::vector<std::string> out;
  while (true) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (line.ends_with('\r')) line.remove_suffix(1);
    out.emplace_back(line);
    if (end == std::string_view::npos) return out;
    text.remove_prefix(end + 1);
  }
}

// Follows the Linux link to the running executable. A failure goes into the error code instead of
// throwing, and the result is then an empty path.
std::filesystem::path running_program() {
  std::error_code error;
  return std::filesystem::read_symlink("/proc/self/exe", error);
}

}  // namespace

// Uses only the first identifier of a licence expression: "MIT OR Apache-2.0" leads to the page
// for MIT. Without a space, find() returns npos and the whole expression is used.
std::string licence_url(std::string_view expression) {
  const std::size_t end = expression.find(' ');
  return "https://spdx.org/licenses/" + std::string(expression.substr(0, end)) + ".html";
}

std::vector<std::string> about_info_lines(const AppVersion& version) {
  // The date is packed with the day in the top 8 bits, the month in the next 8 and the year in the
  // low 16. An upper half of 0x0F06 therefore means day 15, month 6.
  const std::uint32_t packed = version.release_date;
  const std::uint32_t month = (packed >> 16) & 0xFF;
  // The name list counts from 0, so month 6 reads entry 5. A month outside 1 to 12 is shown as its
  // number, which keeps the lookup within the list.
  const std::string month_name = month >= 1 && month <= 12 ? std::string(base::text_line(base::TextId::MonthNames, month - 1))
                                                           : std::to_string(month);
  return {base::text_string(base::TextId::AboutProduct),
          base::text_format(base::TextId::AboutVersion, {{"version", version.version}}),
          base::text_format(base::TextId::AboutReleaseDate,
                            {{"month", month_name},
                             {"day", std::to_string(packed >> 24)},
                             {"year", std::to_string(packed & 0xFFFF)}})};
}

AboutPage::AboutPage() : document_(new_text_document(about_info_lines(app_version()), true)) {}

std::string AboutPage::title() const { return base::text_string(base::TextId::AboutTitle); }

std::vector<FooterButton> AboutPage::buttons() const {
  return {{about_action(AboutCode::Licenses), base::text_string(base::TextId::LicensesButton),
           FooterButton::kPrimary},
          {about_action(AboutCode::Privacy), base::text_string(base::TextId::PrivacyButton)}};
}

AppAction AboutPage::handle_action(const PageAction& action, std::optional<std::size_t>) {
  if (action.tag != kAboutPageTag) return AppAction::None{};
  switch (static_cast<AboutCode>(action.code)) {
    case AboutCode::Licenses: return AppAction::PushPage{std::make_unique<LicensesPage>()};
    case AboutCode::Privacy: return AppAction::PushPage{std::make_unique<PrivacyPage>()};
    default: return AppAction::None{};
  }
}

LicensesPage::LicensesPage() : LicensesPage(running_program()) {}

// Finds the licence texts relative to the program's folder, not the working directory.
// lexically_normal() folds steps such as ".." by text alone, so the file need not exist yet;
// handle_action() tests for it when the button is pressed.
LicensesPage::LicensesPage(const std::filesystem::path& program)
    : licence_texts_((program.parent_path() / licence_texts_from_program()).lexically_normal()) {}

std::optional<Banner> LicensesPage::banner() const {
  if (!message_) return std::nullopt;
  return Banner{*message_, Banner::kWarning};
}

std::string LicensesPage::title() const { return base::text_string(base::TextId::LicensesTitle); }

// Rows follow the order of licence_notices(), so a row number is also the index of its notice;
// item_action() and handle_action() rely on this. The count of further dependencies must stay
// last.
std::vector<ListItem> LicensesPage::list_items() const {
  std::vector<ListItem> out;
  for (const LicenceNotice& notice : licence_notices()) {
    ListItem item;
    item.title = std::string(notice.name);
    item.detail = notice.version.empty()
                      ? std::string(notice.licence)
                      : base::text_format(base::TextId::LicenceDetail,
                                          {{"version", notice.version}, {"licence", notice.licence}});
    out.push_back(std::move(item));
  }
  ListItem more;
  more.title = base::text_format(base::TextId::MoreDependencies,
                                 {{"count", std::to_string(further_dependency_count())}});
  out.push_back(std::move(more));
  return out;
}

PageAction LicensesPage::item_action(std::size_t row) const {
  // The closing count row has the index licence_notices().size(), so it gets an empty action and
  // opens nothing.
  if (row >= licence_notices().size()) return {};
  return about_action(AboutCode::OpenLicence, row);
}

std::vector<FooterButton> LicensesPage::buttons() const {
  return {{about_action(AboutCode::FullList), base::text_string(base::TextId::FullLicenceList),
           FooterButton::kPrimary}};
}

AppAction LicensesPage::handle_action(const PageAction& action, std::optional<std::size_t>) {
  if (action.tag != kAboutPageTag) return AppAction::None{};
  // Any action of this page clears the earlier warning first, so the banner shows only the outcome
  // of the latest one.
  message_.reset();
  if (action.code == static_cast<std::uint8_t>(AboutCode::FullList)) {
    std::error_code error;
    // The error code overload reports a missing or unreadable path as false instead of throwing,
    // and the page then shows the path in its banner.
    if (std::filesystem::is_regular_file(licence_texts_, error)) return AppAction::OpenUrl{file_url(licence_texts_)};
    // The opener would fail out of sight on a missing file.
    message_ = base::text_format(base::TextId::LicenceTextsMissing, {{"path", licence_texts_.string()}});
    return AppAction::None{};
  }
  // The row arrives as a plain number in the action, so it is checked against the list again
  // before it is used as an index.
  if (action.code != static_cast<std::uint8_t>(AboutCode::OpenLicence) ||
      action.value >= licence_notices().size()) {
    return AppAction::None{};
  }
  return AppAction::OpenUrl{licence_url(licence_notices()[action.value].licence)};
}

PrivacyPage::PrivacyPage()
    : document_(new_text_document(lines_of(base::text(base::TextId::PrivacyStatement)), true)) {}

std::string PrivacyPage::title() const { return base::text_string(base::TextId::PrivacyTitle); }

std::vector<FooterButton> PrivacyPage::buttons() const {
  return {{about_action(AboutCode::ShowSettingsFile),
           base::text_string(base::TextId::ShowSettingsFile), FooterButton::kPrimary}};
}

AppAction PrivacyPage::handle_action(const PageAction& action, std::optional<std::size_t>) {
  if (action.tag != kAboutPageTag ||
      action.code != static_cast<std::uint8_t>(AboutCode::ShowSettingsFile)) {
    return AppAction::None{};
  }
  // The page does not show the file itself: the answer travels as a settings action, which
  // perform_action() passes to perform_settings_action().
  return AppAction::ChangeSettings{{SettingsAction::ShowSettingsFile{}}};
}

}  // namespace vexa::app
