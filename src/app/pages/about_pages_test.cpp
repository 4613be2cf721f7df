#include "app/pages/about_pages.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <fstream>
#include <iterator>
#include <string>
#include <variant>
#include <vector>

#include "app/model/app_action.h"
#include "app/model/file_url.h"
#include "base/testing/temp_dir.h"
#include "base/text.h"

namespace vexa::app {
namespace {

constexpr std::uint32_t packed(std::uint32_t year, std::uint32_t month, std::uint32_t day) {
  return year | month << 16 | day << 24;
}

TEST(AboutInfoLines, NameTheVersionAndTheReleaseDate) {
  struct Case {
    std::uint32_t date;
    const char* line;
  };
  for (const Case& c : {Case{packed(2026, 2, 3), "Release date February 3, 2026"},
                        Case{packed(1999, 12, 31), "Release date December 31, 1999"},
                        Case{packed(2027, 1, 1), "Release date January 1, 2027"}}) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(about_info_lines({"1.2.3", c.date}),
              (std::vector<std::string>{"vexa", "Version 1.2.3", c.line}));
  }
}

// The build's own date is a real day, so the page never shows a month that does not exist.
TEST(AboutInfoLines, TheBuildCarriesAReleaseDate) {
  const AppVersion version = app_version();
  EXPECT_FALSE(version.version.empty());
  EXPECT_GE(version.release_date & 0xFFFF, 2026u);
  EXPECT_GE((version.release_date >> 16) & 0xFF, 1u);
  EXPECT_LE((version.release_date >> 16) & 0xFF, 12u);
  EXPECT_GE(version.release_date >> 24, 1u);
  EXPECT_LE(version.release_date >> 24, 31u);
}

// Full List opens the licence texts in the data folder beside the program's folder, wherever the
// program is (here a copy laid out as an install), and says so when they are missing. The
// build's own program finds the texts the build gathered (libssh's among them).
TEST(InformationPages, FullListOpensTheTextsBesideTheProgramOrSaysTheyAreMissing) {
  test_support::TempDir prefix;
  const std::filesystem::path program = prefix.path() / "bin" / "vexa";
  const std::filesystem::path texts = prefix.path() / "share" / "vexa" / "third_party_licences.txt";
  LicensesPage licences(program);
  const std::vector<FooterButton> buttons = licences.buttons();
  ASSERT_EQ(buttons.size(), 1u);
  EXPECT_EQ(buttons[0].label, "Full List ↗");

  AppAction open = licences.handle_action(buttons[0].action, std::nullopt);
  EXPECT_TRUE(open.is_none());
  ASSERT_TRUE(licences.banner().has_value());
  EXPECT_EQ(licences.banner()->tone, Banner::kWarning);
  EXPECT_EQ(licences.banner()->text,
            base::text_format(base::TextId::LicenceTextsMissing, {{"path", texts.string()}}));

  std::filesystem::create_directories(texts.parent_path());
  std::ofstream(texts) << "texts\n";
  open = licences.handle_action(buttons[0].action, std::nullopt);
  const auto* url = std::get_if<AppAction::OpenUrl>(&open.value);
  ASSERT_NE(url, nullptr);
  EXPECT_EQ(url->url, file_url(texts));
  EXPECT_FALSE(licences.banner().has_value());

  const AppAction built = LicensesPage(VEXA_BUILD_PROGRAM).handle_action(buttons[0].action, std::nullopt);
  const auto* built_url = std::get_if<AppAction::OpenUrl>(&built.value);
  ASSERT_NE(built_url, nullptr);
  const std::string path = built_url->url.substr(std::string_view("file://").size());
  std::ifstream file{path};
  const std::string gathered{std::istreambuf_iterator<char>(file), {}};
  EXPECT_NE(gathered.find("/usr/share/doc/libssh-4/copyright"), std::string::npos) << path;
}

// The Privacy page's button shows the settings file it names.
TEST(InformationPages, PrivacyShowsTheSettingsFile) {
  PrivacyPage privacy;
  ASSERT_EQ(privacy.buttons().size(), 1u);
  const AppAction show = privacy.handle_action(privacy.buttons()[0].action, std::nullopt);
  const auto* change = std::get_if<AppAction::ChangeSettings>(&show.value);
  ASSERT_NE(change, nullptr);
  EXPECT_TRUE(std::holds_alternative<SettingsAction::ShowSettingsFile>(change->action.value));
}

}  // namespace
}  // namespace vexa::app
