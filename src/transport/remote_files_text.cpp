// Byte sizes and remote-files error texts.
#include "transport/remote_files_text.h"

#include <array>
#include <cstdio>

#include "base/overloaded.h"
#include "base/text.h"

namespace vexa::transport {

namespace {

using namespace ssh_client::remote_files_errors;

std::string fixed(base::TextId id) { return std::string(base::text(id)); }

// A round limit reads "1 MB", not "1.0 MB".
std::string without_zero_decimal(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text.substr(i).starts_with(".0 ")) {
      i += 1;
      continue;
    }
    out += text[i];
  }
  return out;
}

}  // namespace

std::string format_byte_size(std::uint64_t bytes) {
  if (bytes < 1000) return std::to_string(bytes) + " B";
  static constexpr std::array<const char*, 4> kUnits = {"kB", "MB", "GB", "TB"};
  double value = static_cast<double>(bytes) / 1000.0;
  std::size_t unit = 0;
  while (value >= 1000.0 && unit + 1 < kUnits.size()) {
    value /= 1000.0;
    ++unit;
  }
  char out[64];
  std::snprintf(out, sizeof out, value >= 10.0 ? "%.0f %s" : "%.1f %s", value, kUnits[unit]);
  return out;
}

std::string transfer_error_text(const ssh_client::RemoteFilesError& error) {
  return std::visit(
      base::Overloaded{
          [](const Canceled&) { return fixed({784}); },
          [](const FileChanged&) { return fixed({721}); },
          [](const FileGone&) { return fixed({722}); },
          [](const NotTransferable&) { return fixed({744}); },
          [](const InvalidName&) { return fixed({785}); },
          [](const InvalidPath&) { return fixed({781}); },
          [](const NameTaken&) { return fixed({786}); },
          [](const FolderExists&) { return fixed({787}); },
          [](const LocalRead& e) { return base::text_format({788}, {{"error", e.text}}); },
          [](const LocalWrite& e) { return base::text_format({789}, {{"error", e.text}}); },
          [](const TooLarge& e) {
            const std::string size = format_byte_size(e.size);
            const std::string limit = without_zero_decimal(format_byte_size(e.limit));
            return base::text_format({713}, {{"size", size}, {"limit", limit}});
          },
          [](const NotText&) { return fixed({714}); },
          [](const BadEncoding&) { return fixed({715}); },
          [](const Ssh& e) { return ssh_client::ssh_error_message(e.error); },
          [](const ConnectionLost&) { return fixed({795}); },
          [](const SftpUnavailable&) { return fixed({783}); },
          [](const PermissionDenied&) { return fixed({791}); },
          [](const NotFound&) { return fixed({792}); },
          [](const Message& e) { return base::text_format({790}, {{"error", e.text}}); },
          [](const FolderMissing& e) { return base::text_format({763}, {{"folder", e.folder}}); },
      },
      error.value);
}

}  // namespace vexa::transport
