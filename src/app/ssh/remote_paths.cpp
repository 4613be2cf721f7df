// Remote paths and entries as the file pages show them.
#include "app/ssh/remote_paths.h"

#include <algorithm>
#include <array>

#include "app/model/transfer_texts.h"
#include "base/markup.h"
#include "base/text.h"
#include "ssh_client/remote_files_error.h"
#include "transport/remote_files_text.h"

namespace vexa::app {

namespace {

using base::TextId;
using ssh_client::RemoteEntry;
using ssh_client::RemoteEntryKind;

// Accepts "/C:" and "/C:/x" but not "/C:x" or "/1:". The size test comes first because the
// indexing after it needs three characters.
bool is_drive_path(std::string_view path) {
  const auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  return path.size() >= 3 && path[0] == '/' && letter(path[1]) && path[2] == ':' &&
         (path.size() == 3 || path[3] == '/');
}

std::string_view without_trailing_slashes(std::string_view path) {
  while (!path.empty() && path.back() == '/') path.remove_suffix(1);
  // "/a/b//" gives "/a/b", while "/" and "///" give an empty view, which the callers read as
  // having no parent. The view points into the caller's text.
  return path;
}

// Sorted, for binary search.
constexpr std::array<std::string_view, 59> kBinaryExtensions = {
    "7z",   "a",    "apk",  "avi",  "avif", "bin",  "bmp",  "bz2",  "class", "db",   "deb",  "dll",
    "dmg",  "doc",  "docx", "dylib", "exe", "flac", "gif",  "gz",   "heic",  "ico",  "img",  "iso",
    "jar",  "jpeg", "jpg",  "m4a",  "mkv",  "mov",  "mp3",  "mp4",  "o",     "ogg",  "otf",  "pdf",
    "png",  "ppt",  "pptx", "pyc",  "rar",  "rpm",  "so",   "sqlite", "tar", "tgz",  "tif",  "tiff",
    "ttf",  "wav",  "webm", "webp", "woff", "woff2", "xls", "xlsx", "xz",   "zip",  "zst"};

}  // namespace

std::string remote_path_display(std::string_view path) {
  if (!is_drive_path(path)) return std::string(path);
  return ssh_client::slash_path_to_windows(path, false);
}

// Home has no path, so it is answered before the path is read. "/" is called Drives only where the
// server lists drives there; elsewhere it stays "/".
std::string location_display_name(const FolderLocation& location) {
  if (!location.path) return base::text_string(TextId::HomeFolder);
  if (location.drives && *location.path == "/") return base::text_string(TextId::Drives);
  return remote_path_display(*location.path);
}

std::optional<std::string> parent_location_label(const FolderLocation& location) {
  if (!location.path) return std::nullopt;
  const std::string_view trimmed = without_trailing_slashes(*location.path);
  const auto slash = trimmed.rfind('/');
  if (trimmed.empty() || slash == std::string_view::npos) return std::nullopt;
  // For "/home" the only slash is at 0 and the text before it is empty, so the root is named
  // outright.
  const std::string parent = slash == 0 ? "/" : std::string(trimmed.substr(0, slash));
  // The parent is the drive list when it is the root: "/C:" has its slash at 0 and gives Drives,
  // while "/C:/Users" has it at 3 and gives "C:\". The test for a leading slash keeps a relative
  // "a/b" out.
  if (location.drives && slash < 2 && parent.starts_with('/'))
    return base::text_string(TextId::Drives);
  return remote_path_display(parent);
}

// Works on the text alone and asks no server: "/a/b//" gives "/a", "/a" gives "/", and the root or
// a name without a slash gives none.
std::optional<std::string> parent_folder_path(std::string_view path) {
  const std::string_view trimmed = without_trailing_slashes(path);
  const auto slash = trimmed.rfind('/');
  if (trimmed.empty() || slash == std::string_view::npos) return std::nullopt;
  return slash == 0 ? std::string("/") : std::string(trimmed.substr(0, slash));
}

// Changes only the back stack; `location.path` stays, and the caller moves to the returned folder.
// The stack is cut after the target is known, so a call that returns none leaves the location
// untouched.
std::optional<std::string> ancestor_location(FolderLocation& location, std::size_t levels) {
  if (levels == 0 || !location.path) return std::nullopt;
  std::optional<std::string> target = location.path;
  // Stops as soon as there is no parent left, so asking for more levels than the path has gives
  // none instead of the root.
  for (std::size_t i = 0; i < levels && target; ++i) target = parent_folder_path(*target);
  if (!target) return std::nullopt;
  const auto visited = std::find(location.back.rbegin(), location.back.rend(), target);
  // The search runs from the end, so the distance to rend() is the index of the last visit plus
  // one. With five entries and the target last seen at index 3, the distance is 4 and the first 3
  // entries stay. A folder never visited empties the stack.
  location.back.resize(visited == location.back.rend() ? 0 : static_cast<std::size_t>(location.back.rend() - visited) - 1);
  return target;
}

bool is_text_viewable(const RemoteEntry& entry) {
  if (entry.kind != RemoteEntryKind::File && entry.kind != RemoteEntryKind::Link) return false;
  // A size of exactly the limit passes, and an unknown size does not rule the file out here.
  if (entry.size && *entry.size > kViewableLimit) return false;
  const auto dot = entry.name.rfind('.');
  // Only the part after the last dot counts. A name without a dot is taken as text, and so is
  // "notes.", whose empty extension is not in the list.
  if (dot == std::string::npos) return true;
  std::string extension = entry.name.substr(dot + 1);
  // Lowers ASCII letters only, without the locale; the list is in lower case, so "report.PDF" is
  // found as "pdf".
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
  return !std::binary_search(kBinaryExtensions.begin(), kBinaryExtensions.end(), extension);
}

std::string remote_entry_detail(const RemoteEntry& entry, base::WallTime now) {
  std::string kind;
  switch (entry.kind) {
    case RemoteEntryKind::Folder: kind = base::text(TextId::EntryKindFolder); break;
    case RemoteEntryKind::FolderLink:
    case RemoteEntryKind::Link: kind = base::text(TextId::EntryKindLink); break;
    case RemoteEntryKind::Other: kind = base::text(TextId::EntryKindSpecialFile); break;
    case RemoteEntryKind::File:
      // A file shows its size in place of a kind. With no size known the kind stays empty, which
      // the last line of this method allows for.
      if (entry.size) kind = transport::format_byte_size(*entry.size);
      break;
  }
  // A time before 1970 is treated like a missing one: the age is left out and only the kind or
  // size remains.
  if (!entry.modified || entry.modified->time_since_epoch().count() < 0) return kind;
  const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(entry.modified->time_since_epoch());
  const std::string age = relative_age_text(millis.count(), now);
  return kind.empty() ? age : kind + " · " + age;
}

TitledText delete_confirmation_text(const std::vector<RemoteEntry>& entries) {
  const std::string undone(base::text(TextId::CannotBeUndone));
  // A single entry is asked about by name and with words for its kind; the texts for a plain file
  // are the starting values that the switch replaces.
  if (entries.size() == 1) {
    const RemoteEntry& entry = entries.front();
    TextId title = TextId::DeleteFileTitle;
    TextId body = TextId::DeleteFileBody;
    switch (entry.kind) {
      case RemoteEntryKind::Folder: title = TextId::DeleteFolderTitle, body = TextId::DeleteFolderBody; break;
      case RemoteEntryKind::FolderLink:
      case RemoteEntryKind::Link: title = TextId::DeleteLinkTitle, body = TextId::DeleteLinkBody; break;
      case RemoteEntryKind::Other: title = TextId::DeleteSpecialFileTitle, body = TextId::DeleteSpecialFileBody; break;
      case RemoteEntryKind::File: break;
    }
    return {base::text_format(title, {{"name", base::emphasize(entry.name)}}),
            base::text_string(body) + "\n" + undone};
  }
  // Only real folders bring the warning about their contents. A link to a folder does not count,
  // since deleting it leaves the target alone.
  const bool folders = std::any_of(entries.begin(), entries.end(),
                                   [](const RemoteEntry& e) { return e.kind == RemoteEntryKind::Folder; });
  return {
      base::text_format(TextId::DeleteItemsTitle, {{"count", std::to_string(entries.size())}}),
      base::text_string(folders ? TextId::DeleteItemsWithFoldersBody : TextId::DeleteItemsBody) +
          "\n" + undone};
}

TitledText upload_confirmation_text(std::string_view first_name, std::uint64_t count,
                                    std::optional<std::uint64_t> total_size, std::string_view destination,
                                    std::string_view server) {
  // Shown the way the browser shows it, so "/C:/in" appears as "C:\in".
  const std::string folder = base::emphasize(remote_path_display(destination));
  std::string message =
      count == 1 ? base::text_format(TextId::NameGoesInto, {{"name", base::emphasize(first_name)}, {"folder", folder}})
                 : base::text_format(TextId::ItemsGoInto, {{"count", std::to_string(count)}, {"folder", folder}});
  // The size gets its own line, and no line at all when the total is not known.
  if (total_size) {
    message += '\n';
    message += transport::format_byte_size(*total_size);
  }
  return {base::text_format(TextId::UploadToServer, {{"server", server}}), std::move(message)};
}

}  // namespace vexa::app
