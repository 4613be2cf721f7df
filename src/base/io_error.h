// IoError: an operating-system or I/O failure as a value: its kind and its display text. An
// error made from an errno reads like "Connection refused (os error 111)"; the user texts cut
// that number off where they ask for it.
#pragma once

#include <string>
#include <system_error>

namespace vexa::base {

struct IoError {
  std::error_code code;
  std::string text;  // the full display text

  // From an errno value: the system's message and " (os error N)".
  [[nodiscard]] static IoError from_errno(int error_number);
  // A failure of the given kind with a fixed text (no error number).
  [[nodiscard]] static IoError custom(std::errc kind, std::string text);

  // The display text cut just before " (os error ", or whole when that is absent.
  [[nodiscard]] std::string short_text() const;

  friend bool operator==(const IoError&, const IoError&) = default;
};

}  // namespace vexa::base
