// The texts of number choices in pickers of page forms: plain counts, and disk sizes in GB that
// read as TB when they are whole terabytes.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace vexa::app {

[[nodiscard]] std::vector<std::string> number_choice_labels(std::span<const std::uint64_t> numbers);
// 1024 GB is "1 TB", 1536 GB stays "1536 GB".
[[nodiscard]] std::vector<std::string> disk_size_labels(std::span<const std::uint32_t> sizes_gb);

}  // namespace vexa::app
