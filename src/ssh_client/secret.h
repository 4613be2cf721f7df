// SecretString: a password, passphrase or key text that is zero-filled before its memory is
// released (also the buffer a move leaves behind). It never prints itself.
#pragma once

#include <string>
#include <string_view>

namespace vexa::ssh_client {

class SecretString {
 public:
  SecretString() = default;
  // Copies the text; the caller wipes its own buffer.
  explicit SecretString(std::string_view text);
  SecretString(SecretString&& other) noexcept;
  SecretString& operator=(SecretString&& other) noexcept;
  SecretString(const SecretString&) = delete;
  SecretString& operator=(const SecretString&) = delete;
  ~SecretString() { wipe(); }

  [[nodiscard]] SecretString copy() const { return SecretString(value_); }
  [[nodiscard]] std::string_view view() const { return value_; }
  [[nodiscard]] const char* c_str() const { return value_.c_str(); }
  [[nodiscard]] bool empty() const { return value_.empty(); }

  // Zero-fills the whole buffer and empties the text.
  void wipe() noexcept;

 private:
  std::string value_;
};

}  // namespace vexa::ssh_client
