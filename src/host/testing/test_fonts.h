// Test fixture: a fontconfig configuration over chosen font folders only, current while the
// object lives, so tests see the same fonts on every machine.
#pragma once

#include <fontconfig/fontconfig.h>

#include <string>
#include <vector>

namespace vexa::host::text {

inline constexpr const char* kDejaVuFolder = "/usr/share/fonts/truetype/dejavu";
inline constexpr const char* kNotoFolder = "/usr/share/fonts/truetype/noto";
inline constexpr const char* kDroidFolder = "/usr/share/fonts/truetype/droid";
inline constexpr const char* kDejaVuSansMono = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
inline constexpr const char* kNotoColorEmoji = "/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf";
inline constexpr const char* kNotoSansMono = "/usr/share/fonts/truetype/noto/NotoSansMono-Regular.ttf";

class TestFontConfig {
 public:
  // fonts: the only font folders and files; with_system_rules also reads the system's alias
  // and substitution rules (/etc/fonts/conf.d), as a real desktop does.
  explicit TestFontConfig(const std::vector<std::string>& fonts, bool with_system_rules = true);
  ~TestFontConfig();
  TestFontConfig(const TestFontConfig&) = delete;
  TestFontConfig& operator=(const TestFontConfig&) = delete;

  // The configuration file written for this fixture (for child processes: FONTCONFIG_FILE).
  const std::string& file() const { return file_; }

 private:
  std::string folder_;
  std::string file_;
  FcConfig* previous_ = nullptr;
};

}  // namespace vexa::host::text
