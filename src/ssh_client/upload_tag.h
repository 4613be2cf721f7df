// Tags in the names of an upload's temporary files. A tag says which process on which machine
// wrote the file, so a later upload to the same folder can tell a file whose writer is gone (a
// lost connection, a killed program) from one another upload is still writing.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vexa::ssh_client {

struct UploadTag {
  std::uint32_t machine = 0;  // this machine and pid namespace, hashed
  std::uint32_t pid = 0;
  std::uint32_t process = 0;  // random per process, so a reused pid is another writer
  std::uint64_t serial = 0;
  friend bool operator==(const UploadTag&, const UploadTag&) = default;
};

[[nodiscard]] std::string format_upload_tag(const UploadTag& tag);
[[nodiscard]] std::optional<UploadTag> parse_upload_tag(std::string_view text);

// The tag of a temporary file name "." + name + "." + tag + suffix, none for other names.
[[nodiscard]] std::optional<UploadTag> upload_tag_of(std::string_view file_name, std::string_view suffix);

// A new tag of this process: no other upload here or elsewhere uses it.
[[nodiscard]] UploadTag new_upload_tag();

// Marks a tag as being written by this process for the guard's life.
class LiveUploadTag {
 public:
  explicit LiveUploadTag(const UploadTag& tag);
  ~LiveUploadTag();
  LiveUploadTag(const LiveUploadTag&) = delete;
  LiveUploadTag& operator=(const LiveUploadTag&) = delete;

 private:
  UploadTag tag_;
};

// True when the tag's writer is known to be gone: it is of this machine, and its process has
// ended or is this one without that upload running. Tags of other machines are never stale.
[[nodiscard]] bool upload_tag_is_stale(const UploadTag& tag);

}  // namespace vexa::ssh_client
