/*
 * Turns each number into one label in the same order, so an index into the labels is also the
 * index of its number.
 */
#include "app/pages/choice_labels.h"

namespace vexa::app {

std::vector<std::string> number_choice_labels(std::span<const std::uint64_t> numbers) {
  std::vector<std::string> labels;
  labels.reserve(numbers.size());
  for (const std::uint64_t n : numbers) labels.push_back(std::to_string(n));
  return labels;
}

std::vector<std::string> disk_size_labels(std::span<const std::uint32_t> sizes_gb) {
  std::vector<std::string> labels;
  labels.reserve(sizes_gb.size());
  for (const std::uint32_t gb : sizes_gb) {
    // Zero also divides evenly by 1024, so the lower bound keeps it at "0 GB".
    labels.push_back(gb >= 1024 && gb % 1024 == 0 ? std::to_string(gb / 1024) + " TB"
                                                  : std::to_string(gb) + " GB");
  }
  return labels;
}

}  // namespace vexa::app
