// The key store over ~/.ssh. Writes go through paths whose last part is never followed: a new
// file is made with O_EXCL and published with a rename that refuses an existing name, so a
// symlink planted in the folder is never written through and a crash leaves no half key.
#include "transport/openssh_key_store.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <set>

#include "base/base64.h"
#include "base/io_error.h"
#include "base/regular_file.h"
#include "base/secret_buffer.h"
#include "base/storage_file.h"
#include "base/text.h"
#include "ssh_client/key_blob.h"
#include "ssh_client/openssh_key_file.h"
#include "ssh_client/private_key.h"
#include "ssh_client/putty_key.h"
#include "ssh_client/secret_file.h"
#include "ssh_client/ssh_target.h"
#include "ssh_client/text_rules.h"
#include "transport/known_hosts.h"

namespace vexa::transport {

namespace {

namespace fs = std::filesystem;
using base::text_format;
using base::text_string;
using base::TextId;
using ssh_client::SecretString;

// OpenSSH's default identity files: listed without a .pub beside them.
constexpr std::string_view kDefaultIdentities[] = {
    "id_rsa", "id_ecdsa", "id_ecdsa_sk", "id_ed25519", "id_ed25519_sk", "id_xmss", "id_dsa"};

std::string pub_name(std::string_view name) { return std::string(name) + ".pub"; }

std::expected<std::string, std::string> checked_name(std::string_view name) {
  if (name.empty()) return std::unexpected(text_string(TextId::SshKeyNameMissing));
  const bool unusable = name.front() == '.' || name.find('/') != std::string_view::npos ||
                        name.ends_with(".pub") || !ssh_client::is_valid_utf8(name) ||
                        ssh_client::has_control_char(name) || name.size() > 200;
  if (unusable) return std::unexpected(text_string(TextId::SshKeyNameUnusable));
  return std::string(name);
}

bool looks_like_private_key_file(std::string_view text) {
  return ssh_client::read_openssh_key_header(text) || ssh_client::is_putty_key(text) ||
         (text.find("-----BEGIN ") != std::string_view::npos &&
          text.find("PRIVATE KEY-----") != std::string_view::npos);
}

// The blob of a public key line ("type base64 [comment]").
std::optional<std::string> line_blob(std::string_view line) {
  const auto words = ssh_client::split_white_space(line);
  if (words.size() < 2) return std::nullopt;
  auto blob = base::base64_decode(words[1], base::Base64Rules::Strict);
  if (!blob || !ssh_client::blob_key_type(*blob)) return std::nullopt;
  return blob;
}

std::optional<std::string> first_line(const fs::path& path) {
  auto text = base::read_regular_file(path, kKeyStoreFileLimit);
  if (!text) return std::nullopt;
  return std::string(
      ssh_client::trim_white_space(std::string_view(*text).substr(0, text->find('\n'))));
}

// The key's public half: from the key file's clear header, else its .pub, else by decoding an
// unencrypted key.
std::optional<std::string> public_blob(std::string_view key_text, const fs::path& pub_path) {
  if (auto header = ssh_client::read_openssh_key_header(key_text))
    return std::move(header->public_blob);
  if (auto line = first_line(pub_path)) {
    if (auto blob = line_blob(*line)) return blob;
  }
  if (ssh_client::is_encrypted_key(key_text)) return std::nullopt;
  auto key = ssh_client::import_private_key(key_text, "");
  if (!key) return std::nullopt;
  return ssh_client::public_blob_of(*key);
}

SshKeyRow row_for(const std::string& name, const std::optional<std::string>& blob, bool encrypted,
                  const fs::path& path) {
  SshKeyRow row;
  row.name = name;
  row.id = key_id_of(name);
  row.extra_text = path.string();
  const auto fingerprint =
      blob ? ssh_client::sha256_fingerprint(*blob) : std::unexpected(std::string());
  if (blob) row.key_type = ssh_client::blob_key_type(*blob).value_or("");
  if (fingerprint) {
    row.detail =
        text_format(encrypted ? TextId::SshKeyWithPassphrase : TextId::SshKeyWithoutPassphrase,
                    {{"fingerprint", *fingerprint}});
  } else {
    row.detail = text_string(TextId::SshKeyLocked);
  }
  return row;
}

bool exists_unfollowed(const fs::path& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 || errno != ENOENT;
}

}  // namespace

std::uint64_t key_id_of(std::string_view name) { return ssh_client::server_id_of(name); }

OpenSshKeyStore::OpenSshKeyStore(std::filesystem::path ssh_dir, std::string comment)
    : ssh_dir_(std::move(ssh_dir)), comment_(std::move(comment)) {}

std::vector<std::string> OpenSshKeyStore::key_names() const {
  std::set<std::string> present;
  std::error_code error;
  // Stepped with an error code: a folder that fails half way lists what was read.
  for (fs::directory_iterator entry(ssh_dir_, error), end; !error && entry != end;
       entry.increment(error)) {
    present.insert(entry->path().filename().string());
  }
  std::vector<std::string> names;
  for (const std::string& name : present) {
    // Names this store could not write (hidden, control characters) are not offered either.
    if (!checked_name(name)) continue;
    const bool is_default = std::find(std::begin(kDefaultIdentities), std::end(kDefaultIdentities),
                                      name) != std::end(kDefaultIdentities);
    if (is_default || present.contains(pub_name(name))) names.push_back(name);
  }
  return names;
}

std::optional<std::string> OpenSshKeyStore::name_of(std::uint64_t id) const {
  for (std::string& name : key_names()) {
    if (key_id_of(name) == id) return std::move(name);
  }
  return std::nullopt;
}

std::expected<std::vector<SshKeyRow>, std::string> OpenSshKeyStore::list_keys() {
  std::error_code error;
  if (!fs::exists(ssh_dir_, error)) return std::vector<SshKeyRow>{};
  fs::directory_iterator probe(ssh_dir_, error);
  if (error) {
    return std::unexpected(text_format(
        TextId::SshKeyFolderUnusable, {{"folder", ssh_dir_.string()}, {"error", error.message()}}));
  }
  std::vector<SshKeyRow> rows;
  for (const std::string& name : key_names()) {
    const fs::path path = ssh_dir_ / name;
    const auto text = ssh_client::read_secret_file(path, kKeyStoreFileLimit);
    if (!text || !looks_like_private_key_file(text->view())) continue;
    const bool encrypted = ssh_client::is_encrypted_key(text->view());
    auto blob = public_blob(text->view(), ssh_dir_ / pub_name(name));
    // An unencrypted file that does not decode is no key.
    if (!blob && !encrypted) continue;
    rows.push_back(row_for(name, blob, encrypted, path));
  }
  return rows;
}

std::expected<void, std::string> OpenSshKeyStore::check_free(const std::string& name) const {
  for (const std::string& taken : {name, pub_name(name)}) {
    if (exists_unfollowed(ssh_dir_ / taken)) {
      return std::unexpected(
          text_format(TextId::SshKeyExists, {{"name", taken}, {"folder", ssh_dir_.string()}}));
    }
  }
  return {};
}

std::expected<SshKeyRow, std::string> OpenSshKeyStore::save_pair(const std::string& name,
                                                                 std::string_view private_file,
                                                                 std::string_view public_blob) {
  if (::mkdir(ssh_dir_.c_str(), 0700) == 0) {
    ::chmod(ssh_dir_.c_str(), 0700);  // whatever the umask took
  } else if (errno != EEXIST) {
    return std::unexpected(text_format(
        TextId::SshKeyFolderUnusable,
        {{"folder", ssh_dir_.string()}, {"error", base::IoError::from_errno(errno).short_text()}}));
  }
  if (auto free = check_free(name); !free) return std::unexpected(std::move(free.error()));
  const auto line = ssh_client::public_key_line(public_blob, comment_);
  if (!line)
    return std::unexpected(
        text_format(TextId::SshKeyNotWritten, {{"name", name}, {"error", "no key type"}}));
  const auto refused = [&](const std::string& file, const base::IoError& error) {
    if (error.code == std::errc::file_exists) {
      return std::unexpected(
          text_format(TextId::SshKeyExists, {{"name", file}, {"folder", ssh_dir_.string()}}));
    }
    return std::unexpected(
        text_format(TextId::SshKeyNotWritten, {{"name", file}, {"error", error.short_text()}}));
  };
  const fs::path path = ssh_dir_ / name;
  if (auto wrote = base::write_new_storage_file(path, private_file, 0600); !wrote)
    return refused(name, wrote.error());
  if (auto wrote = base::write_new_storage_file(ssh_dir_ / pub_name(name), *line + "\n", 0644);
      !wrote) {
    ::unlink(path.c_str());
    return refused(pub_name(name), wrote.error());
  }
  return row_for(name, std::string(public_blob), ssh_client::is_encrypted_key(private_file), path);
}

std::expected<SshKeyRow, std::string> OpenSshKeyStore::generate_key(
    std::string_view name, ssh_client::KeyAlgorithm algorithm) {
  auto checked = checked_name(name);
  if (!checked) return std::unexpected(std::move(checked.error()));
  if (auto free = check_free(*checked); !free) return std::unexpected(std::move(free.error()));
  auto pair = ssh_client::generate_key_pair(algorithm, comment_);
  if (!pair)
    return std::unexpected(text_format(TextId::SshKeyNotGenerated, {{"error", pair.error()}}));
  return save_pair(*checked, pair->private_key_file.view(), pair->public_blob);
}

std::expected<SshKeyRow, std::string> OpenSshKeyStore::import_key(std::string_view name,
                                                                  std::string_view private_key,
                                                                  std::string_view passphrase) {
  auto checked = checked_name(name);
  if (!checked) return std::unexpected(std::move(checked.error()));
  auto key = ssh_client::import_private_key(private_key, passphrase);
  if (!key) return std::unexpected(std::move(key.error()));
  const auto blob = ssh_client::public_blob_of(*key);
  if (!blob) return std::unexpected(std::string("Could not read key"));
  // An unencrypted PuTTY key is written as OpenSSH writes keys, so that OpenSSH's tools read it
  // too; an encrypted one stays as given (this program signs in with both).
  SecretString file;
  if (ssh_client::is_putty_key(private_key) && !ssh_client::is_encrypted_key(private_key)) {
    auto converted = ssh_client::putty_key_to_openssh(private_key, "");
    if (!converted) return std::unexpected(std::move(converted.error()));
    file = std::move(*converted);
  } else {
    std::string text;
    text.reserve(private_key.size() + 1);
    text.append(private_key);
    if (!text.ends_with('\n')) text += '\n';
    file = SecretString(text);
    base::wipe_secret_text(text);
  }
  return save_pair(*checked, file.view(), *blob);
}

KeyStatus OpenSshKeyStore::key_status(std::string_view key_text, std::string_view passphrase) {
  if (ssh_client::trim_white_space(key_text).empty()) return KeyStatus::NotSet;
  if (is_bare_public_key(key_text)) return KeyStatus::PublicKey;
  // The import page asks on every redraw and key press; opening an encrypted key (bcrypt, Argon2)
  // each time would stall them, so the last answer is kept under a digest of what was asked.
  std::string asked;
  asked.reserve(24 + key_text.size() + passphrase.size());
  asked.append(std::to_string(key_text.size())).append(":").append(key_text).append(passphrase);
  auto digest = ssh_client::sha256_fingerprint(asked);
  base::wipe_secret_text(asked);
  if (digest && *digest == status_digest_) return status_;
  KeyStatus status = KeyStatus::Invalid;
  if (ssh_client::import_private_key(key_text, passphrase)) {
    status = KeyStatus::Valid;
  } else if (ssh_client::is_encrypted_key(key_text)) {
    status = KeyStatus::NeedsPassphrase;
  }
  if (digest) {
    status_digest_ = std::move(*digest);
    status_ = status;
  }
  return status;
}

std::expected<void, std::string> OpenSshKeyStore::rename_key(std::uint64_t id,
                                                             std::string_view name) {
  auto checked = checked_name(name);
  if (!checked) return std::unexpected(std::move(checked.error()));
  const auto old = name_of(id);
  if (!old)
    return std::unexpected(text_format(TextId::SshKeyGone, {{"folder", ssh_dir_.string()}}));
  if (*old == *checked) return {};
  if (auto free = check_free(*checked); !free) return std::unexpected(std::move(free.error()));
  const auto move = [&](const std::string& from,
                        const std::string& to) -> std::expected<void, std::string> {
    if (::renameat2(AT_FDCWD, (ssh_dir_ / from).c_str(), AT_FDCWD, (ssh_dir_ / to).c_str(),
                    RENAME_NOREPLACE) == 0) {
      return {};
    }
    const int error = errno;
    if (error == EEXIST) {
      return std::unexpected(
          text_format(TextId::SshKeyExists, {{"name", to}, {"folder", ssh_dir_.string()}}));
    }
    return std::unexpected(
        text_format(TextId::SshKeyNotRenamed,
                    {{"name", from}, {"error", base::IoError::from_errno(error).short_text()}}));
  };
  if (auto moved = move(*old, *checked); !moved) return moved;
  if (!exists_unfollowed(ssh_dir_ / pub_name(*old))) {
    // A default identity listed without a .pub would vanish from the list under another name.
    const auto text = ssh_client::read_secret_file(ssh_dir_ / *checked, kKeyStoreFileLimit);
    const auto blob = text ? public_blob(text->view(), {}) : std::nullopt;
    const auto line = blob ? ssh_client::public_key_line(*blob, comment_) : std::nullopt;
    if (line) (void)base::write_new_storage_file(ssh_dir_ / pub_name(*checked), *line + "\n", 0644);
    return {};
  }
  if (auto moved = move(pub_name(*old), pub_name(*checked)); !moved) {
    // Both files keep one name: the key goes back.
    ::renameat2(AT_FDCWD, (ssh_dir_ / *checked).c_str(), AT_FDCWD, (ssh_dir_ / *old).c_str(),
                RENAME_NOREPLACE);
    return moved;
  }
  return {};
}

std::expected<bool, std::string> OpenSshKeyStore::delete_key(std::uint64_t id) {
  const auto name = name_of(id);
  if (!name) return false;
  bool existed = false;
  for (const std::string& file : {*name, pub_name(*name)}) {
    if (::unlink((ssh_dir_ / file).c_str()) == 0) {
      existed = existed || file == *name;
    } else if (errno != ENOENT) {
      return std::unexpected(
          text_format(TextId::SshKeyNotDeleted,
                      {{"name", file}, {"error", base::IoError::from_errno(errno).short_text()}}));
    }
  }
  return existed;
}

std::expected<std::string, std::string> OpenSshKeyStore::public_key(std::uint64_t id) {
  const auto name = name_of(id);
  if (!name)
    return std::unexpected(text_format(TextId::SshKeyGone, {{"folder", ssh_dir_.string()}}));
  if (auto line = first_line(ssh_dir_ / pub_name(*name)); line && is_bare_public_key(*line))
    return std::move(*line);
  const auto text = ssh_client::read_secret_file(ssh_dir_ / *name, kKeyStoreFileLimit);
  const auto blob = text ? public_blob(text->view(), {}) : std::nullopt;
  const auto line = blob ? ssh_client::public_key_line(*blob, comment_) : std::nullopt;
  if (!line) return std::unexpected(text_format(TextId::SshKeyPublicUnreadable, {{"name", *name}}));
  return *line;
}

}  // namespace vexa::transport
