#include "host/desktop_notifier.h"

#include <gio/gio.h>

#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "app/model/session_alerts.h"
#include "base/product_name.h"
#include "host/glib_ptr.h"

namespace vexa::host {

namespace {

constexpr const char* kService = "org.freedesktop.Notifications";
constexpr const char* kPath = "/org/freedesktop/Notifications";
constexpr const char* kInterface = "org.freedesktop.Notifications";
constexpr int kCallTimeoutMs = 10'000;

}  // namespace

struct DesktopNotifier::State {
  explicit State(app::AppEventSender events) : sender(std::move(events)) {}
  ~State() {
    if (connection && subscription != 0) {
      g_dbus_connection_signal_unsubscribe(connection.get(), subscription);
    }
  }
  app::AppEventSender sender;
  guint subscription = 0;
  GObjectPtr<GCancellable> cancellable = GObjectPtr<GCancellable>::adopt(g_cancellable_new());
  GObjectPtr<GDBusConnection> connection;
  bool connecting = false;  // asked for the bus: at the first notification, not at start-up
  bool ready = false;   // connected, and the service's capabilities are known
  bool failed = false;  // no session bus: everything is dropped
  // The service may read markup in bodies, so text is escaped: until its capabilities say it
  // reads none, a failed question included.
  bool markup = true;
  // Shown before the bus was ready.
  std::unordered_map<std::uint64_t, app::ToastRequest> waiting;
  // The service's id of each session's notification, and the number of the last one asked for,
  // so a reply that arrives after a newer request or a withdrawal closes what it made.
  std::unordered_map<std::uint64_t, std::uint32_t> ids;
  std::unordered_map<std::uint64_t, std::uint64_t> latest;
  std::uint64_t next_request = 1;
};

namespace {

using State = DesktopNotifier::State;

struct NotifyCall {
  std::weak_ptr<State> state;
  std::uint64_t session = 0;
  std::uint64_t request = 0;
};

void close_notification(State& state, std::uint32_t id) {
  g_dbus_connection_call(state.connection.get(), kService, kPath, kInterface,
                         "CloseNotification", g_variant_new("(u)", id), nullptr,
                         G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, state.cancellable.get(), nullptr,
                         nullptr);
}

void on_notified(GObject* source, GAsyncResult* result, gpointer data) {
  const std::unique_ptr<NotifyCall> call(static_cast<NotifyCall*>(data));
  GError* raw = nullptr;
  GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &raw);
  const GErrorPtr error(raw);
  if (reply == nullptr) return;
  std::uint32_t id = 0;
  g_variant_get(reply, "(u)", &id);
  g_variant_unref(reply);
  const std::shared_ptr<State> state = call->state.lock();
  if (!state) return;
  const auto latest = state->latest.find(call->session);
  if (latest != state->latest.end() && latest->second == call->request) {
    state->ids[call->session] = id;
    return;
  }
  const auto current = state->ids.find(call->session);
  if (current == state->ids.end() || current->second != id) close_notification(*state, id);
}

void notify(const std::shared_ptr<State>& state, const app::ToastRequest& toast) {
  const std::uint64_t request = state->next_request++;
  state->latest[toast.session] = request;
  const auto shown = state->ids.find(toast.session);
  const std::uint32_t replaces = shown == state->ids.end() ? 0 : shown->second;
  const std::string heading = app::toast_heading(toast);
  const GFreePtr<char> escaped(state->markup ? g_markup_escape_text(toast.body.c_str(), -1)
                                             : nullptr);
  const char* body = escaped ? escaped.get() : toast.body.c_str();
  GVariantBuilder actions;
  g_variant_builder_init(&actions, G_VARIANT_TYPE("as"));
  // The default action is a click on the notification itself.
  g_variant_builder_add(&actions, "s", "default");
  g_variant_builder_add(&actions, "s", "Show");
  GVariantBuilder hints;
  g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
  const std::string app_name(base::kProductName);
  // The service finds the name and icon in the desktop entry of that name.
  g_variant_builder_add(&hints, "{sv}", "desktop-entry", g_variant_new_string(app_name.c_str()));
  g_dbus_connection_call(
      state->connection.get(), kService, kPath, kInterface, "Notify",
      g_variant_new("(susssasa{sv}i)", app_name.c_str(), replaces, "", heading.c_str(), body,
                    &actions, &hints, -1),
      G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, state->cancellable.get(),
      on_notified, new NotifyCall{state, toast.session, request});
}

void on_capabilities(GObject* source, GAsyncResult* result, gpointer data) {
  const std::unique_ptr<std::weak_ptr<State>> weak(static_cast<std::weak_ptr<State>*>(data));
  GError* raw = nullptr;
  GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &raw);
  const GErrorPtr error(raw);
  const std::shared_ptr<State> state = weak->lock();
  if (!state) {
    if (reply != nullptr) g_variant_unref(reply);
    return;
  }
  if (reply != nullptr) {
    state->markup = false;
    GVariantIter* names = nullptr;
    g_variant_get(reply, "(as)", &names);
    const char* name = nullptr;
    while (g_variant_iter_loop(names, "&s", &name)) {
      if (std::string_view(name) == "body-markup") state->markup = true;
    }
    g_variant_iter_free(names);
    g_variant_unref(reply);
  }
  // A service that does not answer now may start later; its notifications are tried anyway.
  state->ready = true;
  for (const auto& [session, toast] : std::exchange(state->waiting, {})) notify(state, toast);
}

void on_action(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
               GVariant* parameters, gpointer data) {
  const auto* weak = static_cast<std::weak_ptr<State>*>(data);
  const std::shared_ptr<State> state = weak->lock();
  if (!state || !g_variant_is_of_type(parameters, G_VARIANT_TYPE("(us)"))) return;
  std::uint32_t id = 0;
  const char* action = nullptr;
  g_variant_get(parameters, "(u&s)", &id, &action);
  if (std::string_view(action) != "default") return;
  // Only ids this notifier was given name a session; other programs' clicks are not ours.
  for (const auto& [session, shown] : state->ids) {
    if (shown == id) {
      push_app_event(state->sender, app::AppEvent::ActivateSession{render::SessionId{session}});
      return;
    }
  }
}

void on_bus(GObject*, GAsyncResult* result, gpointer data) {
  const std::unique_ptr<std::weak_ptr<State>> weak(static_cast<std::weak_ptr<State>*>(data));
  GError* raw = nullptr;
  GDBusConnection* connection = g_bus_get_finish(result, &raw);
  const GErrorPtr error(raw);
  const auto held = GObjectPtr<GDBusConnection>::adopt(connection);
  const std::shared_ptr<State> state = weak->lock();
  if (!state) return;
  if (!held) {
    state->failed = true;
    state->waiting.clear();
    return;
  }
  // The bus going away must not end the program, which it does by default.
  g_dbus_connection_set_exit_on_close(held.get(), FALSE);
  state->connection = held;
  state->subscription = g_dbus_connection_signal_subscribe(
      held.get(), kService, kInterface, "ActionInvoked", kPath, nullptr,
      G_DBUS_SIGNAL_FLAGS_NONE, on_action, new std::weak_ptr<State>(state),
      [](gpointer data) { delete static_cast<std::weak_ptr<State>*>(data); });
  g_dbus_connection_call(held.get(), kService, kPath, kInterface, "GetCapabilities", nullptr,
                         G_VARIANT_TYPE("(as)"), G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs,
                         state->cancellable.get(), on_capabilities,
                         new std::weak_ptr<State>(state));
}

}  // namespace

DesktopNotifier::DesktopNotifier(app::AppEventSender sender)
    : state_(std::make_shared<State>(std::move(sender))) {}

DesktopNotifier::~DesktopNotifier() { g_cancellable_cancel(state_->cancellable.get()); }

void DesktopNotifier::show(const app::ToastRequest& toast) {
  if (state_->failed) return;
  if (!state_->ready) {
    state_->waiting.insert_or_assign(toast.session, toast);
    // Without a bus address GIO tries to start one, forking the program, so the bus is not
    // asked for on the way to the first prompt.
    if (!std::exchange(state_->connecting, true)) {
      g_bus_get(G_BUS_TYPE_SESSION, state_->cancellable.get(), on_bus,
                new std::weak_ptr<State>(state_));
    }
    return;
  }
  notify(state_, toast);
}

void DesktopNotifier::withdraw(std::uint64_t session) {
  state_->waiting.erase(session);
  state_->latest.erase(session);
  const auto shown = state_->ids.find(session);
  if (shown == state_->ids.end()) return;
  close_notification(*state_, shown->second);
  state_->ids.erase(shown);
}

}  // namespace vexa::host
