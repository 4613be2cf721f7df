// Secret files are read straight into a buffer of the final size (no regrowth copies), zero-filled
// before it goes back to the allocator.
#include "ssh_client/secret_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <string_view>

#include "base/secret_buffer.h"
#include "base/unique_fd.h"
#include "ssh_client/text_rules.h"

namespace vexa::ssh_client {

std::optional<SecretString> read_secret_file(const std::filesystem::path& path, std::size_t limit) {
  // Non-blocking: a FIFO put where a key was expected must not hold the open up.
  base::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  if (!fd) return std::nullopt;
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  if (static_cast<std::size_t>(st.st_size) > limit) return std::nullopt;
  // One spare byte shows a file that grew since fstat.
  std::string buffer(static_cast<std::size_t>(st.st_size) + 1, '\0');
  std::size_t used = 0;
  bool failed = false;
  while (used < buffer.size()) {
    const ssize_t got = ::read(fd.get(), buffer.data() + used, buffer.size() - used);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) failed = true;
    if (got <= 0) break;
    used += static_cast<std::size_t>(got);
  }
  std::optional<SecretString> out;
  const std::string_view text(buffer.data(), used);
  if (!failed && used < buffer.size() && is_valid_utf8(text)) out.emplace(text);
  base::secure_zero(buffer.data(), buffer.capacity());
  return out;
}

}  // namespace vexa::ssh_client
