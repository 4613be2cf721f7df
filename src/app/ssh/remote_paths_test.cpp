// Remote paths and entries as the file pages show them.
#include "app/ssh/remote_paths.h"

#include <gtest/gtest.h>

#include "base/markup.h"

namespace vexa::app {
namespace {

using ssh_client::RemoteEntry;
using ssh_client::RemoteEntryKind;

// The modification time is left out, so a test that wants an age in the detail line sets
// `modified` itself.
RemoteEntry entry(std::string name, RemoteEntryKind kind, std::optional<std::uint64_t> size = std::nullopt) {
  return RemoteEntry{name, "/srv/" + name, kind, size, std::nullopt};
}

// Each row gives a path, whether the server lists drives, the expected name and the expected
// parent label. "/" appears with both settings, since only the flag turns it into Drives.
TEST(RemotePaths, LocationsAndParentLabelsOnPlainAndDriveServers) {
  const struct {
    std::optional<std::string> path;
    bool drives;
    std::string name;
    std::optional<std::string> parent;
  } cases[] = {
      {std::nullopt, false, "home", std::nullopt},
      {"/", false, "/", std::nullopt},
      {"/home", false, "/home", "/"},
      {"/home/ann/", false, "/home/ann/", "/home"},
      {"/srv/www", false, "/srv/www", "/srv"},
      {"/", true, "Drives", std::nullopt},
      {"/C:", true, "C:\\", "Drives"},
      {"/C:/Users", true, "C:\\Users", "C:\\"},
      {"/C:/Users/ann", true, "C:\\Users\\ann", "C:\\Users"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path.value_or("(home)"));
    const FolderLocation location{{}, c.path, c.drives};
    // A trailing slash stays in the shown name but is ignored when the parent is worked out, as
    // "/home/ann/" checks.
    EXPECT_EQ(location_display_name(location), c.name);
    EXPECT_EQ(parent_location_label(location), c.parent);
  }
  EXPECT_EQ(parent_folder_path("/a/b//"), "/a");
  EXPECT_EQ(parent_folder_path("/a"), "/");
  // Nothing but slashes is the root, which has no parent; a name without a slash has none to offer
  // either.
  EXPECT_EQ(parent_folder_path("///"), std::nullopt);
  EXPECT_EQ(parent_folder_path("name"), std::nullopt);
}

TEST(RemotePaths, GoingUpCutsTheBackStackBeforeTheLastVisit) {
  // "/a" was visited at index 1 and index 3. The later visit counts, so the entries before index 3
  // stay, the earlier "/a" among them.
  FolderLocation location{{std::nullopt, "/a", "/x", "/a", "/a/b"}, "/a/b/c", false};
  EXPECT_EQ(ancestor_location(location, 2), "/a");
  EXPECT_EQ(location.back, (std::vector<std::optional<std::string>>{std::nullopt, "/a", "/x"}));

  // Three levels up from "/a/b/c" is "/", which the stack does not hold, so the whole stack goes.
  location = {{"/x"}, "/a/b/c", false};
  EXPECT_EQ(ancestor_location(location, 3), "/");
  EXPECT_TRUE(location.back.empty());

  // One level up from "/a" is the root and a second does not exist; zero levels is refused as
  // well. Neither call may touch the stack.
  location = {{"/x"}, "/a", false};
  EXPECT_EQ(ancestor_location(location, 2), std::nullopt);
  EXPECT_EQ(ancestor_location(location, 0), std::nullopt);
  EXPECT_EQ(location.back.size(), 1U);  // left as it was
}

TEST(RemotePaths, TextFilesOpenByKindSizeAndExtension) {
  EXPECT_TRUE(is_text_viewable(entry("README", RemoteEntryKind::File, 1000)));
  EXPECT_TRUE(is_text_viewable(entry("notes.", RemoteEntryKind::File)));
  // Exactly the limit still opens and one byte more does not. A link passes the kind check just as
  // a file does.
  EXPECT_TRUE(is_text_viewable(entry("app.log", RemoteEntryKind::Link, 5'000'000)));
  EXPECT_FALSE(is_text_viewable(entry("app.log", RemoteEntryKind::File, 5'000'001)));
  EXPECT_FALSE(is_text_viewable(entry("report.PDF", RemoteEntryKind::File, 10)));
  EXPECT_FALSE(is_text_viewable(entry("photo.Jpg", RemoteEntryKind::File, 10)));
  EXPECT_FALSE(is_text_viewable(entry("docs", RemoteEntryKind::Folder)));
  EXPECT_FALSE(is_text_viewable(entry("fifo", RemoteEntryKind::Other)));
}

TEST(RemotePaths, EntryDetailsJoinKindAndAge) {
  const base::WallTime now{1'700'000'000'000};
  const auto at = [&](std::int64_t seconds_ago) {
    // The clock value is in milliseconds while entries carry whole seconds, hence the division.
    return std::chrono::sys_seconds(std::chrono::seconds(now.millis_since_epoch / 1000 - seconds_ago));
  };
  RemoteEntry file = entry("a.txt", RemoteEntryKind::File, 12'000);
  EXPECT_EQ(remote_entry_detail(file, now), "12 kB");
  // 90 seconds are shown as one full minute, so the age is rounded down.
  file.modified = at(90);
  EXPECT_EQ(remote_entry_detail(file, now), "12 kB · 1m ago");
  // Without a size the age must stand alone, with no separator in front.
  file.size.reset();
  EXPECT_EQ(remote_entry_detail(file, now), "1m ago");
  RemoteEntry folder = entry("d", RemoteEntryKind::Folder);
  folder.modified = at(86'400);
  EXPECT_EQ(remote_entry_detail(folder, now), "Folder · 1d ago");
  RemoteEntry link = entry("l", RemoteEntryKind::FolderLink);
  // Five seconds before 1970: the age is dropped and the kind remains.
  link.modified = std::chrono::sys_seconds(std::chrono::seconds(-5));
  EXPECT_EQ(remote_entry_detail(link, now), "Link");
}

TEST(RemotePaths, DeleteAndUploadQuestions) {
  const std::string undone = "\nThis can't be undone.";
  EXPECT_EQ(delete_confirmation_text({entry("ln", RemoteEntryKind::FolderLink)}),
            (TitledText{"Delete link " + base::emphasize("ln") + "?",
                        "This link will be deleted. Its target won't be changed." + undone}));
  EXPECT_EQ(delete_confirmation_text({entry("d", RemoteEntryKind::Folder), entry("f", RemoteEntryKind::File)}),
            (TitledText{"Delete 2 selected items?",
                        "Selected folders and everything inside them will be deleted." + undone}));
  // With a folder link in place of the folder the milder text is expected, because nothing inside
  // the target is deleted.
  EXPECT_EQ(delete_confirmation_text({entry("ln", RemoteEntryKind::FolderLink), entry("f", RemoteEntryKind::File)})
                .message,
            "The selected items will be deleted." + undone);

  // One item is named, the destination takes its drive form, and the known size follows on a
  // second line.
  EXPECT_EQ(upload_confirmation_text("a.txt", 1, 2000, "/C:/in", "box"),
            (TitledText{"Upload · box", base::emphasize("a.txt") + " goes into " + base::emphasize("C:\\in") +
                                            ".\n2.0 kB"}));
  // For several items the first name is not used, and an unknown size adds no line.
  EXPECT_EQ(upload_confirmation_text("a.txt", 3, std::nullopt, "/srv", "box").message,
            "3 items go into " + base::emphasize("/srv") + ".");
}

}  // namespace
}  // namespace vexa::app
