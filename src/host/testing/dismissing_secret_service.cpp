/*
 * Answers Secret Service calls on a bus from a thread of its own and leads a client's store to a
 * prompt that ends dismissed. The constructor starts serve() and waits until its setup has
 * succeeded or failed; after that call() and property() run on that thread as its context turns. A
 * store passes through OpenSession, CreateItem and Prompt and ends with the Completed signal. The
 * test and the service share the atomic Counts, which reach call() as the user data of the
 * registered objects. The destructor raises quit_, wakes the context and joins the thread.
 */
#include "host/testing/dismissing_secret_service.h"

#include <gio/gio.h>

#include <array>
#include <utility>

#include "host/testing/secret_service_bus.h"

namespace vexa::host::testing {

namespace {

constexpr const char* kServicePath = "/org/freedesktop/secrets";
constexpr const char* kCollectionPath = "/org/freedesktop/secrets/collection/login";
// Where a store to the default collection goes first.
constexpr const char* kDefaultAliasPath = "/org/freedesktop/secrets/aliases/default";
// One prompt object stands for every item made, so its path is the same in each CreateItem answer.
constexpr const char* kPromptPath = "/org/freedesktop/secrets/prompt/p1";
// Only handed out by OpenSession; serve() registers no object at this path.
constexpr const char* kSessionPath = "/org/freedesktop/secrets/session/s1";

// The parts of the Secret Service API a store goes through.
constexpr const char* kInterfaces = R"(<node>
  <interface name='org.freedesktop.Secret.Service'>
    <method name='OpenSession'>
      <arg name='algorithm' type='s' direction='in'/><arg name='input' type='v' direction='in'/>
      <arg name='output' type='v' direction='out'/><arg name='result' type='o' direction='out'/>
    </method>
    <method name='ReadAlias'>
      <arg name='name' type='s' direction='in'/><arg name='collection' type='o' direction='out'/>
    </method>
    <method name='SearchItems'>
      <arg name='attributes' type='a{ss}' direction='in'/>
      <arg name='unlocked' type='ao' direction='out'/><arg name='locked' type='ao' direction='out'/>
    </method>
    <property name='Collections' type='ao' access='read'/>
  </interface>
  <interface name='org.freedesktop.Secret.Collection'>
    <method name='CreateItem'>
      <arg name='properties' type='a{sv}' direction='in'/><arg name='secret' type='(oayays)' direction='in'/>
      <arg name='replace' type='b' direction='in'/>
      <arg name='item' type='o' direction='out'/><arg name='prompt' type='o' direction='out'/>
    </method>
    <property name='Items' type='ao' access='read'/>
    <property name='Label' type='s' access='read'/>
    <property name='Locked' type='b' access='read'/>
    <property name='Created' type='t' access='read'/>
    <property name='Modified' type='t' access='read'/>
  </interface>
  <interface name='org.freedesktop.Secret.Prompt'>
    <method name='Prompt'><arg name='window-id' type='s' direction='in'/></method>
    <method name='Dismiss'/>
    <signal name='Completed'><arg name='dismissed' type='b'/><arg name='result' type='v'/></signal>
  </interface>
</node>)";

// The array type is given outright, so an empty list still makes a valid "ao". The result is a
// floating reference, which the caller's g_variant_new or GDBus takes over.
GVariant* paths(std::initializer_list<const char*> list) {
  GVariantBuilder builder;
  g_variant_builder_init(&builder, G_VARIANT_TYPE("ao"));
  for (const char* path : list) g_variant_builder_add(&builder, "o", path);
  return g_variant_builder_end(&builder);
}

// GDBus checks a call against the interface description first, so the methods and argument types
// here are those of kInterfaces. Every branch must answer the invocation exactly once, which also
// gives up the reference to it.
void call(GDBusConnection* connection, const gchar*, const gchar* path, const gchar*, const gchar* method,
          GVariant* parameters, GDBusMethodInvocation* invocation, gpointer served) {
  const std::string_view name(method);
  if (name == "OpenSession") {
    const gchar* algorithm = nullptr;
    GVariant* input = nullptr;
    // The "&s" string borrows from the parameters and must not be freed, while "v" gives a new
    // reference that has to be dropped even though the input is not used.
    g_variant_get(parameters, "(&sv)", &algorithm, &input);
    g_variant_unref(input);
    if (std::string_view(algorithm) != "plain") {
      g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.DBus.Error.NotSupported",
                                                 "only plain sessions");
      return;
    }
    g_dbus_method_invocation_return_value(invocation,
                                          g_variant_new("(vo)", g_variant_new_string(""), kSessionPath));
  } else if (name == "ReadAlias") {
    // The alias asked for is not looked at: every name leads to the one collection.
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(o)", kCollectionPath));
  } else if (name == "SearchItems") {
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(@ao@ao)", paths({}), paths({})));
  } else if (name == "CreateItem") {
    // The root path stands for "no item yet" and the second path tells the client to show that
    // prompt, so nothing is stored here.
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(oo)", "/", kPromptPath));
  } else if (name == "Prompt") {
    auto& counts = *static_cast<DismissingSecretService::Counts*>(served);
    // The method's empty reply goes out before the signal, so the client sees its Prompt call
    // succeed and then learns the outcome. The count rises before the signal too: a test that has
    // seen the client react finds it already raised.
    g_dbus_method_invocation_return_value(invocation, nullptr);
    ++counts.dismissed;
    GVariant* result = counts.result_path ? g_variant_new_object_path("/") : g_variant_new_string("");
    (void)g_dbus_connection_emit_signal(connection, nullptr, path, "org.freedesktop.Secret.Prompt", "Completed",
                                        g_variant_new("(bv)", TRUE, result), nullptr);
  } else {
    // Dismiss is the one declared method left; it gets an empty reply and neither counts nor
    // signals.
    g_dbus_method_invocation_return_value(invocation, nullptr);
  }
}

// An unlocked collection lets a client go straight on to CreateItem; the described service has no
// Unlock method. Created and Modified share the last return, whose type must stay "t" as declared.
GVariant* property(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* name, GError**,
                   gpointer) {
  const std::string_view which(name);
  if (which == "Collections") return paths({kCollectionPath});
  if (which == "Items") return paths({});
  if (which == "Label") return g_variant_new_string("Login");
  if (which == "Locked") return g_variant_new_boolean(FALSE);
  return g_variant_new_uint64(0);
}

// There is no setter because every declared property is read-only.
constexpr GDBusInterfaceVTable kVTable = {call, property, nullptr, {}};

}  // namespace

DismissingSecretService::DismissingSecretService(std::string bus_address) {
  std::promise<void> ready;
  std::future<void> done = ready.get_future();
  thread_ = std::thread([this, address = std::move(bus_address), &ready] { serve(address, ready); });
  // The thread writes owns_name_ and failure_ before it sets the promise, so both are settled once
  // the constructor returns.
  done.wait();
}

DismissingSecretService::~DismissingSecretService() {
  quit_ = true;
  // The thread blocks inside an iteration and looks at quit_ only between turns, so the flag alone
  // would not end it.
  g_main_context_wakeup(context_);
  thread_.join();
}

void DismissingSecretService::serve(const std::string& bus_address, std::promise<void>& ready) {
  context_ = g_main_context_new();
  // Calls to the objects are dispatched on the context that was the thread's own as they were
  // registered.
  g_main_context_push_thread_default(context_);
  GError* error = nullptr;
  GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kInterfaces, &error);
  std::array<guint, 4> registered{};
  // A failure here or below does not end the thread: it still sets the promise and turns the
  // context until told to quit, so the destructor works the same way in each case.
  if (node == nullptr) {
    failure_ = error->message;
    g_error_free(error);
  } else {
    connection_ = connect_to_bus(bus_address, failure_);
  }
  if (connection_ != nullptr) {
    // The numbers index the interfaces in the order kInterfaces lists them: 0 Service, 1
    // Collection, 2 Prompt. The collection is served at its own path and at the alias, so a store
    // may use either.
    const std::array<std::pair<const char*, int>, 4> objects{
        {{kServicePath, 0}, {kCollectionPath, 1}, {kDefaultAliasPath, 1}, {kPromptPath, 2}}};
    for (std::size_t i = 0; i < objects.size(); ++i) {
      registered[i] = g_dbus_connection_register_object(connection_, objects[i].first,
                                                        node->interfaces[objects[i].second], &kVTable, &counts_,
                                                        nullptr, &error);
      if (registered[i] == 0) {
        failure_ = error->message;
        // The error must be null again before the next registration may report into it.
        g_clear_error(&error);
      }
    }
    // The name comes last, so a client that sees it owned finds the objects in place. If a
    // registration failed, it is not requested at all.
    owns_name_ = failure_.empty() && take_secrets_name(connection_, failure_);
  }
  ready.set_value();
  while (!quit_) g_main_context_iteration(context_, TRUE);
  if (connection_ != nullptr) {
    // An id of 0 marks an object that was never registered, either for want of a connection or
    // because the call failed.
    for (const guint id : registered) {
      if (id != 0) g_dbus_connection_unregister_object(connection_, id);
    }
    g_dbus_connection_close_sync(connection_, nullptr, nullptr);
    g_object_unref(connection_);
  }
  if (node != nullptr) g_dbus_node_info_unref(node);
  g_main_context_pop_thread_default(context_);
  g_main_context_unref(context_);
}

}  // namespace vexa::host::testing
