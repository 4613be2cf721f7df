// The processes /proc lists, read so that one that ends while it is read is left out: between
// the listing and the read of its stat file the file may be gone (ENOENT), and a file opened
// while the process lived refuses the read once it is reaped (ESRCH). Processes end at any
// moment, so neither may surface as an error or an exception.
#pragma once

#include <sys/types.h>

#include <expected>
#include <filesystem>
#include <string>
#include <vector>

namespace vexa::base {

// A process as its /proc/<pid>/stat line gives it.
struct ProcessRecord {
  pid_t pid = 0;
  pid_t parent = 0;
  pid_t group = 0;   // its process group
  char state = 0;    // 'S', 'R', 'T' (stopped), 'Z' (ended, waiting to be reaped), ...
  std::string name;  // the command name (the kernel keeps 15 bytes); may hold ")" and blanks
};

// Every process listed in the proc folder, those that ended meanwhile left out; errno when the
// folder cannot be listed. The folder is passed in so that tests can hand over one whose entries
// end in the middle of their read.
[[nodiscard]] std::expected<std::vector<ProcessRecord>, int> list_processes(
    const std::filesystem::path& proc = "/proc");

}  // namespace vexa::base
