#include "app/model/preferences_store.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/model/settings_ini.h"

namespace vexa::app {
namespace {

namespace fs = std::filesystem;

class PreferencesStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/vexa-prefs-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
  }
  void TearDown() override { fs::remove_all(folder_); }

  static void write(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }
  static std::string read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
  }

  fs::path folder_;
};

TEST_F(PreferencesStoreTest, PathRule) {
  const fs::path exe_dir = folder_ / "bin";
  fs::create_directories(exe_dir);
  const fs::path exe = exe_dir / "vexa";
  EXPECT_EQ(resolve_preferences_path(exe, "/cfg", "/home/u"), fs::path("/cfg/vexa/vexa.ini"));
  EXPECT_EQ(resolve_preferences_path(exe, std::nullopt, "/home/u"), fs::path("/home/u/.config/vexa/vexa.ini"));
  EXPECT_EQ(resolve_preferences_path(exe, "relative", "/home/u"), fs::path("/home/u/.config/vexa/vexa.ini"));
  EXPECT_EQ(resolve_preferences_path(exe, std::nullopt, std::nullopt), exe_dir / "vexa.ini");
  EXPECT_EQ(resolve_preferences_path(std::nullopt, std::nullopt, std::nullopt), fs::path("vexa.ini"));
  // A folder of that name beside the program is not a settings file.
  fs::create_directory(exe_dir / "vexa.ini");
  EXPECT_EQ(resolve_preferences_path(exe, "/cfg", "/home/u"), fs::path("/cfg/vexa/vexa.ini"));
  fs::remove(exe_dir / "vexa.ini");
  // A file beside the program wins over the configuration folder.
  write(exe_dir / "vexa.ini", "");
  EXPECT_EQ(resolve_preferences_path(exe, "/cfg", "/home/u"), exe_dir / "vexa.ini");
}

TEST_F(PreferencesStoreTest, MissingFileGivesDefaultsAndTheFirstSaveCreatesIt) {
  const PreferencesStore store(folder_ / "cfg" / "vexa" / "vexa.ini", true, true);
  auto loaded = store.load();
  ASSERT_TRUE(loaded.has_value());
  EXPECT_EQ(*loaded, Settings::defaults(true));
  loaded->theme_preset = render::Preset::White;
  ASSERT_TRUE(store.save(*loaded).has_value());
  EXPECT_EQ(store.clone_store().load(), *loaded);
  // Saving the same again writes the same bytes.
  const std::string first = read(store.path());
  ASSERT_TRUE(store.save(*loaded).has_value());
  EXPECT_EQ(read(store.path()), first);
}

// A file with one byte that is not UTF-8 cannot be loaded; the next save must not put the
// defaults over it: the user's file is kept beside the new one, byte for byte.
TEST_F(PreferencesStoreTest, UnreadableFileIsKeptNotOverwritten) {
  const fs::path path = folder_ / "vexa.ini";
  const std::string users = "[theme]\npreset=White\n# caf\xE9\n[shortcuts]\nhost.tab.new=Ctrl+T\n";
  write(path, users);
  const PreferencesStore store(path, true, true);
  const auto loaded = store.load();
  ASSERT_FALSE(loaded.has_value());
  EXPECT_EQ(loaded.error(), "failed to read preferences from " + path.string() + ": the file is not valid UTF-8");
  ASSERT_TRUE(store.save(Settings::defaults(true)).has_value());
  EXPECT_EQ(read(folder_ / "vexa.ini.unreadable"), users);
  EXPECT_EQ(read(path), write_settings_ini(Settings::defaults(true), true, true));
  // A second damaged file does not replace the first one kept.
  write(path, "\xFF");
  ASSERT_TRUE(store.save(Settings::defaults(true)).has_value());
  EXPECT_EQ(read(folder_ / "vexa.ini.unreadable"), users);
  EXPECT_EQ(read(folder_ / "vexa.ini.unreadable.1"), "\xFF");
}

TEST_F(PreferencesStoreTest, FolderInTheWayIsAnErrorAndKept) {
  const fs::path path = folder_ / "vexa.ini";
  fs::create_directory(path);
  const PreferencesStore store(path, true, true);
  const auto loaded = store.load();
  ASSERT_FALSE(loaded.has_value());
  EXPECT_TRUE(loaded.error().starts_with("failed to read preferences from " + path.string() + ": "));
  ASSERT_TRUE(store.save(Settings::defaults(true)).has_value());
  EXPECT_TRUE(fs::is_directory(folder_ / "vexa.ini.unreadable"));
  EXPECT_TRUE(fs::is_regular_file(path));
}

// Readers see the old or the new file, never a cut one: the save replaces the file whole, so
// whoever still has the old one open reads all of it.
TEST_F(PreferencesStoreTest, SaveReplacesInsteadOfTruncating) {
  const fs::path path = folder_ / "vexa.ini";
  Settings before = Settings::defaults(true);
  before.shortcut_overrides["host.tab.new"] = "Ctrl+T";
  const PreferencesStore store(path, true, true);
  ASSERT_TRUE(store.save(before).has_value());
  const std::string old_text = read(path);
  std::ifstream held(path, std::ios::binary);
  ASSERT_TRUE(store.save(Settings::defaults(true)).has_value());
  std::stringstream seen;
  seen << held.rdbuf();
  EXPECT_EQ(seen.str(), old_text);
  EXPECT_EQ(store.load(), Settings::defaults(true));
}

// A later version's keys and the user's comments survive a save, in their sections; keys this
// version writes take the new value once, and removed shortcut overrides go.
TEST_F(PreferencesStoreTest, SaveKeepsCommentsAndKeysItDoesNotKnow) {
  const fs::path path = folder_ / "vexa.ini";
  write(path,
        "# my settings\n[theme]\n; dark on purpose\npreset=Black\nfuture-key=1\npreset=White\n\n"
        "[shortcuts]\nhost.tab.old=Ctrl+O\n\n[later.section]\nx = y\n");
  const PreferencesStore store(path, true, true);
  Settings settings = Settings::defaults(true);
  settings.theme_preset = render::Preset::White;
  settings.shortcut_overrides["host.tab.new"] = "Ctrl+T";
  ASSERT_TRUE(store.save(settings).has_value());
  const std::string text = read(path);
  EXPECT_TRUE(text.starts_with("# my settings\n[theme]\n; dark on purpose\npreset=White\nfuture-key=1\n"
                               "accent="))
      << text;
  EXPECT_EQ(text.find("preset=Black"), std::string::npos);
  EXPECT_NE(text.find("\n[shortcuts]\nhost.tab.new=Ctrl+T\n\n[later.section]\nx = y\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("host.tab.old"), std::string::npos);
  EXPECT_NE(text.find("\n\n[terminal.appearance]\n"), std::string::npos);
  EXPECT_EQ(store.load(), settings);
  // A second save changes nothing.
  ASSERT_TRUE(store.save(settings).has_value());
  EXPECT_EQ(read(path), text);
}

TEST_F(PreferencesStoreTest, ParentThatIsAFileFailsTheSave) {
  write(folder_ / "blocker", "x");
  const PreferencesStore store(folder_ / "blocker" / "vexa" / "vexa.ini", true, true);
  const auto saved = store.save(Settings::defaults(true));
  ASSERT_FALSE(saved.has_value());
  EXPECT_TRUE(saved.error().starts_with("failed to create preferences directory "));
}

}  // namespace
}  // namespace vexa::app
