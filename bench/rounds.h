// Throughput of ours beside OpenSSH's in interleaved rounds: the machine may be busy, so each
// round measures both back to back and the ratio of each round counts; the medians are printed
// with the spread (largest less smallest) of the rounds.
#pragma once

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace vexa::bench {

// The median and the spread of a figure's rounds.
inline void print_rounds(const std::string& name, std::vector<double> rounds) {
  if (rounds.empty()) return;
  std::sort(rounds.begin(), rounds.end());
  const std::size_t n = rounds.size();
  const double median = n % 2 == 1 ? rounds[n / 2] : (rounds[n / 2 - 1] + rounds[n / 2]) / 2;
  std::printf("%s %.2f\n%s.spread %.2f\n", name.c_str(), median, name.c_str(),
              rounds.back() - rounds.front());
}

// One kind of transfer, ours beside OpenSSH's, each giving MB/s (0 when it failed): each round
// measures both, the one first that went second in the round before.
inline void compare(const std::string& name, int rounds, const std::function<double()>& ours,
                    const std::function<double()>& openssh) {
  std::vector<double> our_rounds, openssh_rounds, ratios;
  for (int round = 0; round < rounds; ++round) {
    double our = 0, their = 0;
    if (round % 2 == 0) {
      our = ours();
      their = openssh();
    } else {
      their = openssh();
      our = ours();
    }
    std::printf("# %s round %d: %.1f MB/s, OpenSSH %.1f MB/s\n", name.c_str(), round + 1, our,
                their);
    std::fflush(stdout);
    our_rounds.push_back(our);
    openssh_rounds.push_back(their);
    ratios.push_back(their > 0 ? our / their : 0);
  }
  print_rounds(name + ".mb_s", our_rounds);
  print_rounds(name + ".openssh_mb_s", openssh_rounds);
  print_rounds(name + ".ratio", ratios);
}

}  // namespace vexa::bench
