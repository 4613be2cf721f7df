/*
 * Finds the settings file, reads it whole into Settings and writes Settings back. Both directions
 * go through read_file: load turns its result into settings or an error text, and save reads the
 * file again just before writing, since what is on disk then decides whether the old text is
 * absent, moved aside or merged into the new one. The store holds a path and two section flags but
 * no settings, so each load goes to the disk. At start-up, leftover temporary files are removed
 * before the load.
 */
#include "app/model/preferences_store.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <vector>

#include "app/model/settings_ini.h"
#include "base/storage_file.h"
#include "unicode/utf8.h"

namespace vexa::app {

namespace {

namespace fs = std::filesystem;

// A variable set to the empty string counts as unset, so the callers need only one test.
std::optional<std::string> env(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') return std::nullopt;
  return std::string(value);
}

struct FileText {
  std::string text;
  int error = 0;  // errno of the failure, or 0
  bool not_utf8 = false;
};

// On a failed read, text may hold the part read so far, so callers look at error before using it.
// A folder can be opened this way, and then fails at the first read.
FileText read_file(const fs::path& path) {
  FileText out;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    out.error = errno;
    return out;
  }
  char buffer[65536];
  while (true) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n > 0) {
      out.text.append(buffer, static_cast<size_t>(n));
    } else if (n == 0) {
      // A read of 0 bytes is the end of the file. EINTR matches no branch that leaves the loop, so
      // an interrupted read is simply tried again.
      break;
    } else if (errno != EINTR) {
      out.error = errno;
      break;
    }
  }
  ::close(fd);
  // Checked only after a complete read, so error and not_utf8 are never both set.
  if (out.error == 0 && !unicode::is_valid_utf8(out.text)) out.not_utf8 = true;
  return out;
}

// Meant for a failed read only: with neither field set it would describe errno 0.
std::string describe(const FileText& file) {
  if (file.not_utf8) return "the file is not valid UTF-8";
  return std::strerror(file.error);
}

// A free name beside the file for keeping what could not be read.
fs::path aside_name(const fs::path& path) {
  fs::path candidate = path;
  candidate += ".unreadable";
  // symlink_status does not follow links, so a dangling link also counts as a name taken. The
  // names tried are ".unreadable", ".unreadable.1", ".unreadable.2" and so on.
  for (int n = 1; fs::exists(fs::symlink_status(candidate)); ++n) {
    candidate = path;
    candidate += ".unreadable." + std::to_string(n);
  }
  return candidate;
}

}  // namespace

fs::path resolve_preferences_path(std::optional<fs::path> executable,
                                  std::optional<std::string> config_home,
                                  std::optional<std::string> home) {
  // Kept after the check below fails, as the fallback when neither folder variable is usable.
  std::optional<fs::path> beside;
  if (executable && executable->has_parent_path()) {
    beside = executable->parent_path() / kSettingsFileName;
    // With an error code, a path that cannot be examined counts as no file there instead of
    // throwing.
    std::error_code ignored;
    if (fs::is_regular_file(*beside, ignored)) return *beside;
  }
  // A relative configuration folder is not one (as the XDG rules say).
  if (config_home && !config_home->empty() && fs::path(*config_home).is_absolute()) {
    return fs::path(*config_home) / "vexa" / kSettingsFileName;
  }
  if (home && !home->empty()) return fs::path(*home) / ".config" / "vexa" / kSettingsFileName;
  if (beside) return *beside;
  return fs::path(kSettingsFileName);
}

fs::path preferences_path() {
  std::error_code error;
  const fs::path executable = fs::read_symlink("/proc/self/exe", error);
  return resolve_preferences_path(error ? std::nullopt : std::optional<fs::path>(executable),
                                  env("XDG_CONFIG_HOME"), env("HOME"));
}

PreferencesStore::PreferencesStore(fs::path path, bool browser_sections, bool container_sections)
    : path_(std::move(path)),
      browser_sections_(browser_sections),
      container_sections_(container_sections) {}

std::expected<Settings, std::string> PreferencesStore::load() const {
  const FileText file = read_file(path_);
  // Only ENOENT means a first run. Other failures, such as a denied permission, must reach the
  // caller, or defaults would pass for the user's settings.
  if (file.error == ENOENT) return Settings::defaults(true);
  if (file.error != 0 || file.not_utf8) {
    return std::unexpected("failed to read preferences from " + path_.string() + ": " + describe(file));
  }
  return parse_settings_ini(file.text);
}

std::expected<void, std::string> PreferencesStore::save(const Settings& settings) const {
  const fs::path folder = path_.parent_path();
  // A bare file name has an empty parent, meaning the current folder, and there is nothing to
  // create.
  if (!folder.empty()) {
    std::error_code error;
    fs::create_directories(folder, error);
    if (error) {
      return std::unexpected("failed to create preferences directory " + folder.string() + ": " +
                             error.message());
    }
  }
  // A file that could not be read holds settings the user wrote and the program could not take
  // in; it is kept under another name, never written over.
  const FileText current = read_file(path_);
  if (current.error != ENOENT && (current.error != 0 || current.not_utf8)) {
    const fs::path aside = aside_name(path_);
    std::error_code error;
    fs::rename(path_, aside, error);
    if (error) {
      return std::unexpected("failed to write preferences to " + path_.string() +
                             ": the existing file could not be read (" + describe(current) +
                             ") and could not be kept aside: " + error.message());
    }
    std::fprintf(stderr, "vexa: the settings file %s could not be read (%s); it was kept as %s\n",
                 path_.c_str(), describe(current).c_str(), aside.c_str());
  }
  std::string text = write_settings_ini(settings, browser_sections_, container_sections_);
  // What the user wrote that this version does not take in survives the save.
  if (current.error == 0 && !current.not_utf8) {
    // Entries of an owned section that are absent from the new text are dropped, so a shortcut
    // override the user removed does not come back from the old file. The container section is
    // named only under the flag that was also passed to write_settings_ini.
    std::vector<std::string_view> owned{"shortcuts"};
    if (container_sections_) owned.push_back("container-shells");
    text = merge_settings_ini(current.text, text, owned);
  }
  if (auto written = base::write_storage_file(path_, text); !written) {
    return std::unexpected("failed to write preferences to " + path_.string() + ": " +
                           written.error().text);
  }
  return {};
}

PreferencesStore preferences_store_new(bool browser_sections, bool container_sections) {
  return PreferencesStore(preferences_path(), browser_sections, container_sections);
}

std::expected<Settings, std::string> load_startup_preferences() {
  const PreferencesStore store = preferences_store_new(true, true);
  // Saves cut short by an earlier run leave their temporary files beside the settings.
  base::remove_stale_storage_temporaries(store.path());
  auto loaded = store.load();
  // The error is returned as well as printed, so the caller has to supply the defaults itself.
  if (!loaded) std::fprintf(stderr, "vexa: %s; the default settings are used\n", loaded.error().c_str());
  return loaded;
}

}  // namespace vexa::app
