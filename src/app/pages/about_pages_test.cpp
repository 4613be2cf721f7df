#include "app/pages/about_pages.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <variant>
#include <vector>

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

// Full List opens the licence texts the build gathered from the installed packages of what it
// links (libssh's among them); the Privacy page's button shows the settings file it names.
TEST(InformationPages, FullListAndPrivacyPointAtWhatThisBuildHas) {
  LicensesPage licences;
  const std::vector<FooterButton> buttons = licences.buttons();
  ASSERT_EQ(buttons.size(), 1u);
  EXPECT_EQ(buttons[0].label, "Full List ↗");
  const AppAction open = licences.handle_action(buttons[0].action, std::nullopt);
  const auto* url = std::get_if<AppAction::OpenUrl>(&open.value);
  ASSERT_NE(url, nullptr);
  EXPECT_EQ(url->url, "file://" + std::string(licence_texts_path()));
  std::ifstream file{std::string(licence_texts_path())};
  const std::string texts{std::istreambuf_iterator<char>(file), {}};
  EXPECT_NE(texts.find("/usr/share/doc/libssh-4/copyright"), std::string::npos);

  PrivacyPage privacy;
  ASSERT_EQ(privacy.buttons().size(), 1u);
  const AppAction show = privacy.handle_action(privacy.buttons()[0].action, std::nullopt);
  const auto* change = std::get_if<AppAction::ChangeSettings>(&show.value);
  ASSERT_NE(change, nullptr);
  EXPECT_TRUE(std::holds_alternative<SettingsAction::ShowSettingsFile>(change->action.value));
}

}  // namespace
}  // namespace vexa::app
