// Usage, event and list answers: the figures a usage answer gives (the processor share, sums
// that saturate), the event's kind and time, and the list road, where a field given twice fails
// the whole list while the value road keeps the last value.
#include <gtest/gtest.h>

#include <vector>

#include "containers/container_usage.h"
#include "containers/engine_event.h"
#include "containers/container_status_text.h"
#include "containers/engine_lists.h"

namespace vexa::containers {
namespace {

// Feeds JSON texts to the usage, event and list readers and compares the results with expected
// values, with no service involved. Most tests run tables of cases in a loop, with the text as the
// trace so that a failure names its case. Accepted texts are compared field by field or as whole
// structs, and refused ones mostly by the BadAnswer error with the name of what was being read.
// The last test covers the helpers beneath the container list: spans, status wording and time
// parsing.
TEST(ContainerUsageTest, Figures) {
  struct Case {
    const char* text;
    ContainerUsage want;
  };
  // The processor share is the growth in container time over the growth in system time, times the
  // processors: 250 of 1000 is 25 percent, and with 4 online 100 percent. The count comes from
  // cpu_stats, so the 9 in precpu_stats has no effect. No system growth, or container time that
  // went backwards, gives 0. Network bytes are summed over the interfaces, 100 + 20 = 120. Disk
  // operations match in either case but as whole words: "READ" and "read" add up to 15, while
  // "reads" and "Total" are left out.
  const std::vector<Case> cases = {
      {"{}", {}},
      {R"({"cpu_stats":{"cpu_usage":{"total_usage":1250},"system_cpu_usage":2000},
           "precpu_stats":{"cpu_usage":{"total_usage":1000},"system_cpu_usage":1000}})",
       {.cpu_percent = 25.0}},
      {R"({"cpu_stats":{"cpu_usage":{"total_usage":1250},"system_cpu_usage":2000,"online_cpus":4},
           "precpu_stats":{"cpu_usage":{"total_usage":1000},"system_cpu_usage":1000,"online_cpus":9}})",
       {.cpu_percent = 100.0}},
      {R"({"cpu_stats":{"cpu_usage":{"total_usage":5000},"system_cpu_usage":1000},
           "precpu_stats":{"cpu_usage":{"total_usage":0},"system_cpu_usage":1000}})",
       {}},
      {R"({"cpu_stats":{"cpu_usage":{"total_usage":500},"system_cpu_usage":2000},
           "precpu_stats":{"cpu_usage":{"total_usage":1000},"system_cpu_usage":1000}})",
       {}},
      {R"({"memory_stats":{"usage":10,"limit":0},"pids_stats":{"current":3},
           "networks":{"eth0":{"rx_bytes":100,"tx_bytes":5},"eth1":{"rx_bytes":20}}})",
       {.memory_used = 10, .network_in = 120, .network_out = 5, .processes = 3}},
      {R"({"blkio_stats":{"io_service_bytes_recursive":[{"op":"READ","value":10},{"op":"read","value":5},
           {"op":"Write","value":7},{"op":"reads","value":22},{"op":"Total","value":99}]}})",
       {.disk_read = 15, .disk_written = 7}},
      // Sums saturate instead of wrapping.
      {R"({"networks":{"a":{"rx_bytes":18446744073709551615},"b":{"rx_bytes":2}},
           "blkio_stats":{"io_service_bytes_recursive":[{"op":"write","value":18446744073709551615},
                                                        {"op":"write","value":1}]}})",
       {.network_in = 18446744073709551615u, .disk_written = 18446744073709551615u}},
      {R"({"cpu_stats":null,"memory_stats":null,"pids_stats":null,"networks":null,
           "blkio_stats":{"io_service_bytes_recursive":null}})",
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto usage = parse_usage(c.text);
    // Asserted before the dereference below, which needs a value.
    ASSERT_TRUE(usage);
    EXPECT_EQ(*usage, c.want);
  }
  // A whole section may be null, as in the last case above, but a null number or a null interface
  // is refused. So are a negative processor count and a number written as a string.
  for (const char* text : {"[]", "", R"({"cpu_stats":{"system_cpu_usage":null}})", R"({"networks":{"eth0":null}})",
                           R"({"cpu_stats":{"online_cpus":-1}})",
                           R"({"blkio_stats":{"io_service_bytes_recursive":[{"op":"read","value":"5"}]}})"}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(parse_usage(text).error(), bad_answer(kBadUsage));
  }
}

TEST(EngineEventTest, KindsTimesAndRefusals) {
  // "Action" is given twice on purpose: the last value, "start", is the one kept.
  auto raw = parse_event(R"({"Type":"container","Action":"x","Action":"start","timeNano":1500,
                             "Actor":{"ID":"abc","Attributes":{"name":"web","image":"bb"}}})",
                         kBadEvent);
  ASSERT_TRUE(raw);
  const EngineEvent event = to_engine_event(std::move(*raw));
  EXPECT_EQ(event.kind, EngineEventKind::Container);
  EXPECT_EQ(event.action, "start");
  EXPECT_EQ(event.actor_id, "abc");
  EXPECT_EQ(event.attributes.at("name"), "web");
  // Exact only where system_clock counts nanoseconds, as in libstdc++; a microsecond clock would
  // lose the last 500.
  EXPECT_EQ(event.time.time_since_epoch(), std::chrono::nanoseconds(1500));

  struct Case {
    const char* text;
    EngineEventKind kind;
    std::string type;
  };
  // Both the key and the type are case sensitive. "Container" is kind Other but keeps its text in
  // `type`, and a lower-case "type" key is ignored, which leaves `type` empty. A null Actor reads
  // as an empty id.
  for (const Case& c : std::vector<Case>{{R"({"Type":"Container"})", EngineEventKind::Other, "Container"},
                                         {R"({"type":"image"})", EngineEventKind::Other, ""},
                                         {R"({"Type":"volume","Actor":null})", EngineEventKind::Volume, "volume"},
                                         {R"({"Type":"network"})", EngineEventKind::Network, "network"}}) {
    SCOPED_TRACE(c.text);
    const EngineEvent e = to_engine_event(parse_event(c.text, kBadEvent).value());
    EXPECT_EQ(e.kind, c.kind);
    EXPECT_EQ(e.type, c.type);
    EXPECT_EQ(e.actor_id, "");
  }
  EXPECT_EQ(to_engine_event(parse_event(R"({"timeNano":-5})", kBadEvent).value()).time.time_since_epoch().count(), 0);
  // 1.5e18 is refused although its value is whole, because the time must be written as an integer.
  // Unlike Actor, a null Type is refused.
  for (const char* text : {"null", "[]", "\"x\"", R"({"timeNano":1.5e18})", R"({"Type":null})"}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(parse_event(text, kBadEvent).error(), bad_answer(kBadEvent));
  }
}

TEST(EngineListsTest, VolumesAndNetworks) {
  EXPECT_EQ(read_volume_list("null").value(), std::vector<VolumeSummary>{});
  EXPECT_EQ(read_volume_list(" [ ] ").value(), std::vector<VolumeSummary>{});
  // The first element is an array and fills name and driver by position; the second is an object.
  // What either leaves out stays empty.
  EXPECT_EQ(read_volume_list(R"([["data","local"],{"Name":"b","Labels":{"x":"1"}}])").value(),
            (std::vector<VolumeSummary>{{"data", "local", "", {}}, {"b", "", "", {{"x", "1"}}}}));
  // With a wrapper key, other members of the object, here "Warnings", are passed over.
  EXPECT_EQ(read_volume_list(R"({"Volumes":[{"Name":"a"}],"Warnings":[]})", "Volumes").value(),
            (std::vector<VolumeSummary>{{"a", "", "", {}}}));
  EXPECT_EQ(read_volume_list(R"({"Volumes":null})", "Volumes").value(), std::vector<VolumeSummary>{});
  const auto networks = read_network_list(R"([{"id":"1","name":"podman","driver":"bridge","internal":true,
      "subnets":[{"subnet":"10.88.0.0/16","gateway":"10.88.0.1"},{},{"subnet":""}],"labels":null},
      {"name":"n","subnets":null},{"ipv6_enabled":true,"labels":{"a":"b"}}])");
  ASSERT_TRUE(networks);
  ASSERT_EQ(networks->size(), 3u);
  // Of three subnet entries one remains: {} and an empty subnet are both dropped, and the unknown
  // "gateway" key is ignored.
  EXPECT_EQ((*networks)[0].subnets, std::vector<std::string>{"10.88.0.0/16"});
  EXPECT_TRUE((*networks)[0].internal);
  EXPECT_TRUE((*networks)[1].subnets.empty());
  EXPECT_TRUE((*networks)[2].enable_ipv6);
  EXPECT_EQ((*networks)[2].labels.at("a"), "b");
}

TEST(EngineListsTest, RefusedLists) {
  // Builds a text nested exactly `levels` deep: the list and its object are two, and the loops add
  // levels - 2 arrays. deep(3) ends in "Other":[]}]. "Other" names no field, yet its depth still
  // counts.
  const auto deep = [](int levels) {
    std::string text = "[{\"Labels\":{\"x\":\"1\"},\"Other\":";
    for (int i = 2; i < levels; ++i) text += "[";
    for (int i = 2; i < levels; ++i) text += "]";
    return text + "}]";
  };
  // 127 levels are the most that read; deep(128) is among the refused texts below.
  EXPECT_TRUE(read_volume_list(deep(127)));
  // Each text breaks one rule, among them text after the list, a field given twice, an array with
  // five entries for four fields, and a wrapper key given twice. One bad element is enough, even
  // after a good one.
  for (const std::string& text : std::vector<std::string>{
           "{}", "\"x\"", "", "[1]", "[null]", "[[]] x", R"([{"Name":"a","Name":"b"}])",
           R"([{"Name":"a","Driver":"x","Mountpoint":"m","Labels":{},"Extra":1}, ["a","b","c",null,5]])",
           R"({"Volumes":[],"Volumes":[]})", R"({"Volumes":{}})", R"({"Volumes":[1]})", deep(128)}) {
    SCOPED_TRACE(text.substr(0, 60));
    // Only the texts that start with the Volumes key are read with the wrapper; "{}" is read as a
    // bare list and fails for not being one.
    const auto list = text.starts_with("{\"Volumes\"") ? read_volume_list(text, "Volumes") : read_volume_list(text);
    // Checked first because error() may only be called on a result that holds an error.
    ASSERT_FALSE(list);
    EXPECT_EQ(list.error(), bad_answer(kBadVolumeList));
  }
  // A repeated key that names no field, and one inside a map, read.
  EXPECT_EQ(read_volume_list(R"([{"X":1,"X":2,"Labels":{"a":"1","a":"2"}}])").value()[0].labels.at("a"), "2");
  EXPECT_EQ(read_network_list(R"([{"name":"a"},{"name":"b","name":"c"}])").error(), bad_answer(kBadNetworkList));
}

TEST(EngineListsTest, ImagesContainersAndDeletions) {
  EXPECT_EQ(read_image_list(R"([{"Id":"sha256:1","RepoTags":["localhost/bb:1","x:2"],"RepoDigests":null,
                                 "Size":1000,"Created":1700000000},
                                {"Id":"2","RepoTags":["<none>:<none>"],"RepoDigests":["localhost/bb@sha256:ab"]}])")
                .value(),
            (std::vector<ImageSummary>{{"sha256:1", "localhost/bb:1", std::nullopt, 1000, 1700000000},
                                       {"2", std::nullopt, "localhost/bb@sha256:ab", 0, 0}}));
  // Podman's own shape: port ranges, times in seconds, the newest first whatever the order given.
  const auto containers = read_container_list(R"([
      {"Id":"c2","Names":null,"State":"exited","ExitCode":137,"ExitedAt":940,"Created":"2026-01-01T00:00:01Z",
       "Ports":null},
      {"Id":"c1","Names":["web"],"Image":"bb","State":"running","StartedAt":997,"Created":"2026-01-01T00:00:02.5Z",
       "Ports":[{"host_ip":"127.0.0.1","container_port":80,"host_port":18080,"range":2,"protocol":"tcp"},
                {"container_port":53,"protocol":"udp"},{"container_port":70000,"host_port":1,"range":1}]},
      {"Id":"c3","State":"removing","Created":"2026-01-01T00:00:02.25Z"},
      {"Id":"c4","State":"paused","StartedAt":0,"Created":"bad"}])",
                                              1000);
  ASSERT_TRUE(containers);
  // Guards the indexing below. The expected order is c1 (02.5), c3 (02.25), c2 (01) and last c4,
  // whose unreadable time counts as 0.
  ASSERT_EQ(containers->size(), 4u);
  EXPECT_EQ((*containers)[0].id, "c1");
  EXPECT_EQ((*containers)[0].name, "web");
  // The range of 2 gives two mappings. The udp entry has no host port, and container port 70000 is
  // past 65535, so neither gives one.
  EXPECT_EQ((*containers)[0].ports,
            (std::vector<PortMapping>{{"tcp", "127.0.0.1", 80, 18080}, {"tcp", "127.0.0.1", 81, 18081}}));
  EXPECT_EQ((*containers)[0].state, ContainerState::Running);
  EXPECT_EQ((*containers)[0].status, "Up 3 seconds");
  // Midnight is 1767225600; the 2.5 seconds after it are cut to 2.
  EXPECT_EQ((*containers)[0].extra_value, 1767225602);
  EXPECT_EQ((*containers)[1].id, "c3");
  EXPECT_EQ((*containers)[1].state, ContainerState::Gone);
  EXPECT_EQ((*containers)[2].state, ContainerState::Exited);
  // Exited at 940 and read at 1000, so 60 seconds ago.
  EXPECT_EQ((*containers)[2].status, "Exited (137) About a minute ago");
  EXPECT_EQ((*containers)[3].state, ContainerState::Unknown);
  // A start of 0 is taken as a time: 1000 seconds are 16 full minutes. The state is Unknown, but
  // the text still says paused.
  EXPECT_EQ((*containers)[3].status, "Up 16 minutes (Paused)");
  EXPECT_EQ((*containers)[3].extra_value, 0) << "an unreadable creation time";
  EXPECT_FALSE(read_container_list(R"([{"Id":"c1","ExitCode":"x"}])", 0)) << "a field of the wrong kind";
  EXPECT_EQ(read_image_deletion(R"([{"Untagged":"localhost/bb:1"},{"Deleted":"sha256:1"}])").value(),
            (std::vector<DeletedImage>{{false, "localhost/bb:1"}, {true, "sha256:1"}}));
}

// The status text, worded as the compatible list words it.
TEST(ContainerStatusTextTest, SpansStatesAndTimes) {
  // Mostly pairs around a change of wording: 119 seconds is still about a minute and 120 is 2
  // minutes; 5399 is about an hour and 5400, an hour and a half, is already 2 hours. A negative
  // span, from clocks that disagree, reads like 0.
  const struct {
    std::int64_t seconds;
    const char* text;
  } spans[] = {
      {-5, "Less than a second"}, {0, "Less than a second"}, {1, "1 second"}, {59, "59 seconds"},
      {60, "About a minute"},     {119, "About a minute"},   {120, "2 minutes"}, {3599, "59 minutes"},
      {3600, "About an hour"},    {5399, "About an hour"},   {5400, "2 hours"}, {47 * 3600, "47 hours"},
      {48 * 3600, "2 days"},      {14 * 86400, "2 weeks"},   {60 * 86400, "2 months"}, {730 * 86400, "2 years"},
  };
  for (const auto& span : spans) EXPECT_EQ(human_duration(span.seconds), span.text) << span.seconds;
  // Each wording holds from a span up to the change, and the change words it otherwise: every
  // second of the first days, then a sample out past the years.
  const auto holds_until_change = [](std::int64_t seconds) {
    // The first second at which the wording differs. For 60 it is 120: 119 and the midpoint 90
    // still say "About a minute", and 120 does not.
    const std::int64_t change = human_duration_change(seconds);
    const std::string text = human_duration(seconds);
    EXPECT_GT(change, seconds);
    EXPECT_EQ(human_duration(change - 1), text) << seconds;
    EXPECT_EQ(human_duration(seconds + (change - seconds) / 2), text) << seconds;
    EXPECT_NE(human_duration(change), text) << seconds;
  };
  for (std::int64_t seconds = -3; seconds < 4 * 86400; ++seconds) holds_until_change(seconds);
  // The step is 7 seconds over an hour, so the samples drift through the hour and do not keep
  // hitting the same second of it.
  for (std::int64_t seconds = 4 * 86400; seconds < 5LL * 365 * 86400; seconds += 3607) holds_until_change(seconds);
  const struct {
    const char* state;
    const char* text;
  } states[] = {
      {"created", "Created"}, {"configured", "Created"}, {"exited", "Exited (2) 10 seconds ago"},
      {"stopped", "Exited (2) 10 seconds ago"}, {"running", "Up 20 seconds"}, {"stopping", "Stopping"},
      {"removing", "Removal In Progress"}, {"dead", "Unknown"},
  };
  // Exit code 2, started at 80, exited at 90, read at 100: hence 10 seconds since the exit and 20
  // since the start. "dead" is worded "Unknown" although container_state_of puts it under Gone.
  for (const auto& state : states) EXPECT_EQ(container_status_text(state.state, 2, 80, 90, 100), state.text);

  EXPECT_EQ(unix_nanoseconds("1970-01-01T00:00:01.5Z"), 1'500'000'000);
  // 01:00 at one hour ahead of UTC is the epoch itself. The 0 is a real result, distinct from the
  // nullopt of an unreadable time.
  EXPECT_EQ(unix_nanoseconds("1970-01-01T01:00:00+01:00"), 0);
  // Half an hour behind UTC, so midnight there is 00:30 UTC, 1800 seconds.
  EXPECT_EQ(unix_nanoseconds("1970-01-01T00:00:00-00:30"), 1'800'000'000'000);
  // Refused in turn: an empty text, no zone, month 13, text after the zone, and a year whose
  // nanoseconds do not fit in 64 bits.
  for (const char* bad : {"", "1970-01-01T00:00:00", "1970-13-01T00:00:00Z", "1970-01-01T00:00:00Zx", "9999-01-01T00:00:00Z"}) {
    EXPECT_FALSE(unix_nanoseconds(bad)) << bad;
  }
}

}  // namespace
}  // namespace vexa::containers
