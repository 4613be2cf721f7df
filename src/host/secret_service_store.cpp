// The secret-service store. The calls are synchronous: each is one round trip on the session
// bus, unless the service asks the user to unlock the collection first.
#include "host/secret_service_store.h"

#include <libsecret/secret.h>

#include "base/product_name.h"
#include "base/text.h"
#include "host/glib_ptr.h"

namespace vexa::host {

namespace {

const SecretSchema* server_schema() {
  static const SecretSchema schema = {
      "org.vexa.SshServer", SECRET_SCHEMA_NONE, {{"alias", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, {}}}, 0,
      nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
  return &schema;
}

// No bus, or no service on it, is the usual failure; anything else is the service's own word.
std::string failure_text(const GError& error) {
  if (error.domain == G_IO_ERROR || error.domain == G_DBUS_ERROR) {
    return base::text_string(base::TextId::NoSecretService);
  }
  return std::string(error.message) + ".";
}

}  // namespace

std::expected<void, std::string> SecretServiceStore::store(std::string_view alias,
                                                           const ssh_client::SecretString& secret) {
  const std::string name(alias);
  const std::string label = std::string(base::kProductName) + " SSH server " + name;
  GError* raw = nullptr;
  const gboolean stored = secret_password_store_sync(server_schema(), SECRET_COLLECTION_DEFAULT, label.c_str(),
                                                     secret.c_str(), nullptr, &raw, "alias", name.c_str(), nullptr);
  const GErrorPtr error(raw);
  if (!stored) return std::unexpected(error ? failure_text(*error) : base::text_string(base::TextId::NoSecretService));
  return {};
}

std::optional<ssh_client::SecretString> SecretServiceStore::lookup(std::string_view alias) {
  const std::string name(alias);
  GError* raw = nullptr;
  gchar* found = secret_password_lookup_sync(server_schema(), nullptr, &raw, "alias", name.c_str(), nullptr);
  const GErrorPtr error(raw);
  if (found == nullptr) return std::nullopt;
  ssh_client::SecretString secret(found);
  // Zero-fills the service's copy.
  secret_password_free(found);
  return secret;
}

void SecretServiceStore::remove(std::string_view alias) {
  const std::string name(alias);
  GError* raw = nullptr;
  secret_password_clear_sync(server_schema(), nullptr, &raw, "alias", name.c_str(), nullptr);
  const GErrorPtr error(raw);
}

}  // namespace vexa::host
