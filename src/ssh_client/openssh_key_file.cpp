// The openssh-key-v1 container: "openssh-key-v1\0", cipher, KDF and its options, the number of
// keys, their public blobs, then the (possibly encrypted) private section.
#include "ssh_client/openssh_key_file.h"

#include <cstdint>

#include "base/base64.h"
#include "ssh_client/libcrypto_api.h"
#include "ssh_client/secret_wire.h"
#include "ssh_client/text_rules.h"

namespace vexa::ssh_client {

namespace {

constexpr std::string_view kBegin = "-----BEGIN OPENSSH PRIVATE KEY-----";
constexpr std::string_view kEnd = "-----END OPENSSH PRIVATE KEY-----";
constexpr std::string_view kMagic("openssh-key-v1\0", 15);

}  // namespace

std::optional<OpenSshKeyHeader> read_openssh_key_header(std::string_view text) {
  const std::size_t begin = text.find(kBegin);
  if (begin == std::string_view::npos) return std::nullopt;
  std::string_view body = text.substr(begin + kBegin.size());
  body = body.substr(0, body.find("-----END"));
  SecretBytes joined;
  joined.get().reserve(body.size());
  for (const char c : body) {
    if (!is_white_space(static_cast<unsigned char>(c))) joined.get() += c;
  }
  auto decoded = base::base64_decode(joined.get(), base::Base64Rules::Strict);
  if (!decoded) return std::nullopt;
  const SecretBytes blob(std::move(*decoded));
  WireReader reader(blob.get());
  if (!reader.literal(kMagic)) return std::nullopt;
  const auto cipher = reader.string();
  const auto kdf = reader.string();
  const auto kdf_options = reader.string();
  const auto count = reader.u32();
  const auto public_blob = reader.string();
  if (!cipher || !kdf || !kdf_options || !count || *count == 0 || !public_blob) return std::nullopt;
  return OpenSshKeyHeader{*cipher != "none", std::string(*public_blob)};
}

SecretString write_openssh_key_file(std::string_view public_blob, std::string_view private_fields,
                                    std::string_view comment) {
  WireWriter section;
  std::uint32_t check = 0;
  libcrypto().RAND_bytes(reinterpret_cast<unsigned char*>(&check), sizeof check);
  section.u32(check);
  section.u32(check);
  section.raw(private_fields);
  section.string(comment);
  for (char pad = 1; section.bytes().get().size() % 8 != 0; ++pad)
    section.raw(std::string_view(&pad, 1));
  WireWriter whole;
  whole.raw(kMagic);
  whole.string("none");
  whole.string("none");
  whole.string("");
  whole.u32(1);
  whole.string(public_blob);
  whole.string(section.bytes().get());
  SecretBytes body(base::base64_encode(whole.bytes().get()));
  SecretBytes text(std::string(kBegin) + "\n");
  text.get().reserve(text.get().size() + body.get().size() + body.get().size() / 70 + 64);
  for (std::size_t at = 0; at < body.get().size(); at += 70)
    text.get().append(body.get(), at, 70).append("\n");
  text.get().append(kEnd).append("\n");
  return SecretString(text.get());
}

}  // namespace vexa::ssh_client
