// Container specs: the rules as one table in their order (the first broken one decides), and
// the creation body a valid spec gives.
#include "containers/container_spec.h"
#include "containers/container_json.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

namespace vexa::containers {
namespace {

using asio::ip::make_address;

// Runs specs through container_create_body and compares the whole result, either the error or the
// JSON body. Both tests start from plain(), a spec with nothing set but an image, which the
// table's first row shows to be valid by itself. The table test breaks or bends that spec one row
// at a time and expects the exact error or none. The body test fills in many fields at once and
// checks how each appears in the request.
ContainerSpec plain() {
  ContainerSpec spec;
  spec.image = "localhost/app:1";
  return spec;
}

TEST(ContainerSpecTest, RulesInOrder) {
  using Change = std::function<void(ContainerSpec&)>;
  // One row: the change to make to a fresh plain spec, and the exact error text it must give. An
  // empty error means the changed spec must be accepted and yield a body.
  struct Case {
    const char* name;
    Change change;
    std::optional<std::string_view> error;
  };
  // An empty host stands for any free port, while 0 is a value of its own, which the table expects
  // to be refused. The address must parse, because make_address throws on text that is no address.
  const auto port = [](std::optional<std::uint16_t> host, std::uint16_t inside, const char* address) {
    return PortSpec{host, inside, PortProtocol::Tcp, make_address(address)};
  };
  // Rows sit on both sides of a rule's edge: a memory limit of 0 is refused and 1 accepted,
  // "/data/../x" is refused and "/data/./x" accepted. The upper processor row, 1e10, would be 1e19
  // nano-processors, more than a signed 64-bit integer holds. Strings with a NUL inside are built
  // with an explicit length, since a plain literal would end at the NUL and the rule would never
  // be met.
  const std::vector<Case> cases = {
      {"plain", [](ContainerSpec&) {}, std::nullopt},
      {"memory 0", [](ContainerSpec& s) { s.memory_limit = 0; }, "a memory limit is zero or too large"},
      {"memory -1", [](ContainerSpec& s) { s.memory_limit = -1; }, "a memory limit is zero or too large"},
      {"memory 1", [](ContainerSpec& s) { s.memory_limit = 1; }, std::nullopt},
      {"bad memory and a bad port", [&](ContainerSpec& s) {
         // Two rules are broken at once, and the expected text is the one for memory. This pins
         // the order of the checks: moving the port rule ahead of the memory rule fails this row,
         // though every row with a single fault would still pass.
         s.memory_limit = 0;
         s.ports = {port(0, 80, "127.0.0.1")};
       }, "a memory limit is zero or too large"},
      {"processors 0", [](ContainerSpec& s) { s.processor_limit = 0.0; }, "a processor limit is not above zero"},
      {"processors -1", [](ContainerSpec& s) { s.processor_limit = -1.0; }, "a processor limit is not above zero"},
      {"processors NaN", [](ContainerSpec& s) { s.processor_limit = std::nan(""); }, "a processor limit is not above zero"},
      {"processors infinite", [](ContainerSpec& s) { s.processor_limit = std::numeric_limits<double>::infinity(); },
       "a processor limit is not above zero"},
      // Rounds to no nano-processor at all, which the service would read as no limit.
      {"processors 4e-10", [](ContainerSpec& s) { s.processor_limit = 4e-10; }, "a processor limit is not above zero"},
      {"processors 1e10", [](ContainerSpec& s) { s.processor_limit = 1e10; }, "a processor limit is not above zero"},
      {"container port 0", [&](ContainerSpec& s) { s.ports = {port(8080, 0, "127.0.0.1")}; }, "a port is 0"},
      {"host port 0", [&](ContainerSpec& s) { s.ports = {port(0, 80, "127.0.0.1")}; }, "a port is 0"},
      {"any host port", [&](ContainerSpec& s) { s.ports = {port(std::nullopt, 80, "0.0.0.0")}; }, std::nullopt},
      {"multicast listener", [&](ContainerSpec& s) { s.ports = {port(80, 80, "224.0.0.1")}; },
       "a port's host address is no host's"},
      {"relative host folder", [](ContainerSpec& s) { s.folders = {{"data", "/data", false}}; },
       "a host folder is not an absolute path"},
      {"root as container path", [](ContainerSpec& s) { s.folders = {{"/srv", "/", false}}; },
       "a mount's container path is not usable"},
      {"/. as container path", [](ContainerSpec& s) { s.folders = {{"/srv", "/.", false}}; },
       "a mount's container path is not usable"},
      {"/data/../x", [](ContainerSpec& s) { s.folders = {{"/srv", "/data/../x", false}}; },
       "a mount's container path is not usable"},
      {"relative container path", [](ContainerSpec& s) { s.folders = {{"/srv", "data", false}}; },
       "a mount's container path is not usable"},
      {"/data/./x", [](ContainerSpec& s) { s.folders = {{"/srv", "/data/./x", false}}; }, std::nullopt},
      {"NUL in a host folder", [](ContainerSpec& s) { s.folders = {{std::string("/s\0rv", 5), "/data", false}}; },
       "a path holds a NUL"},
      {"one-letter volume", [](ContainerSpec& s) { s.volumes = {{"v", "/data", false}}; }, "a volume's name is not valid"},
      {"volume -vol", [](ContainerSpec& s) { s.volumes = {{"-vol", "/data", false}}; }, "a volume's name is not valid"},
      {"volume my-vol.1", [](ContainerSpec& s) { s.volumes = {{"my-vol.1", "/data", false}}; }, std::nullopt},
      {"label without key", [](ContainerSpec& s) { s.labels = {{"", "x"}}; }, "a label has no key"},
      {"bad label and bad capability", [](ContainerSpec& s) {
         // Pins the order further down the list in the same way: the label error must win over
         // whatever the capability rule says.
         s.labels = {{"", "x"}};
         s.capabilities_add = {"net_admin"};
       }, "a label has no key"},
      {"label with empty value", [](ContainerSpec& s) { s.labels = {{"k", ""}}; }, std::nullopt},
      {"nofile unlimited", [](ContainerSpec& s) { s.resource_limits = {{"nofile", -1, -1}}; }, std::nullopt},
      {"nofile 1024:2048", [](ContainerSpec& s) { s.resource_limits = {{"nofile", 1024, 2048}}; }, std::nullopt},
      {"soft unlimited under a hard", [](ContainerSpec& s) { s.resource_limits = {{"nofile", -1, 2048}}; },
       "a resource limit is not valid"},
      {"soft past hard", [](ContainerSpec& s) { s.resource_limits = {{"nofile", 4096, 2048}}; },
       "a resource limit is not valid"},
      {"upper-case limit", [](ContainerSpec& s) { s.resource_limits = {{"NOFILE", 1, 1}}; },
       "a resource limit is not valid"},
      {"nameless limit", [](ContainerSpec& s) { s.resource_limits = {{"", 1, 1}}; }, "a resource limit is not valid"},
      {"capabilities with and without prefix", [](ContainerSpec& s) { s.capabilities_add = {"NET_ADMIN", "CAP_SYS_TIME"}; },
       std::nullopt},
      {"CAP_ alone", [](ContainerSpec& s) { s.capabilities_drop = {"CAP_"}; }, "a capability's name is not valid"},
      {"1CAP", [](ContainerSpec& s) { s.capabilities_add = {"1CAP"}; }, "a capability's name is not valid"},
      {"network _x", [](ContainerSpec& s) { s.network = "_x"; }, "a network's name is not valid"},
      {"network n", [](ContainerSpec& s) { s.network = std::string("n"); }, std::nullopt},
      {"restarts and is deleted", [](ContainerSpec& s) {
         // The two flags conflict only together; the body test sets restart alone and gets a body.
         s.restart = true;
         s.auto_delete = true;
       }, "a container that restarts is not deleted as it ends"},
      {"NUL in the command", [](ContainerSpec& s) { s.command = {std::string("a\0b", 3)}; }, "a string holds a NUL"},
      {"NUL in the user", [](ContainerSpec& s) { s.user = std::string("r\0", 2); }, "a string holds a NUL"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new spec for each row, so no change carries over into the next one.
    ContainerSpec spec = plain();
    c.change(spec);
    const auto body = container_create_body(spec, {});
    // This has to be an ASSERT: calling error() on a result that holds a body is undefined, so the
    // test must stop here on a mismatch. It then ends the whole table, and the trace above names
    // the row that failed.
    ASSERT_EQ(body.has_value(), !c.error.has_value());
    if (c.error) {
      EXPECT_EQ(body.error(), invalid(*c.error));
    }
  }
}

TEST(ContainerSpecTest, CreationBody) {
  ContainerSpec spec = plain();
  spec.command = {"sleep", "infinity"};
  spec.environment = {"A=1"};
  // The first port leaves the host side open and the second fixes it, so the checks below see both
  // an empty HostPort and "8080". Differing protocols show that the key carries the protocol as
  // well as the number.
  spec.ports = {{std::nullopt, 53, PortProtocol::Udp, make_address("::1")},
                {8080, 80, PortProtocol::Tcp, make_address("127.0.0.1")}};
  spec.folders = {{"/srv/www", "/www", true}};
  spec.volumes = {{"data", "/data", false}};
  spec.labels = {{"net.wyst.vexa.shell", "/bin/sh"}};
  spec.resource_limits = {{"nofile", 1024, 1024}};
  spec.processor_limit = 0.5;
  spec.memory_limit = 512 << 20;
  spec.restart = true;
  spec.network = "backend";
  // One second and one nanosecond: the body carries whole seconds, and the expected 2 shows that
  // the wait is rounded up, not cut to 1.
  spec.timeout = base::Duration{1, 1};
  // The address passed beside the spec is what must come back under "Dns". Calling value() throws
  // if the spec is refused, which fails the test at once.
  const auto body = container_create_body(spec, {make_address("10.0.0.1")}).value();
  EXPECT_EQ(body["Cmd"], nlohmann::json({"sleep", "infinity"}));
  // nlohmann reads a list of pairs that each begin with a string as an object, so this is an
  // object with two keys, not an array of arrays.
  EXPECT_EQ(body["ExposedPorts"], nlohmann::json({{"53/udp", nlohmann::json::object()}, {"80/tcp", nlohmann::json::object()}}));
  // The body is const, and the const operator[] of nlohmann requires the key to exist; that is why
  // absence is tested with contains at the end.
  const auto& host = body["HostConfig"];
  EXPECT_EQ(host["PortBindings"]["53/udp"], nlohmann::json::parse(R"([{"HostIp":"::1","HostPort":""}])"));
  EXPECT_EQ(host["PortBindings"]["80/tcp"], nlohmann::json::parse(R"([{"HostIp":"127.0.0.1","HostPort":"8080"}])"));
  // Folders and volumes share one array, and arrays compare in order, so the folder must come
  // before the volume.
  EXPECT_EQ(host["Mounts"], nlohmann::json::parse(R"([
      {"Type":"bind","Source":"/srv/www","Target":"/www","ReadOnly":true},
      {"Type":"volume","Source":"data","Target":"/data","ReadOnly":false}])"));
  EXPECT_EQ(host["Ulimits"], nlohmann::json::parse(R"([{"Name":"nofile","Soft":1024,"Hard":1024}])"));
  // 0.5 processors times 1,000,000,000 is 500,000,000.
  EXPECT_EQ(host["NanoCpus"], 500000000);
  EXPECT_EQ(host["Memory"], 512 << 20);
  EXPECT_EQ(host["RestartPolicy"]["Name"], "always");
  EXPECT_EQ(host["NetworkMode"], "backend");
  EXPECT_EQ(host["Dns"], nlohmann::json({"10.0.0.1"}));
  EXPECT_EQ(body["Labels"]["net.wyst.vexa.shell"], "/bin/sh");
  EXPECT_EQ(body["StopTimeout"], 2);
  // An unset user must leave the key out altogether; a null value would fail here too.
  EXPECT_FALSE(body.contains("User"));
}

}  // namespace
}  // namespace vexa::containers
