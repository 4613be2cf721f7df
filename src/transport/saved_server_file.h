// The file of this program's own servers beside the user's OpenSSH configuration: one Host
// block per server, in the configuration's own syntax, which the user's "config" Includes so the
// ssh command sees the same servers. Only these texts are made and read here; the catalog does
// the file work.
#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "transport/server_catalog.h"

namespace vexa::transport {

// The file's name in the ".ssh" folder.
[[nodiscard]] std::string saved_servers_file_name();

// The file as blocks: what comes before the first Host line, then each Host block with its
// first alias and its lines as written, so a rewrite keeps the blocks it does not touch.
struct SavedServerBlock {
  std::string alias;
  std::string text;
};
struct SavedServerFile {
  std::string head;
  std::vector<SavedServerBlock> blocks;

  [[nodiscard]] static SavedServerFile parse(std::string_view text);
  [[nodiscard]] std::string text() const;
  [[nodiscard]] const SavedServerBlock* find(std::string_view alias) const;
  // Replaces the block of the same alias, else appends it.
  void put(SavedServerBlock block);
  // False when there was no such block.
  bool remove(std::string_view alias);
};

// The block for a checked profile (see validate_server_profile); `jump_alias` names the server it
// goes through. The secret is never written.
[[nodiscard]] SavedServerBlock server_block_of(const ServerProfile& profile,
                                               std::optional<std::string_view> jump_alias);

// The profile a block gives back, without its secret; the jump server by its alias's id.
[[nodiscard]] ServerProfile profile_of_block(const SavedServerBlock& block);

// The user's configuration with the Include of `servers_file` and a comment saying who added it
// put at the top, in the file's own line ending; none when a line already includes that file.
[[nodiscard]] std::optional<std::string> config_with_servers_include(
    std::string_view config, const std::filesystem::path& servers_file,
    const std::filesystem::path& ssh_dir);

}  // namespace vexa::transport
