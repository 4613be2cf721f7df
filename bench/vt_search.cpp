// Search benchmark: a terminal holding 100,000 lines of 120-column text in its scrollback,
// searched for a word that matches about one line in a hundred. Prints "name value" lines.
//   vt_search [--quick]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "vt/search.h"
#include "vt/terminal.h"

namespace {

std::string cpu_name() {
  std::ifstream in("/proc/cpuinfo");
  for (std::string line; std::getline(in, line);) {
    if (line.starts_with("model name")) return line.substr(line.find(':') + 2);
  }
  return "unknown";
}

// Lines of words from a fixed seed; about one in a hundred holds "needle", and one in
// eight is long enough to wrap.
std::string make_text(std::size_t lines) {
  static const char* words[] = {"alpha", "beta",  "gamma", "delta", "kernel", "printf",
                                "error", "value", "x=42",  "0x7fff", "--flag", "path/to"};
  std::mt19937 rng(12345);
  std::string out;
  for (std::size_t i = 0; i < lines; ++i) {
    std::size_t width = rng() % 8 == 0 ? 150 : 100 + rng() % 20;
    std::string line;
    while (line.size() < width) {
      line += words[rng() % 12];
      line += ' ';
    }
    if (rng() % 100 == 0) line.replace(line.size() / 2, 6, "needle");
    line.resize(width);
    out += line;
    out += "\r\n";
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  const bool quick = argc > 1 && std::strcmp(argv[1], "--quick") == 0;
  const std::size_t lines = quick ? 5000 : 100000;
  const int rounds = quick ? 2 : 7;
  std::printf("# compiler %s\n# cpu %s\n", __VERSION__, cpu_name().c_str());

  vexa::vt::Terminal term(vexa::vt::ColCount(120), vexa::vt::RowCount(40));
  term.set_scrollback_limit(lines + 1000);
  term.feed(make_text(lines));

  std::vector<double> ms;
  std::size_t found = 0;
  for (int r = 0; r < rounds; ++r) {
    vexa::vt::Search search;
    auto start = std::chrono::steady_clock::now();
    search.set_needle(term, "needle");
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() -
                                                             start)
                     .count());
    found = search.matches().size();
  }
  std::sort(ms.begin(), ms.end());
  std::printf("# rows %u, matches %zu\n", term.total_rows().value, found);
  std::printf("vt.search_100k.ms %.1f\n", ms[ms.size() / 2]);
  return found == 0 ? 1 : 0;
}
