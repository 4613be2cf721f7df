// Terminal engine benchmark: feed throughput per workload for vexa's engine and libvterm side
// by side in one run, the resident size of a 100,000-line scrollback and the time a column
// change takes to rewrap it, and the time 200,000 hyperlinks take against the same bytes
// without them. Prints a header naming compiler and CPU, then "name value" lines.
//   vt_feed [--quick] [--workload=NAME] [Google Benchmark flags]
// Inputs come from a fixed seed, so figures compare from run to run; vim_session replays the
// recording kept with the engine's tests; the lines_* workloads scroll short lines through
// the whole screen or a region of it. Each figure is the best of five runs (one with
// --quick), since on a shared machine the slower runs measure the neighbours.
#include <benchmark/benchmark.h>
#include <vterm.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "vt/kitty_graphics_terminal.h"
#include "vt/terminal.h"

namespace {

using vexa::vt::ColCount;
using vexa::vt::RowCount;

// splitmix64: portable and fixed, unlike the standard distributions.
class Random {
 public:
  explicit Random(std::uint64_t seed) : s_(seed) {}
  std::uint64_t next() {
    std::uint64_t z = (s_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  std::uint32_t below(std::uint32_t n) { return static_cast<std::uint32_t>(next() % n); }

 private:
  std::uint64_t s_;
};

constexpr std::uint16_t cols = 120;
constexpr std::uint16_t rows = 40;

std::string dense_ascii(std::size_t size) {
  Random r(1);
  std::string out;
  while (out.size() < size) {
    std::uint32_t n = 60 + r.below(cols - 59);
    for (std::uint32_t i = 0; i < n; ++i) out.push_back(static_cast<char>(0x20 + r.below(95)));
    out += "\r\n";
  }
  return out;
}

std::string sgr_color(std::size_t size) {
  Random r(2);
  std::string out;
  std::uint32_t x = 0;
  while (out.size() < size) {
    switch (r.below(6)) {
      case 0: out += "\x1b[38;5;" + std::to_string(r.below(256)) + "m"; break;
      case 1:
        out += "\x1b[38;2;" + std::to_string(r.below(256)) + ";" + std::to_string(r.below(256)) +
               ";" + std::to_string(r.below(256)) + "m";
        break;
      case 2: out += "\x1b[48;5;" + std::to_string(r.below(256)) + "m"; break;
      case 3: out += "\x1b[" + std::to_string(30 + r.below(8)) + ";1m"; break;
      case 4: out += "\x1b[4;3m"; break;
      default: out += "\x1b[0m"; break;
    }
    std::uint32_t n = 1 + r.below(8);
    for (std::uint32_t i = 0; i < n; ++i) out.push_back(static_cast<char>('a' + r.below(26)));
    x += n;
    if (x >= 100) {
      out += "\x1b[0m\r\n";
      x = 0;
    }
  }
  return out;
}

std::string unicode_text(std::size_t size) {
  static const char* const pieces[] = {
      "\u65e5\u672c\u8a9e",           // wide CJK
      "\ud55c\uad6d\uc5b4",           // Hangul syllables
      "e\u0301a\u0300o\u0308",        // combining marks
      "\u03b1\u03b2\u03b3 \u0436\u0438\u0437\u043d\u044c",  // Greek and Cyrillic
      "\U0001F600",                   // emoji
      "\U0001F44D\U0001F3FD",         // emoji with a skin tone
      "\U0001F468\u200d\U0001F469\u200d\U0001F467",  // a ZWJ family
      "\u2764\ufe0f",                 // VS16
      "\U0001F1FA\U0001F1F8",         // a flag
      "caf\u00e9 na\u00efve ",        // precomposed Latin
      " ",
  };
  Random r(3);
  std::string out;
  std::uint32_t n = 0;
  while (out.size() < size) {
    out += pieces[r.below(std::size(pieces))];
    if (++n % 24 == 0) out += "\r\n";
  }
  return out;
}

std::string scroll_region(std::size_t size) {
  Random r(4);
  std::string out = "\x1b[5;35r";
  while (out.size() < size) {
    if (r.below(8) == 0) {
      out += "\x1b[5;1H\x1bM";  // reverse index at the top of the region
    } else {
      out += "\x1b[35;1H\n";
    }
    std::uint32_t n = 20 + r.below(100);
    for (std::uint32_t i = 0; i < n; ++i) out.push_back(static_cast<char>(0x20 + r.below(95)));
  }
  out += "\x1b[r";
  return out;
}

// Short numbered lines, as a program that prints a log writes them through a pseudo-terminal
// (which turns each LF into CR LF), scrolling a 200x50 screen: the whole of it (each line also
// goes to the history), or a region between margins top and bottom (1-based; none: 0).
constexpr std::uint16_t wide_cols = 200;
constexpr std::uint16_t tall_rows = 50;

std::string scrolling_lines(std::size_t size, int top, int bottom) {
  std::string out;
  if (top != 0) {
    out = "\x1b[" + std::to_string(top) + ";" + std::to_string(bottom) + "r\x1b[" +
          std::to_string(bottom) + ";1H";
  }
  char line[32];
  for (int i = 0; out.size() < size; ++i) {
    std::snprintf(line, sizeof line, "%08d scrolling\r\n", i);
    out += line;
  }
  if (top != 0) out += "\x1b[r";
  return out;
}

std::string cursor_motion(std::size_t size) {
  Random r(5);
  std::string out;
  while (out.size() < size) {
    switch (r.below(4)) {
      case 0:
        out += "\x1b[" + std::to_string(1 + r.below(rows)) + ";" + std::to_string(1 + r.below(cols)) +
               "H";
        break;
      case 1: out += "\x1b[" + std::to_string(1 + r.below(5)) + "A"; break;
      case 2: out += "\x1b[" + std::to_string(1 + r.below(5)) + "B"; break;
      default: out += "\x1b[" + std::to_string(1 + r.below(9)) + "C"; break;
    }
    std::uint32_t n = 1 + r.below(6);
    for (std::uint32_t i = 0; i < n; ++i) out.push_back(static_cast<char>('A' + r.below(26)));
  }
  return out;
}

struct Recording {
  std::string bytes;
  std::uint16_t cols = 80;
  std::uint16_t rows = 24;
};

// A recording's size is on the first line of its expected screen file: "COLSxROWS".
std::optional<Recording> load_recording(const std::string& name, std::size_t size) {
  std::string dir = VEXA_TESTDATA_DIR;
  std::ifstream in(dir + "/" + name + ".bytes", std::ios::binary);
  std::ifstream screen(dir + "/" + name + ".screen");
  if (!in || !screen) return std::nullopt;
  Recording rec;
  std::string one((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (one.empty()) return std::nullopt;
  std::string header;
  std::getline(screen, header);
  unsigned c = 0;
  unsigned r = 0;
  if (std::sscanf(header.c_str(), "%ux%u", &c, &r) == 2) {
    rec.cols = static_cast<std::uint16_t>(c);
    rec.rows = static_cast<std::uint16_t>(r);
  }
  while (rec.bytes.size() < size) rec.bytes += one;
  return rec;
}

struct Workload {
  std::string name;
  std::string bytes;
  std::uint16_t cols;
  std::uint16_t rows;
};

// Both engines get the input in pieces the size of a large read from a pseudo-terminal.
// (libvterm also needs that: it sizes a stack array by the length of what it is given.)
std::vector<std::string_view> chunks(std::string_view bytes) {
  constexpr std::size_t chunk = 64 * 1024;
  std::vector<std::string_view> out;
  for (std::size_t at = 0; at < bytes.size(); at += chunk) out.push_back(bytes.substr(at, chunk));
  return out;
}

void feed_vexa(benchmark::State& state, const Workload& w) {
  vexa::vt::Terminal term(ColCount(w.cols), RowCount(w.rows));
  term.set_writer([](std::string_view) {});
  // The program's terminals always have their image store following the rows.
  vexa::vt::TerminalGraphics graphics(term);
  for (auto _ : state) {
    for (std::string_view c : chunks(w.bytes)) term.feed(c);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * w.bytes.size()));
}

int discard_line(int, const VTermScreenCell*, void*) { return 1; }

void feed_libvterm(benchmark::State& state, const Workload& w) {
  VTerm* vt = vterm_new(w.rows, w.cols);
  vterm_set_utf8(vt, 1);
  vterm_output_set_callback(vt, [](const char*, size_t, void*) {}, nullptr);
  VTermScreen* screen = vterm_obtain_screen(vt);
  // libvterm keeps no scrollback of its own; lines scrolled off are handed over and dropped.
  static const VTermScreenCallbacks callbacks{nullptr, nullptr, nullptr, nullptr,
                                              nullptr, nullptr, discard_line, nullptr};
  vterm_screen_set_callbacks(screen, &callbacks, nullptr);
  vterm_screen_enable_altscreen(screen, 1);
  vterm_screen_set_damage_merge(screen, VTERM_DAMAGE_SCROLL);
  vterm_screen_reset(screen, 1);
  for (auto _ : state) {
    for (std::string_view c : chunks(w.bytes)) vterm_input_write(vt, c.data(), c.size());
    vterm_screen_flush_damage(screen);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * w.bytes.size()));
  vterm_free(vt);
}

// Collects bytes per second by benchmark name and prints nothing of its own.
class Collector : public benchmark::BenchmarkReporter {
 public:
  bool ReportContext(const Context&) override { return true; }
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.error_occurred || run.run_type != Run::RT_Iteration) continue;
      auto it = run.counters.find("bytes_per_second");
      if (it == run.counters.end()) continue;
      // The best of the repetitions: on a shared machine the others measure the neighbours.
      double& best = mb_s[run.run_name.function_name];
      best = std::max(best, it->second.value / 1e6);
    }
  }
  std::map<std::string, double> mb_s;
};

long rss_kb() {
  std::ifstream in("/proc/self/status");
  for (std::string line; std::getline(in, line);) {
    if (line.starts_with("VmRSS:")) return std::stol(line.substr(6));
  }
  return 0;
}

// The resident size added by a terminal whose scrollback holds 100,000 lines of 120 columns.
double scrollback_rss_mb(std::size_t lines) {
  long before = rss_kb();
  auto term = std::make_unique<vexa::vt::Terminal>(ColCount(120), RowCount(40));
  term->set_scrollback_limit(lines);
  Random r(6);
  std::string line;
  for (std::size_t i = 0; i < lines + 40; ++i) {
    line.clear();
    for (int x = 0; x < 120; ++x) line.push_back(static_cast<char>(0x21 + r.below(94)));
    line += "\r\n";
    term->feed(line);
  }
  long after = rss_kb();
  if (term->history_size().value != lines) std::fprintf(stderr, "scrollback short\n");
  return static_cast<double>(after - before) / 1024.0;
}

// The time one column change takes to rewrap a 100,000-line scrollback of 120 columns.
double reflow_ms(std::size_t lines) {
  vexa::vt::Terminal term(ColCount(120), RowCount(40));
  term.set_scrollback_limit(lines);
  Random r(7);
  std::string line;
  for (std::size_t i = 0; i < lines + 40; ++i) {
    line.clear();
    std::uint32_t n = 40 + r.below(81);
    for (std::uint32_t x = 0; x < n; ++x) line.push_back(static_cast<char>(0x21 + r.below(94)));
    line += "\r\n";
    term.feed(line);
  }
  const auto start = std::chrono::steady_clock::now();
  term.resize(ColCount(100), RowCount(40), 8, 16);
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
      .count();
}

// 200,000 distinct short hyperlinks, each on a word of its own with a line end every few, or
// (without links) the same number of bytes with the OSC 8 sequences turned to plain text.
std::string links_flood(bool with_links) {
  std::string out;
  for (std::size_t i = 0; i < 200000; ++i) {
    std::string n = std::to_string(i);
    std::string open = "\x1b]8;;http://h/" + n + "\x1b\\";
    std::string close = "\x1b]8;;\x1b\\";
    if (with_links) {
      out += open + "w" + n + close;
    } else {
      out += std::string(open.size(), 'o') + "w" + n + std::string(close.size(), 'c');
    }
    out += i % 4 == 3 ? "\r\n" : " ";
  }
  return out;
}

// The time a fresh terminal that keeps every line takes to take in the bytes (so that every
// link stays referred to), the best of `runs`.
double feed_ms(const std::string& bytes, int runs) {
  double best = 0;
  for (int run = 0; run < runs; ++run) {
    vexa::vt::Terminal term{ColCount(cols), RowCount(rows)};
    term.set_scrollback_limit(std::nullopt);
    term.set_writer([](std::string_view) {});
    const auto start = std::chrono::steady_clock::now();
    for (std::string_view c : chunks(bytes)) term.feed(c);
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (run == 0 || ms < best) best = ms;
  }
  return best;
}

std::string cpu_name() {
  std::ifstream in("/proc/cpuinfo");
  for (std::string line; std::getline(in, line);) {
    if (line.starts_with("model name")) return line.substr(line.find(':') + 2);
  }
  return "unknown";
}

}  // namespace

int main(int argc, char** argv) {
  bool quick = false;
  std::string only;
  std::vector<char*> args{argv[0]};
  for (int i = 1; i < argc; ++i) {
    std::string_view a = argv[i];
    if (a == "--quick") {
      quick = true;
    } else if (a.starts_with("--workload=")) {
      only = std::string(a.substr(11));
    } else {
      args.push_back(argv[i]);
    }
  }
  std::string min_time = quick ? "--benchmark_min_time=0.01" : "--benchmark_min_time=0.3";
  std::string repetitions = quick ? "--benchmark_repetitions=1" : "--benchmark_repetitions=5";
  args.push_back(min_time.data());
  args.push_back(repetitions.data());
  int bench_argc = static_cast<int>(args.size());
  benchmark::Initialize(&bench_argc, args.data());

  std::printf("# compiler %s\n# cpu %s\n", __VERSION__, cpu_name().c_str());
  // First, while the heap is fresh: memory freed by later work would hide what this takes.
  double rss = only.empty() ? scrollback_rss_mb(100000) : 0.0;
  double reflow = only.empty() ? reflow_ms(quick ? 10000 : 100000) : 0.0;
  double links_ms = 0.0;
  double plain_ms = 0.0;
  if (only == "links_flood") {
    // Alone, for a profile of the hyperlink road.
    const std::string links = links_flood(true);
    const std::string plain = links_flood(false);
    const double with_links = feed_ms(links, quick ? 1 : 20);
    const double without = feed_ms(plain, quick ? 1 : 20);
    std::printf("vt.links_flood_200k.ms %.1f\nvt.links_flood_200k.plain_ms %.1f\n", with_links, without);
    return 0;
  }
  if (only.empty()) {
    const std::string links = links_flood(true);
    const std::string plain = links_flood(false);
    links_ms = feed_ms(links, quick ? 1 : 5);
    plain_ms = feed_ms(plain, quick ? 1 : 5);
  }

  const std::size_t size = quick ? (256u << 10) : (8u << 20);
  using Make = std::string (*)(std::size_t);
  const std::pair<const char*, Make> generated[] = {
      {"dense_ascii", dense_ascii},     {"sgr_color", sgr_color},
      {"unicode", unicode_text},        {"scroll_region", scroll_region},
      {"cursor_motion", cursor_motion},
  };
  std::vector<Workload> workloads;
  bool known = false;
  for (const auto& [name, make] : generated) {
    if (!only.empty() && only != name) continue;
    workloads.push_back({name, make(size), cols, rows});
    known = true;
  }
  const std::pair<const char*, std::pair<int, int>> scrolling[] = {
      {"lines_screen", {0, 0}},  {"lines_region", {2, 49}},    {"lines_top", {1, 49}},
      {"lines_bottom", {2, 50}}, {"lines_top_small", {1, 25}}, {"lines_bottom_small", {26, 50}},
  };
  for (const auto& [name, margins] : scrolling) {
    if (!only.empty() && only != name) continue;
    workloads.push_back(
        {name, scrolling_lines(size, margins.first, margins.second), wide_cols, tall_rows});
    known = true;
  }
  if (only.empty() || only == "vim_session") {
    auto vim = load_recording("vim", size);
    if (!vim) {
      std::fprintf(stderr, "vim recording not found in %s\n", VEXA_TESTDATA_DIR);
      return 1;
    }
    workloads.push_back({"vim_session", std::move(vim->bytes), vim->cols, vim->rows});
    known = true;
  }
  if (!known) {
    std::fprintf(stderr,
                 "unknown workload %s; known: dense_ascii sgr_color unicode scroll_region "
                 "cursor_motion lines_screen lines_region lines_top lines_bottom "
                 "lines_top_small lines_bottom_small vim_session\n",
                 only.c_str());
    return 1;
  }


  for (const Workload& w : workloads) {
    benchmark::RegisterBenchmark(("vexa/" + w.name).c_str(),
                                 [&w](benchmark::State& s) { feed_vexa(s, w); });
    benchmark::RegisterBenchmark(("libvterm/" + w.name).c_str(),
                                 [&w](benchmark::State& s) { feed_libvterm(s, w); });
  }
  Collector collector;
  benchmark::RunSpecifiedBenchmarks(&collector);

  for (const Workload& w : workloads) {
    double ours = collector.mb_s["vexa/" + w.name];
    double theirs = collector.mb_s["libvterm/" + w.name];
    std::printf("vt.feed.%s.mb_s %.1f\n", w.name.c_str(), ours);
    std::printf("vt.feed.%s.libvterm_mb_s %.1f\n", w.name.c_str(), theirs);
    std::printf("vt.feed.%s.ratio %.2f\n", w.name.c_str(), theirs > 0 ? ours / theirs : 0.0);
  }
  if (only.empty()) {
    std::printf("vt.scrollback_100k.rss_mb %.1f\n", rss);
    std::printf("vt.reflow_%s.ms %.1f\n", quick ? "10k" : "100k", reflow);
    std::printf("vt.links_flood_200k.ms %.1f\n", links_ms);
    std::printf("vt.links_flood_200k.plain_ms %.1f\n", plain_ms);
    std::printf("vt.links_flood_200k.ratio %.2f\n", plain_ms > 0 ? links_ms / plain_ms : 0.0);
  }
  benchmark::Shutdown();
  return 0;
}
