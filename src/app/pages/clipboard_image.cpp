// Clipboard images as private temporary files.
#include "app/pages/clipboard_image.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "base/unique_fd.h"

namespace vexa::app {

namespace {

// The test works on single bytes, and bytes from 0x80 up pass, so UTF-8 names stay whole. Slashes
// need no entry because the name is cut after the last one beforehand.
bool unsafe(unsigned char c) {
  return c < 0x20 || c == 0x7f || std::string_view("<>:\"|?*").find(static_cast<char>(c)) != std::string_view::npos;
}

// A folder of ours alone: made when missing, never a link, owned by us, closed to others.
bool make_private(const std::filesystem::path& folder) {
  // An entry that already exists is not a failure yet; the checks below decide whether it can be
  // used.
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
  struct stat info{};
  // lstat looks at the entry itself, so a link to a folder fails the directory test instead of
  // being followed.
  if (::lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid()) return false;
  // A folder of mode 0755 has 055 left under the mask, so it is tightened to 0700 before use.
  return (info.st_mode & 077) == 0 || ::chmod(folder.c_str(), 0700) == 0;
}

}  // namespace

std::string clipboard_image_name(std::optional<std::string_view> hint, std::optional<base::LocalDateTime> local) {
  std::string stem;
  if (hint) {
    std::string_view name = *hint;
    if (const auto cut = name.find_last_of("/\\"); cut != std::string_view::npos) name.remove_prefix(cut + 1);
    // A dot in first place does not start an extension: ".config" stays whole here and loses its
    // dot in the trimming below.
    if (const auto dot = name.rfind('.'); dot != std::string_view::npos && dot > 0) name = name.substr(0, dot);
    for (const unsigned char c : name) stem.push_back(unsafe(c) ? '_' : static_cast<char>(c));
    const auto keep = [](char c) { return c != '.' && c != ' ' && c != '\t' && c != '\n' && c != '\r'; };
    while (!stem.empty() && !keep(stem.back())) stem.pop_back();
    std::size_t first = 0;
    while (first < stem.size() && !keep(stem[first])) ++first;
    stem.erase(0, first);
  }
  // A hint such as "..." is trimmed to nothing and ends up here like a missing one.
  if (stem.empty()) stem = local && local->valid ? "clipboard-" + base::format_file_timestamp(*local) : "clipboard";
  return stem + ".png";
}

std::optional<std::filesystem::path> private_image_folder(const std::filesystem::path& fallback) {
  // An empty or relative value is passed over, since a relative path would depend on the working
  // directory.
  if (const char* runtime = ::getenv("XDG_RUNTIME_DIR"); runtime != nullptr && *runtime == '/') {
    const std::filesystem::path folder = std::filesystem::path(runtime) / "vexa";
    if (make_private(folder)) return folder;
  }
  std::error_code ignored;
  // The error can be ignored because make_private fails when the parent folder is missing.
  std::filesystem::create_directories(fallback, ignored);
  const std::filesystem::path folder = fallback / "clipboard";
  if (make_private(folder)) return folder;
  return std::nullopt;
}

std::optional<transport::LocalItem> clipboard_image_file(std::span<const std::uint8_t> png, std::string name,
                                                         const std::filesystem::path& folder,
                                                         std::uint64_t nanos_since_epoch) {
  for (std::uint64_t n = nanos_since_epoch;; ++n) {
    const std::filesystem::path path = folder / ("clipboard-" + std::to_string(n) + ".png");
    base::UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!fd) {
      // Only a taken name moves the number on; any other error would repeat for each number and
      // keep the loop running forever.
      if (errno == EEXIST) continue;
      return std::nullopt;
    }
    std::size_t written = 0;
    // A write may take fewer bytes than it was offered, so the rest is offered again. On failure
    // the partial file is removed.
    while (written < png.size()) {
      const ssize_t put = ::write(fd.get(), png.data() + written, png.size() - written);
      if (put < 0 && errno == EINTR) continue;
      if (put <= 0) {
        ::unlink(path.c_str());
        return std::nullopt;
      }
      written += static_cast<std::size_t>(put);
    }
    return transport::LocalItem{path.string(), std::move(name), written, true};
  }
}

}  // namespace vexa::app
