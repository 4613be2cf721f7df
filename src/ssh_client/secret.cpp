// Secret storage: the buffers that held a secret are zero-filled before they go back to the
// allocator.
#include "ssh_client/secret.h"

#include "base/secret_buffer.h"

namespace vexa::ssh_client {

SecretString::SecretString(std::string_view text) {
  value_.reserve(text.size());
  value_.assign(text);
}

SecretString::SecretString(SecretString&& other) noexcept {
  value_.swap(other.value_);
  other.wipe();
}

SecretString& SecretString::operator=(SecretString&& other) noexcept {
  if (this != &other) {
    wipe();
    value_.swap(other.value_);
    other.wipe();
  }
  return *this;
}

void SecretString::wipe() noexcept {
  base::secure_zero(value_.data(), value_.capacity());
  value_.clear();
}

}  // namespace vexa::ssh_client
