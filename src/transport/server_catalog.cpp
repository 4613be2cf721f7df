// The server catalogs. The configuration is read again for every call, so edits to it show at
// once; a listing keeps its reading for the servers it lists. Saves rewrite the saved-servers
// file whole, then make sure the user's "config" Includes it.
#include "transport/server_catalog.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include <algorithm>

#include "base/product_name.h"
#include "base/regular_file.h"
#include "base/storage_file.h"
#include "base/text.h"
#include "base/unique_fd.h"
#include "ssh_client/text_rules.h"
#include "transport/openssh_config.h"
#include "transport/saved_server_file.h"
#include "transport/target_resolution.h"

namespace vexa::transport {

namespace {

using base::TextId;

std::string no_longer_available() { return base::text_string(TextId::ServerNoLongerAvailable); }
std::string not_initialized() { return base::text_string(TextId::ServersNotInitialized); }

// An entry's id is computed from the alias alone, so a server keeps its id from one reading to the
// next while its alias stays the same, and a renamed one gets the id of its new name. The list
// follows the order of collect_config_hosts.
std::vector<ServerListEntry> entries_of(const ConfigContext& context) {
  std::vector<ServerListEntry> entries;
  for (const std::string& alias : collect_config_hosts(context)) {
    const HostConfig host = apply_config_block(context, alias);
    // Filled by position, in the field order of ServerListEntry. Name, user and host are all
    // strings there, so swapping two of them would still compile.
    entries.push_back(
        {alias, host.user, host.hostname, ssh_client::server_id_of(alias), host.port, true});
  }
  return entries;
}

namespace fs = std::filesystem;

// Deep enough for any real chain of jump servers; a longer one is taken for a loop.
constexpr int kJumpChainLimit = 8;

std::string not_saved(std::string error) { return base::text_format(TextId::ServersNotSaved, {{"error", std::move(error)}}); }

// A missing file reads as empty text, not as an error, so the first save and the first Include go
// through the same code as later ones. The other refusals are errors, which keeps a caller from
// rewriting a file it could not read in full.
std::expected<std::string, std::string> read_own_file(const fs::path& path) {
  auto text = base::read_regular_file(path, kConfigFileByteLimit);
  if (text) return std::move(*text);
  switch (text.error().kind) {
    case base::RegularFileRefusal::Kind::Missing: return std::string();
    case base::RegularFileRefusal::Kind::NotRegularFile:
      return std::unexpected(base::text_format(TextId::ConfigNotRegularFile, {{"path", path.string()}}));
    case base::RegularFileRefusal::Kind::TooLarge:
      return std::unexpected(base::text_format(
          TextId::ConfigFileTooLarge, {{"path", path.string()}, {"limit", std::to_string(kConfigFileByteLimit >> 20) + " MiB"}}));
    // Leaves the switch for the return below it, the only text that also carries the system's
    // error.
    case base::RegularFileRefusal::Kind::Unreadable: break;
  }
  return std::unexpected(
      base::text_format(TextId::ConfigUnreadable, {{"path", path.string()}, {"error", text.error().error.text}}));
}

// Replaces the file's bytes atomically; a file made here is the user's alone, like ssh's own.
std::expected<void, std::string> write_own_file(const fs::path& path, std::string_view bytes) {
  // O_EXCL lets this open succeed only when the path does not exist yet, so a file already there
  // is neither truncated nor given another mode here. The descriptor is not used and a failed
  // open, EEXIST included, is passed over: the write below reports its own error.
  base::UniqueFd made(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
  auto written = base::write_storage_file(path, bytes);
  if (!written) return std::unexpected(not_saved(written.error().text));
  return {};
}

// Calls mkdir without looking first and takes EEXIST as success, so a folder made by someone else
// in between does no harm. Only the last folder of the path is made; its parent must exist. EEXIST
// also comes back when the name belongs to a plain file, and then the write that follows is what
// fails.
std::expected<void, std::string> make_ssh_dir(const fs::path& ssh_dir) {
  if (::mkdir(ssh_dir.c_str(), 0700) == 0 || errno == EEXIST) return {};
  return std::unexpected(not_saved(base::IoError::from_errno(errno).text));
}

std::expected<void, std::string> include_servers_file(const fs::path& ssh_dir) {
  const fs::path config = ssh_dir / "config";
  auto text = read_own_file(config);
  if (!text) return std::unexpected(std::move(text.error()));
  const auto included = config_with_servers_include(*text, ssh_dir / saved_servers_file_name(), ssh_dir);
  // No text back means there is nothing to change, and the user's "config" is then not written at
  // all.
  if (!included) return {};
  return write_own_file(config, *included);
}

// The name of the server with the id among the configuration's aliases.
std::optional<std::string> alias_of(const std::vector<std::string>& aliases, std::uint64_t id) {
  // Ids are not stored with the aliases, so each alias is hashed again until one matches; the
  // first match wins.
  for (const std::string& alias : aliases) {
    if (ssh_client::server_id_of(alias) == id) return alias;
  }
  return std::nullopt;
}

// Whether going through `jump` leads back to `name`, hop by hop as the configuration gives them.
bool jump_chain_reaches(const ConfigContext& context, std::string jump, std::string_view name) {
  // Example: saving "a" with the jump server "b", whose own ProxyJump is "a". The first round
  // compares "b" and moves on to "a", the second finds "a" and returns true. Up to eight names are
  // compared, the starting one included; a chain that goes on to a ninth counts as a loop.
  for (int depth = 0; depth < kJumpChainLimit; ++depth) {
    // Compared before the first hop is followed, so a server set to jump through itself is caught
    // as well.
    if (jump == name) return true;
    const HostConfig host = apply_config_block(context, jump);
    if (host.proxy_jump.empty()) return false;
    // Only the first entry of a hop's ProxyJump list is followed. One that cannot be parsed ends
    // the chain, which then counts as no loop.
    auto hop = parse_jump_hop(host.proxy_jump.front());
    if (!hop) return false;
    jump = std::move(hop->host);
  }
  return true;
}

// One word ssh reads back as written: no white space, none of `refused`, and no leading "-",
// which could be taken for an option where ssh passes the word on.
bool is_plain_word(std::string_view text, std::string_view refused) {
  // The split gives two words for "a b" and none for blank text, and both are refused. White space
  // at the ends alone would still leave one word, which is why the form's values are trimmed
  // before they come here.
  return !text.empty() && !text.starts_with('-') && text.find_first_of(refused) == std::string_view::npos &&
         ssh_client::split_white_space(text).size() == 1;
}

// Host lines read these characters as patterns, or split or comment on them.
bool is_plain_server_name(std::string_view name) { return is_plain_word(name, "*?!,#'\"\\"); }

// ssh expands "%" in a host name; quotes, "#" and backslashes would need quoting.
bool is_plain_address_part(std::string_view text) { return is_plain_word(text, "#%'\"\\"); }

// Whole mebibytes, rounded down: 1048576 bytes shifted right by 20 bits give "1 MiB".
std::string mebibytes(std::uint64_t bytes) { return std::to_string(bytes >> 20) + " MiB"; }

std::string refusal_text(const ConfigRefusal& refusal) {
  const base::TextArg path{"path", refusal.path};
  switch (refusal.reason) {
    case ConfigRefusal::Reason::NotRegularFile:
      return base::text_format(TextId::ConfigNotRegularFile, {path});
    case ConfigRefusal::Reason::TooLarge:
      return base::text_format(TextId::ConfigFileTooLarge,
                               {path, {"limit", mebibytes(kConfigFileByteLimit)}});
    case ConfigRefusal::Reason::TotalTooLarge:
      return base::text_format(TextId::ConfigTotalTooLarge,
                               {path, {"limit", mebibytes(kConfigTotalByteLimit)}});
    case ConfigRefusal::Reason::TooManyFiles:
      return base::text_format(TextId::ConfigTooManyFiles,
                               {path, {"count", std::to_string(kConfigFileLimit)}});
    case ConfigRefusal::Reason::TooDeep:
      return base::text_format(TextId::ConfigIncludeTooDeep, {path});
    case ConfigRefusal::Reason::NotUtf8:
      return base::text_format(TextId::ConfigNotUtf8, {path});
    case ConfigRefusal::Reason::Unreadable:
      break;
  }
  return base::text_format(TextId::ConfigUnreadable, {path, {"error", refusal.error}});
}

}  // namespace

// Only the first refusal is spelled out. It stands alone when it is the only one; a second entry
// in the list, or more_refused being set, wraps it in the text that says more was left out.
std::optional<std::string> config_unread_text(const ConfigContext& context) {
  if (context.refused.empty()) return std::nullopt;
  std::string first = refusal_text(context.refused.front());
  if (context.refused.size() == 1 && !context.more_refused) return first;
  return base::text_format(TextId::ConfigMoreNotRead, {{"first", first}});
}

// The cache is dereferenced when a server is resolved or removed, so `secrets` must not be null.
OpenSshConfigCatalog::OpenSshConfigCatalog(std::filesystem::path ssh_dir, std::string default_user,
                                           std::shared_ptr<SecretCache> secrets)
    : ssh_dir_(std::move(ssh_dir)), default_user_(std::move(default_user)), secrets_(std::move(secrets)) {}

// The known hosts are the OpenSSH file this program reads and writes, so its page is offered.
SshCatalogCapabilities OpenSshConfigCatalog::capabilities() const { return {true, false, true, true}; }

// This does not fail: files the reading had to leave out are simply missing from the list.
// read_servers is the call that also reports them.
std::expected<std::vector<ServerListEntry>, std::string> OpenSshConfigCatalog::list_servers() const {
  return entries_of(read_openssh_config(ssh_dir_, default_user_));
}

std::expected<ssh_client::SshTarget, std::string> OpenSshConfigCatalog::resolve_server(
    std::uint64_t id) const {
  return resolve_in(read_openssh_config(ssh_dir_, default_user_), id);
}

std::expected<ServerListing, std::string> OpenSshConfigCatalog::read_servers() const {
  // The entries, the unread text and the kept context come from one reading, so each listed id can
  // be found again in that context. Shared ownership keeps it alive for as long as a copy of the
  // listing exists, and const lets those copies share it.
  auto context =
      std::make_shared<const ConfigContext>(read_openssh_config(ssh_dir_, default_user_));
  return ServerListing{entries_of(*context), config_unread_text(*context), context};
}

std::expected<ssh_client::SshTarget, std::string> OpenSshConfigCatalog::resolve_listed(
    const ServerListing& listing, std::uint64_t id) const {
  // A default-made ServerListing has no configuration, and no server can be found in it.
  if (!listing.config) return std::unexpected(no_longer_available());
  return resolve_in(*listing.config, id);
}

// Both ways of resolving end here: resolve_server with a fresh reading, resolve_listed with the
// listing's own. The latter therefore does not see edits made since the listing was read.
std::expected<ssh_client::SshTarget, std::string> OpenSshConfigCatalog::resolve_in(
    const ConfigContext& context, std::uint64_t id) const {
  for (const std::string& alias : collect_config_hosts(context)) {
    if (ssh_client::server_id_of(alias) != id) continue;
    return resolve_ssh_target(*secrets_, context, apply_config_block(context, alias), nullptr, 0);
  }
  return std::unexpected(no_longer_available());
}

fs::path OpenSshConfigCatalog::servers_file() const { return ssh_dir_ / saved_servers_file_name(); }

std::string OpenSshConfigCatalog::not_ours(std::string_view name) const {
  return base::text_format(TextId::ServerInUserConfig,
                           {{"name", std::string(name)}, {"path", (ssh_dir_ / "config").string()}});
}

// Looks in this program's own file first, since only its blocks may be edited. The whole
// configuration is read only after a miss, to choose the error: an id found there belongs to the
// user's own files, one found nowhere is gone. The block is returned as a copy because the parsed
// file ends with the call.
std::expected<SavedServerBlock, std::string> OpenSshConfigCatalog::saved_block(std::uint64_t id) const {
  auto text = read_own_file(servers_file());
  if (!text) return std::unexpected(std::move(text.error()));
  const SavedServerFile file = SavedServerFile::parse(*text);
  for (const SavedServerBlock& block : file.blocks) {
    if (ssh_client::server_id_of(block.alias) == id) return block;
  }
  const auto alias = alias_of(collect_config_hosts(read_openssh_config(ssh_dir_, default_user_)), id);
  return std::unexpected(alias ? not_ours(*alias) : no_longer_available());
}

std::expected<void, std::string> OpenSshConfigCatalog::remove_server(std::uint64_t id) {
  auto block = saved_block(id);
  if (!block) return std::unexpected(std::move(block.error()));
  // saved_block hands back one block, but the rewrite needs the whole file, so it is read and
  // parsed again.
  auto text = read_own_file(servers_file());
  if (!text) return std::unexpected(std::move(text.error()));
  SavedServerFile file = SavedServerFile::parse(*text);
  file.remove(block->alias);
  if (auto written = write_own_file(servers_file(), file.text()); !written) return written;
  // Comes after the write has succeeded, so a server that could not be removed keeps its
  // remembered secret.
  secrets_->forget_secret(block->alias);
  return {};
}

std::expected<ServerProfile, std::string> OpenSshConfigCatalog::load_server(std::uint64_t id) const {
  auto block = saved_block(id);
  if (!block) return std::unexpected(std::move(block.error()));
  return profile_of_block(*block);
}

// All checks come before the first change on disk, so a refused profile leaves the files as they
// were. The order of the writes matters too: the folder, then the servers file, then the Include,
// which is thus not added before the file it names has been written. If only the last step fails,
// the error is returned though the server is already in the servers file.
std::expected<void, std::string> OpenSshConfigCatalog::save_server(ServerProfile profile) {
  auto checked = validate_server_profile(std::move(profile));
  if (!checked) return std::unexpected(std::move(checked.error()));
  auto text = read_own_file(servers_file());
  if (!text) return std::unexpected(std::move(text.error()));
  SavedServerFile file = SavedServerFile::parse(*text);
  // Only a file with neither a heading nor servers gets the heading; otherwise the existing head
  // stays.
  if (file.head.empty() && file.blocks.empty()) {
    file.head = "# The servers saved in " + std::string(base::kProductName) + ", which rewrites this file.\n\n";
  }
  const ConfigContext context = read_openssh_config(ssh_dir_, default_user_);
  const std::vector<std::string> aliases = collect_config_hosts(context);
  const bool known = std::find(aliases.begin(), aliases.end(), checked->name) != aliases.end();
  // A name the configuration knows but the servers file lacks is defined in the user's own files,
  // and saving it here would define it twice. A name found in the servers file is an edit and goes
  // on.
  if (known && file.find(checked->name) == nullptr) return std::unexpected(not_ours(checked->name));
  std::optional<std::string> jump;
  if (checked->jump_server) {
    // The form holds the jump server's id, while the saved block needs its alias. That alias may
    // come from the user's own files, where the form's rules did not apply, so it is checked again
    // before it is written.
    jump = alias_of(aliases, *checked->jump_server);
    if (!jump || !is_plain_server_name(*jump)) {
      return std::unexpected(base::text_string(TextId::JumpHostNoLongerSaved));
    }
    // The context was read before this save, so it holds the jump server's own chain but not yet
    // the new link from this server. Adding that link closes a loop exactly when the chain leads
    // back to this name.
    if (jump_chain_reaches(context, *jump, checked->name)) return std::unexpected(base::text_string(TextId::JumpHostLoop));
  }
  file.put(server_block_of(*checked, jump));
  if (auto made = make_ssh_dir(ssh_dir_); !made) return std::unexpected(std::move(made.error()));
  if (auto written = write_own_file(servers_file(), file.text()); !written) {
    return std::unexpected(std::move(written.error()));
  }
  return include_servers_file(ssh_dir_);
}

// Without a home folder this catalog offers nothing and touches no file. Listing and resolving
// fail as not initialized; loading, saving and removing fail as if the server were gone.
SshCatalogCapabilities MissingServerCatalog::capabilities() const { return {false, false, false, false}; }

std::expected<std::vector<ServerListEntry>, std::string> MissingServerCatalog::list_servers() const {
  return std::unexpected(not_initialized());
}

std::expected<ssh_client::SshTarget, std::string> MissingServerCatalog::resolve_server(std::uint64_t) const {
  return std::unexpected(not_initialized());
}

std::expected<void, std::string> MissingServerCatalog::remove_server(std::uint64_t) {
  return std::unexpected(no_longer_available());
}

std::expected<ServerProfile, std::string> MissingServerCatalog::load_server(std::uint64_t) const {
  return std::unexpected(no_longer_available());
}

std::expected<void, std::string> MissingServerCatalog::save_server(ServerProfile) {
  return std::unexpected(no_longer_available());
}

std::expected<ServerListing, std::string> MissingServerCatalog::read_servers() const {
  return std::unexpected(not_initialized());
}

std::expected<ssh_client::SshTarget, std::string> MissingServerCatalog::resolve_listed(
    const ServerListing&, std::uint64_t) const {
  return std::unexpected(not_initialized());
}

std::expected<ServerProfile, std::string> validate_server_profile(ServerProfile form) {
  const auto fail = [](TextId id) { return std::unexpected(base::text_string(id)); };
  // These are views into the form's own strings, so the form must stay unchanged until the checks
  // are done.
  const std::string_view name = ssh_client::trim_white_space(form.name);
  const std::string_view host = ssh_client::trim_white_space(form.host);
  const std::string_view user = ssh_client::trim_white_space(form.user);
  if (name.empty()) return fail(TextId::ServerNameMissing);
  if (host.empty()) return fail(TextId::AddressNeedsHost);
  // The port is an unsigned 16-bit number, so zero is the only value outside 1 to 65535.
  if (form.port == 0) return fail(TextId::PortZero);
  // Looks at the fields as typed, not at the trimmed views, so a control character at either end
  // is refused too.
  if (ssh_client::has_control_char(form.name) || ssh_client::has_control_char(form.host) ||
      ssh_client::has_control_char(form.user)) {
    return fail(TextId::ServerFormControlCharacters);
  }
  if (user.empty()) return fail(TextId::AddressNeedsUser);
  if (ssh_client::has_control_char(form.key_path)) return fail(TextId::ServerFormControlCharacters);
  if (!is_plain_server_name(name)) return fail(TextId::ServerNameNotPlain);
  if (!is_plain_address_part(host) || !is_plain_address_part(user)) return fail(TextId::ServerAddressNotPlain);
  // A path may hold spaces, so it is not held to the one-word rule: "~/my keys/id" passes, while
  // "${HOME}/id" does not. An empty path passes as well, and the path is returned untrimmed.
  if (form.key_path.starts_with('-') || form.key_path.find("${") != std::string::npos) {
    return fail(TextId::ServerKeyPathNotPlain);
  }
  // The new string is built from the view before it replaces the text the view points into. After
  // this line `name` must not be used.
  form.name = std::string(name);
  form.host = std::string(host);
  form.user = std::string(user);
  return form;
}

}  // namespace vexa::transport
