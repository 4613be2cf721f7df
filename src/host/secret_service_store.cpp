// The secret-service store. Each call is libsecret's asynchronous one, run on a main context of
// the calling thread's own until it finishes: a timeout on that context cancels it once the bound
// has passed, and a cancelled D-Bus call finishes at once. Without the bound a service that holds
// the name but never answers kept a call 25 s for each of its D-Bus round trips.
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

// One call: started with cancellable() and finished() as its callback and self, then waited for.
class BoundedCall {
 public:
  explicit BoundedCall(std::chrono::milliseconds bound)
      : context_(g_main_context_new()),
        cancellable_(GObjectPtr<GCancellable>::adopt(g_cancellable_new())),
        timeout_(g_timeout_source_new(static_cast<guint>(bound.count()))) {
    // libsecret and GDBus finish on the thread-default context of the thread that starts a call.
    g_main_context_push_thread_default(context_);
    g_source_set_callback(timeout_, &BoundedCall::bound_passed, this, nullptr);
    g_source_attach(timeout_, context_);
  }
  ~BoundedCall() {
    if (prompts_ != 0) g_dbus_connection_signal_unsubscribe(bus_.get(), prompts_);
    g_source_destroy(timeout_);
    g_source_unref(timeout_);
    g_main_context_pop_thread_default(context_);
    g_main_context_unref(context_);
  }
  BoundedCall(const BoundedCall&) = delete;
  BoundedCall& operator=(const BoundedCall&) = delete;

  [[nodiscard]] GCancellable* cancellable() const { return cancellable_.get(); }
  static void finished(GObject*, GAsyncResult* result, gpointer self) {
    static_cast<BoundedCall*>(self)->result_ = GObjectPtr<GAsyncResult>::retain(result);
  }
  // Runs the context until the call has finished, or until a keyring prompt was dismissed
  // (libsecret may then never finish the call); its result, none after a dismissal.
  GAsyncResult* wait() {
    while (!result_ && !dismissed_) g_main_context_iteration(context_, TRUE);
    // A dismissal dispatched beside the call's end still counts.
    while (!dismissed_ && g_main_context_iteration(context_, FALSE)) {
    }
    if (dismissed_) {
      // Cancelled, the call lets go of its prompt as soon as it sees it.
      g_cancellable_cancel(cancellable_.get());
      while (g_main_context_iteration(context_, FALSE)) {
      }
    }
    return dismissed_ ? nullptr : result_.get();
  }
  [[nodiscard]] bool dismissed() const { return dismissed_; }
  // Watches the keyring's prompts while the call runs: a prompt's Completed signal says whether
  // the user dismissed it. Only the service's own signals count: any program on the bus may
  // send one. Made before the call starts, on the call's context.
  void watch_prompts() {
    bus_ = GObjectPtr<GDBusConnection>::adopt(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr));
    if (!bus_) return;
    prompts_ = g_dbus_connection_signal_subscribe(bus_.get(), "org.freedesktop.secrets", "org.freedesktop.Secret.Prompt", "Completed",
                                                  nullptr, nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
                                                  &BoundedCall::prompt_completed, this, nullptr);
  }
  // Whether the call ended because the bound passed.
  [[nodiscard]] bool unanswered(const GError* error) const {
    return passed_ && error != nullptr && g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
  }

 private:
  static void prompt_completed(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                               GVariant* parameters, gpointer self) {
    if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(bv)"))) return;
    gboolean dismissed = FALSE;
    GVariant* result = nullptr;
    g_variant_get(parameters, "(bv)", &dismissed, &result);
    g_variant_unref(result);
    if (dismissed) static_cast<BoundedCall*>(self)->dismissed_ = true;
  }
  static gboolean bound_passed(gpointer self) {
    auto* call = static_cast<BoundedCall*>(self);
    call->passed_ = true;
    g_cancellable_cancel(call->cancellable_.get());
    return G_SOURCE_REMOVE;
  }

  GMainContext* context_;
  GObjectPtr<GCancellable> cancellable_;
  GSource* timeout_;
  GObjectPtr<GAsyncResult> result_;
  GObjectPtr<GDBusConnection> bus_;
  guint prompts_ = 0;
  bool passed_ = false;
  bool dismissed_ = false;
};

// No bus, or no service on it, is the usual failure; a failure without an error is libsecret's
// word for a prompt the user dismissed; anything else is the service's own word.
std::string failure_text(const BoundedCall& call, const GError* error) {
  if (call.unanswered(error)) return base::text_string(base::TextId::KeyringNoAnswer);
  if (call.dismissed() || error == nullptr) return base::text_string(base::TextId::KeyringCancelled);
  if (error->domain == G_IO_ERROR || error->domain == G_DBUS_ERROR) {
    return base::text_string(base::TextId::NoSecretService);
  }
  return std::string(error->message) + ".";
}

}  // namespace

std::expected<void, std::string> SecretServiceStore::store(std::string_view alias,
                                                           const ssh_client::SecretString& secret) {
  const std::string name(alias);
  const std::string label = std::string(base::kProductName) + " SSH server " + name;
  BoundedCall call(bound_);
  call.watch_prompts();
  secret_password_store(server_schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), secret.c_str(),
                        call.cancellable(), &BoundedCall::finished, &call, "alias", name.c_str(), nullptr);
  GAsyncResult* done = call.wait();
  // A dismissed prompt is the user's no, whatever libsecret makes of it: it may report a store
  // that never happened, or never answer at all.
  if (done == nullptr) return std::unexpected(failure_text(call, nullptr));
  GError* raw = nullptr;
  const gboolean stored = secret_password_store_finish(done, &raw);
  const GErrorPtr error(raw);
  if (!stored) return std::unexpected(failure_text(call, error.get()));
  return {};
}

std::optional<ssh_client::SecretString> SecretServiceStore::lookup(std::string_view alias) {
  const std::string name(alias);
  BoundedCall call(bound_);
  secret_password_lookup(server_schema(), call.cancellable(), &BoundedCall::finished, &call, "alias",
                         name.c_str(), nullptr);
  GError* raw = nullptr;
  gchar* found = secret_password_lookup_finish(call.wait(), &raw);
  const GErrorPtr error(raw);
  if (found == nullptr) return std::nullopt;
  ssh_client::SecretString secret(found);
  // Zero-fills the service's copy.
  secret_password_free(found);
  return secret;
}

void SecretServiceStore::remove(std::string_view alias) {
  const std::string name(alias);
  BoundedCall call(bound_);
  secret_password_clear(server_schema(), call.cancellable(), &BoundedCall::finished, &call, "alias",
                        name.c_str(), nullptr);
  GError* raw = nullptr;
  secret_password_clear_finish(call.wait(), &raw);
  const GErrorPtr error(raw);
}

}  // namespace vexa::host
