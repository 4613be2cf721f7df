// The notifier against a private session bus (a real dbus-daemon) on which the test serves the
// notification interface: what each call sends, replacements, withdrawals, bodies escaped only
// for a service that reads markup, and clicks.
#include "host/desktop_notifier.h"

#include <gio/gio.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/fakes/fake_ui_waker.h"
#include "host/glib_ptr.h"
#include "host/testing/main_loop.h"
#include "host/testing/private_session_bus.h"

namespace vexa::host {
namespace {

constexpr const char* kInterfaceXml = R"(<node>
  <interface name="org.freedesktop.Notifications">
    <method name="GetCapabilities"><arg direction="out" type="as"/></method>
    <method name="Notify">
      <arg direction="in" type="s"/><arg direction="in" type="u"/><arg direction="in" type="s"/>
      <arg direction="in" type="s"/><arg direction="in" type="s"/><arg direction="in" type="as"/>
      <arg direction="in" type="a{sv}"/><arg direction="in" type="i"/>
      <arg direction="out" type="u"/>
    </method>
    <method name="CloseNotification"><arg direction="in" type="u"/></method>
  </interface>
</node>)";

struct Notified {
  std::string app;
  std::uint32_t replaces = 0;
  std::string summary;
  std::string body;
  friend bool operator==(const Notified&, const Notified&) = default;
};

// Runs the main loop until the condition holds; false after a generous deadline.
bool run_until(const std::function<bool()>& done) {
  return host::testing::run_main_loop_until(done, std::chrono::seconds(20));
}

// Lets every answer the service has given reach its callback: a round trip to the service on
// the notifier's connection (the bus keeps one sender's messages in order, and the service's
// connection answers a ping from its own thread, after the replies it queued before), then
// whatever the main loop has ready. A round trip to the bus alone could overtake a reply the
// service had not written yet.
void settle() {
  const auto bus =
      GObjectPtr<GDBusConnection>::adopt(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr));
  GVariant* reply = g_dbus_connection_call_sync(
      bus.get(), "org.freedesktop.Notifications", "/", "org.freedesktop.DBus.Peer", "Ping",
      nullptr, nullptr, G_DBUS_CALL_FLAGS_NONE, 10'000, nullptr, nullptr);
  if (reply != nullptr) g_variant_unref(reply);
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
}

// A notification service on its own connection to the bus.
class FakeService {
 public:
  // Served as the only capability, the capabilities question fails.
  static constexpr const char* kRefuse = "<refuse>";

  FakeService(const std::string& address, std::vector<std::string> capabilities)
      : capabilities_(std::move(capabilities)) {
    GError* raw = nullptr;
    connection_ = GObjectPtr<GDBusConnection>::adopt(g_dbus_connection_new_for_address_sync(
        address.c_str(),
        GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                             G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &raw));
    GErrorPtr error(raw);
    if (!connection_) return;
    GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kInterfaceXml, nullptr);
    static const GDBusInterfaceVTable vtable{&FakeService::on_call, nullptr, nullptr, {}};
    registration_ = g_dbus_connection_register_object(connection_.get(),
                                                      "/org/freedesktop/Notifications",
                                                      node->interfaces[0], &vtable, this, nullptr,
                                                      nullptr);
    g_dbus_node_info_unref(node);
    owner_ = g_bus_own_name_on_connection(
        connection_.get(), "org.freedesktop.Notifications", G_BUS_NAME_OWNER_FLAGS_NONE,
        +[](GDBusConnection*, const char*, gpointer self) {
          static_cast<FakeService*>(self)->owned_ = true;
        },
        nullptr, this, nullptr);
  }
  ~FakeService() {
    if (owner_ != 0) g_bus_unown_name(owner_);
    if (registration_ != 0) g_dbus_connection_unregister_object(connection_.get(), registration_);
  }

  bool owned() const { return owned_; }
  // A click on the notification with that id, as the desktop reports it to every listener.
  void click(std::uint32_t id, const char* action = "default") {
    g_dbus_connection_emit_signal(connection_.get(), nullptr, "/org/freedesktop/Notifications",
                                  "org.freedesktop.Notifications", "ActionInvoked",
                                  g_variant_new("(us)", id, action), nullptr);
    g_dbus_connection_flush_sync(connection_.get(), nullptr, nullptr);
  }
  std::vector<Notified> notified;
  std::vector<std::uint32_t> closed;
  std::vector<std::uint32_t> ids;  // what each Notify answered

 private:
  static void on_call(GDBusConnection*, const char*, const char*, const char*, const char* method,
                      GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data) {
    auto* self = static_cast<FakeService*>(data);
    const std::string_view name(method);
    if (name == "GetCapabilities" && self->capabilities_ == std::vector<std::string>{kRefuse}) {
      g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.DBus.Error.Failed",
                                                 "refused");
    } else if (name == "GetCapabilities") {
      GVariantBuilder list;
      g_variant_builder_init(&list, G_VARIANT_TYPE("as"));
      for (const std::string& c : self->capabilities_) g_variant_builder_add(&list, "s", c.c_str());
      g_dbus_method_invocation_return_value(invocation, g_variant_new("(as)", &list));
    } else if (name == "Notify") {
      const char* app = nullptr;
      const char* summary = nullptr;
      const char* body = nullptr;
      std::uint32_t replaces = 0;
      g_variant_get(parameters, "(&su&s&s&s@as@a{sv}i)", &app, &replaces, nullptr, &summary,
                    &body, nullptr, nullptr, nullptr);
      self->notified.push_back({app, replaces, summary, body});
      const std::uint32_t id = replaces != 0 ? replaces : self->next_id_++;
      self->ids.push_back(id);
      g_dbus_method_invocation_return_value(invocation, g_variant_new("(u)", id));
    } else {
      std::uint32_t id = 0;
      g_variant_get(parameters, "(u)", &id);
      self->closed.push_back(id);
      g_dbus_method_invocation_return_value(invocation, nullptr);
    }
  }

  std::vector<std::string> capabilities_;
  GObjectPtr<GDBusConnection> connection_;
  guint registration_ = 0;
  guint owner_ = 0;
  bool owned_ = false;
  std::uint32_t next_id_ = 41;
};

class DesktopNotifierTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/vexa-bus-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    bus_ = std::make_unique<testing::PrivateSessionBus>(dir_);
    ASSERT_TRUE(bus_->running());
    // The notifier takes the process's session bus.
    setenv("DBUS_SESSION_BUS_ADDRESS", bus_->address().c_str(), 1);
  }
  void TearDown() override {
    bus_.reset();
    std::filesystem::remove_all(dir_);
  }

  std::unique_ptr<FakeService> serve(std::vector<std::string> capabilities) {
    auto service = std::make_unique<FakeService>(bus_->address(), std::move(capabilities));
    EXPECT_TRUE(run_until([&] { return service->owned(); }));
    return service;
  }

  std::filesystem::path dir_;
  std::unique_ptr<testing::PrivateSessionBus> bus_;
  app::AppEventSender sender_{std::make_shared<app::FakeUiWaker>()};
};

// One notification per session: the next replaces it, a withdrawal closes it once, and markup
// in a body is escaped for a service that would read it.
TEST_F(DesktopNotifierTest, OnePerSessionReplacedAndWithdrawn) {
  const auto service = serve({"body", "body-markup"});
  DesktopNotifier notifier{sender_};
  notifier.show({"shell", "done", "a < b & c", 7});
  ASSERT_TRUE(run_until([&] { return service->notified.size() == 1; }));
  EXPECT_EQ(service->notified[0],
            (Notified{"vexa", 0, "shell \u2014 done", "a &lt; b &amp; c"}));
  const std::uint32_t first = service->ids[0];
  settle();

  notifier.show({"shell", "", "again", 7});
  notifier.show({"other", "", "hi", 8});
  ASSERT_TRUE(run_until([&] { return service->notified.size() == 3; }));
  EXPECT_EQ(service->notified[1], (Notified{"vexa", first, "shell", "again"}));
  EXPECT_EQ(service->notified[2].replaces, 0u);
  const std::uint32_t other = service->ids[2];
  settle();

  notifier.withdraw(7);
  notifier.withdraw(7);
  notifier.withdraw(9);
  notifier.withdraw(8);
  ASSERT_TRUE(run_until([&] { return service->closed.size() == 2; }));
  EXPECT_EQ(service->closed, (std::vector<std::uint32_t>{first, other}));
}

// A notification withdrawn before the service answered is closed once its id arrives; a
// service without markup gets the body as typed.
TEST_F(DesktopNotifierTest, WithdrawnBeforeTheAnswerIsClosed) {
  const auto service = serve({"body"});
  DesktopNotifier notifier{sender_};
  notifier.show({"shell", "", "a < b", 1});
  ASSERT_TRUE(run_until([&] { return service->notified.size() == 1; }));
  EXPECT_EQ(service->notified[0].body, "a < b");
  settle();

  notifier.show({"shell", "", "gone", 2});
  notifier.withdraw(2);
  ASSERT_TRUE(run_until([&] { return service->closed.size() == 1; }));
  ASSERT_EQ(service->ids.size(), 2u);
  EXPECT_EQ(service->closed[0], service->ids[1]);
}

// A service whose capabilities are unknown (the question failed) may read markup: the body
// is escaped.
TEST_F(DesktopNotifierTest, UnknownCapabilitiesEscapeTheBody) {
  const auto service = serve({FakeService::kRefuse});
  DesktopNotifier notifier{sender_};
  notifier.show({"shell", "", "<b>a</b> & b", 1});
  ASSERT_TRUE(run_until([&] { return service->notified.size() == 1; }));
  EXPECT_EQ(service->notified[0].body, "&lt;b&gt;a&lt;/b&gt; &amp; b");
}

// A click on a notification brings its session forward; other actions and ids it never made
// are not its own.
TEST_F(DesktopNotifierTest, AClickActivatesTheSession) {
  const auto service = serve({"body", "actions"});
  DesktopNotifier notifier{sender_};
  notifier.show({"shell", "", "bell", 7});
  ASSERT_TRUE(run_until([&] { return service->notified.size() == 1; }));
  settle();
  service->click(service->ids[0] + 100);
  service->click(service->ids[0], "other");
  service->click(service->ids[0]);
  std::vector<app::AppEvent> events;
  ASSERT_TRUE(run_until([&] {
    for (app::AppEvent& e : app::drain_app_events(sender_)) events.push_back(std::move(e));
    return !events.empty();
  }));
  settle();
  for (app::AppEvent& e : app::drain_app_events(sender_)) events.push_back(std::move(e));
  ASSERT_EQ(events.size(), 1u);
  const auto* activate = std::get_if<app::AppEvent::ActivateSession>(&events[0].value);
  ASSERT_NE(activate, nullptr);
  EXPECT_EQ(activate->session.value, 7u);
}

}  // namespace
}  // namespace vexa::host
