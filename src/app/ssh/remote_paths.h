// Remote folder paths and listed entries as the file pages show them: the place a browser is
// at, the label of its parent, going up from the breadcrumbs, which files open as text, the
// detail line of an entry, and the delete and upload questions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/clock.h"
#include "ssh_client/remote_entry.h"

namespace vexa::app {

// Where a folder browser is. A path of none is the home folder.
struct FolderLocation {
  std::vector<std::optional<std::string>> back;
  std::optional<std::string> path;
  bool drives = false;  // the server lists drives under "/"
};

struct TitledText {
  std::string title;
  std::string message;
  friend bool operator==(const TitledText&, const TitledText&) = default;
};

// The largest file the viewer opens.
inline constexpr std::uint64_t kViewableLimit = 5'000'000;

// A drive path ("/C:", "/C:/x") in its drive form, anything else as it is.
[[nodiscard]] std::string remote_path_display(std::string_view path);
[[nodiscard]] std::string location_display_name(const FolderLocation& location);
// The label of the ".." row; none at home and at the root.
[[nodiscard]] std::optional<std::string> parent_location_label(const FolderLocation& location);
[[nodiscard]] std::optional<std::string> parent_folder_path(std::string_view path);
// The folder `levels` up (at least 1), with the back stack cut to before its last visit.
[[nodiscard]] std::optional<std::string> ancestor_location(FolderLocation& location, std::size_t levels);
[[nodiscard]] bool is_text_viewable(const ssh_client::RemoteEntry& entry);
// "Folder · 3m ago", "12 kB", "Link".
[[nodiscard]] std::string remote_entry_detail(const ssh_client::RemoteEntry& entry, base::WallTime now);
[[nodiscard]] TitledText delete_confirmation_text(const std::vector<ssh_client::RemoteEntry>& entries);
[[nodiscard]] TitledText upload_confirmation_text(std::string_view first_name, std::uint64_t count,
                                                 std::optional<std::uint64_t> total_size,
                                                 std::string_view destination, std::string_view server);

}  // namespace vexa::app
