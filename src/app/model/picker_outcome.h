// PickerOutcome: what a file or folder picker answers, event by event, under the request id
// its caller gave. A file picker sends one File per readable file picked and then FilesDone;
// a folder picker sends Folder; either sends Closed instead when nothing was picked (with a
// message when it failed, or when a later picker took its place).
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>

namespace vexa::app {

struct PickerOutcome {
  struct File {
    std::filesystem::path path;
    std::string name;  // the last component as text, invalid UTF-8 replaced
    std::uint64_t size = 0;
    friend bool operator==(const File&, const File&) = default;
  };
  struct FilesDone {
    friend bool operator==(const FilesDone&, const FilesDone&) = default;
  };
  struct Folder {
    std::string path;
    std::string name;  // the whole path when it has no last component
    friend bool operator==(const Folder&, const Folder&) = default;
  };
  struct Closed {
    std::optional<std::string> message;
    friend bool operator==(const Closed&, const Closed&) = default;
  };

  using Value = std::variant<File, FilesDone, Folder, Closed>;
  std::uint64_t request = 0;
  Value value;
  friend bool operator==(const PickerOutcome&, const PickerOutcome&) = default;
};

}  // namespace vexa::app
