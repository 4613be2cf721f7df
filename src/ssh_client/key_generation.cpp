// Key generation on libcrypto: libssh 0.10 writes RSA private keys only as PEM, so both types
// take their parts from libcrypto into the one openssh-key-v1 writer.
#include "ssh_client/key_generation.h"

#include <memory>

#include "base/base64.h"
#include "base/secret_buffer.h"
#include "ssh_client/key_blob.h"
#include "ssh_client/libcrypto_api.h"
#include "ssh_client/openssh_key_file.h"
#include "ssh_client/secret_wire.h"

namespace vexa::ssh_client {

namespace {

struct PkeyFree {
  void operator()(EVP_PKEY* key) const { libcrypto().EVP_PKEY_free(key); }
};
using PkeyHandle = std::unique_ptr<EVP_PKEY, PkeyFree>;

struct BignumFree {
  void operator()(BIGNUM* number) const { libcrypto().BN_clear_free(number); }
};
using BignumHandle = std::unique_ptr<BIGNUM, BignumFree>;

// One of the key's numbers as an SSH mpint's bytes (big-endian, a leading zero byte when the
// top bit is set); none when the key lacks it.
std::optional<SecretBytes> mpint_param(const EVP_PKEY* key, const char* name) {
  BIGNUM* raw = nullptr;
  if (libcrypto().EVP_PKEY_get_bn_param(key, name, &raw) != 1 || raw == nullptr)
    return std::nullopt;
  const BignumHandle number(raw);
  const int size = (libcrypto().BN_num_bits(number.get()) + 7) / 8;
  SecretBytes out(std::string(static_cast<std::size_t>(size) + 1, '\0'));
  libcrypto().BN_bn2bin(number.get(), reinterpret_cast<unsigned char*>(out.get().data()) + 1);
  if (size > 0 && (static_cast<unsigned char>(out.get()[1]) & 0x80) == 0) out.get().erase(0, 1);
  if (size == 0) out.get().clear();
  return out;
}

// The public blob and private fields of an Ed25519 key: the 32-byte public key, and the seed
// followed by the public key.
bool ed25519_parts(const EVP_PKEY* key, WireWriter& public_blob, WireWriter& fields) {
  unsigned char public_key[32];
  unsigned char seed[32];
  std::size_t public_size = sizeof public_key;
  std::size_t seed_size = sizeof seed;
  const bool read = libcrypto().EVP_PKEY_get_raw_public_key(key, public_key, &public_size) == 1 &&
                    libcrypto().EVP_PKEY_get_raw_private_key(key, seed, &seed_size) == 1 &&
                    public_size == sizeof public_key && seed_size == sizeof seed;
  if (read) {
    const std::string_view pub(reinterpret_cast<const char*>(public_key), sizeof public_key);
    public_blob.string("ssh-ed25519");
    public_blob.string(pub);
    fields.string("ssh-ed25519");
    fields.string(pub);
    SecretBytes both(std::string(reinterpret_cast<const char*>(seed), sizeof seed));
    both.get().append(pub);
    fields.string(both.get());
  }
  base::secure_zero(seed, sizeof seed);
  return read;
}

// RSA: the blob holds e and n; the private section n, e, d, iqmp (q⁻¹ mod p), p and q.
bool rsa_parts(const EVP_PKEY* key, WireWriter& public_blob, WireWriter& fields) {
  const auto n = mpint_param(key, "n");
  const auto e = mpint_param(key, "e");
  const auto d = mpint_param(key, "d");
  const auto p = mpint_param(key, "rsa-factor1");
  const auto q = mpint_param(key, "rsa-factor2");
  const auto iqmp = mpint_param(key, "rsa-coefficient1");
  if (!n || !e || !d || !p || !q || !iqmp) return false;
  public_blob.string("ssh-rsa");
  public_blob.string(e->get());
  public_blob.string(n->get());
  fields.string("ssh-rsa");
  for (const auto* part : {&n, &e, &d, &iqmp, &p, &q}) fields.string((*part)->get());
  return true;
}

}  // namespace

std::expected<KeyPair, std::string> generate_key_pair(KeyAlgorithm algorithm,
                                                      std::string_view comment) {
  if (const auto& loaded = load_libcrypto(); !loaded) return std::unexpected(loaded.error());
  const bool rsa = algorithm == KeyAlgorithm::Rsa4096;
  const PkeyHandle key(
      rsa ? libcrypto().EVP_PKEY_Q_keygen(nullptr, nullptr, "RSA", std::size_t{4096})
          : libcrypto().EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519"));
  if (!key) return std::unexpected(std::string("libcrypto could not make the key"));
  WireWriter public_blob;
  WireWriter fields;
  if (!(rsa ? rsa_parts(key.get(), public_blob, fields)
            : ed25519_parts(key.get(), public_blob, fields))) {
    return std::unexpected(std::string("libcrypto did not give the key's parts"));
  }
  return KeyPair{write_openssh_key_file(public_blob.bytes().get(), fields.bytes().get(), comment),
                 public_blob.bytes().get()};
}

std::optional<std::string> public_key_line(std::string_view blob, std::string_view comment) {
  const auto type = blob_key_type(blob);
  if (!type) return std::nullopt;
  std::string line = *type + " " + base::base64_encode(blob);
  if (!comment.empty()) line.append(" ").append(comment);
  return line;
}

}  // namespace vexa::ssh_client
