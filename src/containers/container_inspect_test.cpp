// The details answer: the reading rules as one table of texts that read or fail (types, null,
// numbers, arrays as records, nesting, repeated keys, trailing text), then what the record makes
// of what it read (ports, labels, names, limits, addresses), then Podman's own shape.
#include "containers/container_inspect.h"
#include "containers/container_json.h"

#include <gtest/gtest.h>

#include <vector>

#include "containers/podman_shapes.h"

namespace vexa::containers {
namespace {

// Builds an object whose single key holds empty arrays inside each other. The object is level 1
// and the loops add levels - 1 arrays, so nested(3, "K") gives {"K":[[]]}. The depth cases in the
// table below rely on this count.
std::string nested(int levels, std::string_view key) {
  std::string text = "{\"" + std::string(key) + "\":";
  for (int i = 1; i < levels; ++i) text += "[";
  for (int i = 1; i < levels; ++i) text += "]";
  return text + "}";
}

TEST(ContainerInspectTest, ReadingRules) {
  struct Case {
    std::string text;
    bool reads;
  };
  // Each row stands alone: a text and whether it reads at all. What the read values become is left
  // to the tests further down, so a row here may carry content that means nothing, such as the
  // state "a". Numeric rows come in pairs around a limit: -2147483648 still fits ExitCode and
  // -2147483649 does not.
  const std::vector<Case> cases = {
      {"{}", true},
      {" \t\r\n{} \t\r\n", true},
      {"", false},
      {"[]", false},
      {"null", false},
      {"\"x\"", false},
      {"{} x", false},
      {"{}{}", false},
      {"{", false},
      // 127 levels in all, the top-level object counting as the first, then one more.
      {nested(127, "Unknown"), true},
      {nested(128, "Unknown"), false},
      {nested(128, "Mounts"), false},
      // Types.
      {R"({"Id":null})", false},
      {R"({"Id":5})", false},
      {R"({"State":{"Running":"true"}})", false},
      {R"({"State":{"Running":1}})", false},
      {R"({"State":{"ExitCode":2147483648}})", false},
      {R"({"State":{"ExitCode":-2147483648}})", true},
      {R"({"State":{"ExitCode":-2147483649}})", false},
      {R"({"HostConfig":{"Memory":5.0}})", false},
      {R"({"HostConfig":{"Memory":1e3}})", false},
      {R"({"HostConfig":{"Memory":-0}})", false},
      {R"({"HostConfig":{"Memory":0}})", true},
      {R"({"HostConfig":{"Memory":9223372036854775808}})", false},
      {R"({"HostConfig":{"Memory":-9223372036854775808}})", true},
      {R"({"SizeRw":18446744073709551616})", false},
      // Null where the field allows it.
      {R"({"State":null,"Config":null,"Ports":null,"SizeRw":null,"Mounts":null,"Labels":null})", true},
      {R"({"HostConfig":{"CapAdd":null,"RestartPolicy":null}})", true},
      {R"({"Config":{"Env":[null]}})", false},
      {R"({"Labels":{"a":null}})", false},
      {R"({"NetworkSettings":{"Networks":{"podman":null}}})", false},
      {R"({"Ports":{"80/tcp":null}})", true},
      {R"({"Ports":{"80/tcp":[null]}})", false},
      {R"({"Ports":{"80/tcp":[{"HostPort":8080}]}})", false},
      // Records given as arrays.
      {R"({"State":["running",true,137]})", true},
      {R"({"State":["a",true,1,"","",null]})", true},
      {R"({"State":["a",true,1,"","",null,7]})", false},
      {R"({"State":[1]})", false},
      {R"({"State":"running"})", false},
      // Unknown keys of any kind are skipped; keys differ by case.
      {R"({"id":[1,{"x":null}],"ID":{},"Name ":true})", true},
      {R"({"Id":"a","Id":"b"})", true},
  };
  for (const auto& c : cases) {
    // The cut keeps the trace of the deeply nested rows short, as those run to more than 250
    // characters.
    SCOPED_TRACE(c.text.substr(0, 80));
    const auto inspect = parse_container_inspect(c.text);
    EXPECT_EQ(inspect.has_value(), c.reads);
    // EXPECT_EQ lets the loop go on after a mismatch, so the error is looked at only when there is
    // no value; calling error() on a result that holds a value is undefined. Whatever the cause,
    // the refusal is the same bad-details error.
    if (!inspect) {
      EXPECT_EQ(inspect.error(), bad_answer(kBadDetails));
    }
  }
}

TEST(ContainerInspectTest, EmptyObjectGivesDefaults) {
  const auto inspect = parse_container_inspect("{}").value();
  EXPECT_EQ(inspect.id, "");
  EXPECT_FALSE(inspect.running);
  // The optionals are tested for presence, not for their number: a limit of 0 that was present
  // would fail here. That separates "not told" from "told as zero", which the next test relies on
  // for SizeRw.
  EXPECT_FALSE(inspect.health || inspect.memory_limit || inspect.cpu_limit || inspect.writable_size);
  EXPECT_TRUE(inspect.ports.empty() && inspect.labels.empty() && inspect.env.empty());
}

// One text holds many small cases, so that keys which must be dropped sit beside keys which must
// be kept. A change to any entry of the text usually needs the matching expectation below changed
// with it.
TEST(ContainerInspectTest, WhatTheRecordMakesOfIt) {
  const auto inspect = parse_container_inspect(R"({
    "Id": "a", "Id": "abc", "Name": "//web",
    "State": {"Status": "running", "Running": true, "ExitCode": 0, "Health": {"Status": ""}},
    "HostConfig": {"Memory": -1, "NanoCpus": 500000000, "CapAdd": ["NET_ADMIN"]},
    "Config": {"Env": [], "Labels": {"a": "1", "b": "2"}},
    "Labels": {"b": "3", "c": ""},
    "SizeRw": 0,
    "Ports": {
      "80/tcp": [{"HostIp": "0.0.0.0", "HostPort": "8080"}, {"HostIp": "::", "HostPort": "8080"}],
      "443/tcp": null, "abc/tcp": [{"HostPort": "1"}], "53": [{"HostPort": "53"}],
      "+81/udp/x": [{"HostPort": "+8081"}, {"HostPort": "08082"}, {"HostPort": ""}, {"HostPort": "65536"},
                    {"HostPort": " 80"}, {"HostPort": "-1"}],
      "82/": [{"HostPort": "82"}]
    },
    "Mounts": [{"Type": "bind", "Source": "/h", "Destination": "/c", "ReadWrite": true}],
    "NetworkSettings": {"Networks": {
      "podman": {"IPAddress": "10.88.0.2", "IPAMConfig": {"IPv6Address": ""}},
      "v6": {"IPAddress": "", "IPAMConfig": {"IPv6Address": "fd00::2"}},
      "none": {}}}
  })").value();
  // The repeated Id is no error, and the later value wins: "a", then "abc".
  EXPECT_EQ(inspect.id, "abc");
  EXPECT_EQ(inspect.name, "web");
  // The Health object is there but its Status is empty, which counts as no health. Likewise the
  // memory of -1 becomes no limit, not a negative one.
  EXPECT_FALSE(inspect.health);
  EXPECT_FALSE(inspect.memory_limit);
  // NanoCpus counts billionths of a processor: 500000000 / 1e9 = 0.5, which a double holds
  // exactly, so plain equality is enough.
  EXPECT_EQ(inspect.cpu_limit, 0.5);
  // A size of 0 is kept as a value. An empty optional compares unequal to 0, so this line also
  // proves that the size is present.
  EXPECT_EQ(inspect.writable_size, 0);
  // Labels from Config and from the top level are merged, and the top level wins on a shared key:
  // b is "2" in Config and ends as "3". An empty value is kept.
  EXPECT_EQ(inspect.labels, (std::map<std::string, std::string>{{"a", "1"}, {"b", "3"}, {"c", ""}}));
  // Keys in byte order: "+81/udp/x" < "80/tcp" < "82/".
  EXPECT_EQ(inspect.ports, (std::vector<PortBinding>{{81, "udp/x", "", 8081},
                                                     {81, "udp/x", "", 8082},
                                                     {80, "tcp", "0.0.0.0", 8080},
                                                     {80, "tcp", "::", 8080},
                                                     {82, "", "", 82}}));
  EXPECT_EQ(inspect.mounts, (std::vector<ContainerMount>{{"bind", "", "/h", "/c", true}}));
  // Empty addresses leave no entry, so "v6" is missing here and "podman" is missing from the IPv6
  // map. The network "none", with no address at all, appears in neither.
  EXPECT_EQ(inspect.ipv4_addresses, (std::map<std::string, std::string>{{"podman", "10.88.0.2"}}));
  EXPECT_EQ(inspect.ipv6_addresses, (std::map<std::string, std::string>{{"v6", "fd00::2"}}));
  EXPECT_EQ(inspect.cap_add, std::vector<std::string>{"NET_ADMIN"});
}

TEST(ContainerInspectTest, NamesAndHealth) {
  for (const auto& [name, want] : std::vector<std::pair<std::string, std::string>>{
           {"/web", "web"}, {"//web", "web"}, {"web", "web"}, {"a/b", "a/b"}, {"/", ""}}) {
    // The name is pasted into the JSON unescaped, so names added to this table must hold no quote
    // or backslash. Leading slashes go, however many there are, while the one inside "a/b" stays;
    // "/" ends up empty.
    EXPECT_EQ(parse_container_inspect(R"({"Name":")" + name + R"("})")->name, want);
  }
  EXPECT_EQ(parse_container_inspect(R"({"State":{"Health":{"Status":"healthy"}}})")->health, "healthy");
  EXPECT_FALSE(parse_container_inspect(R"({"State":{"Health":null}})")->health);
}

// Takes the Podman path in its required order: parse the text to a tree, rewrite that tree in
// place, then read the record from it. The expectations cover the outcome of the whole chain, not
// of the rewrite alone.
TEST(ContainerInspectTest, PodmanShape) {
  auto tree = json::parse_tree(R"({
    "Id": "abc", "Image": "sha256:123", "Name": "/web",
    "State": {"Status": "created", "StartedAt": "0001-01-01T00:00:00Z", "FinishedAt": "0001-01-01T00:00:00Z"},
    "Config": {"Image": "localhost/bb:1", "Labels": {"k": "v"}},
    "Mounts": [{"Type": "volume", "Name": "data", "Destination": "/d", "RW": true},
               {"Type": "bind", "Source": "/etc", "Destination": "/e", "RW": false}],
    "NetworkSettings": {
      "Ports": {"80/tcp": [{"HostIp": "127.0.0.1", "HostPort": "18080"}]},
      "Networks": {"podman": {"IPAddress": "10.88.0.5", "GlobalIPv6Address": "fd00::5", "IPAMConfig": null}}}
  })");
  ASSERT_TRUE(tree);
  adapt_podman_inspect(*tree);
  const auto inspect = container_inspect_from_tree(*tree).value();
  // The name in Config.Image is the one reported, not the "sha256:123" of the top-level Image.
  EXPECT_EQ(inspect.image, "localhost/bb:1");
  // Podman writes the year 1 for a moment that has not come; the record shows it as empty text.
  EXPECT_EQ(inspect.started_at, "");
  EXPECT_EQ(inspect.finished_at, "");
  EXPECT_EQ(inspect.labels.at("k"), "v");
  EXPECT_EQ(inspect.ports, (std::vector<PortBinding>{{80, "tcp", "127.0.0.1", 18080}}));
  // An ASSERT, because the lines after it index the vector and would read past its end if a mount
  // were missing.
  ASSERT_EQ(inspect.mounts.size(), 2u);
  EXPECT_TRUE(inspect.mounts[0].read_write);
  EXPECT_FALSE(inspect.mounts[1].read_write);
  EXPECT_EQ(inspect.ipv6_addresses.at("podman"), "fd00::5");
  // Values of the wrong kind are still refused after the rewrite.
  auto broken = json::parse_tree(R"({"Mounts": [{"RW": "yes"}]})");
  adapt_podman_inspect(*broken);
  EXPECT_FALSE(container_inspect_from_tree(*broken));
}

// 0xC3 opens a two-byte sequence, but 0x28 is a plain "(" and cannot continue it. The text still
// reads: the stray byte alone becomes U+FFFD, the bytes EF BF BD, and the parenthesis survives.
TEST(ContainerInspectTest, InvalidUtf8BecomesReplacement) {
  const auto inspect = parse_container_inspect("{\"Name\":\"a\xC3\x28\"}");
  ASSERT_TRUE(inspect);
  EXPECT_EQ(inspect->name, "a\xEF\xBF\xBD(");
}

}  // namespace
}  // namespace vexa::containers
