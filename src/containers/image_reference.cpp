// Parsing and writing image references.
#include "containers/image_reference.h"

#include <array>

namespace vexa::containers {

namespace {

// Debian publishes its official images on the first; the others are a code host's, a Linux
// vendor's and two cloud providers' public registries.
constexpr std::array<std::string_view, 5> kRegistries = {"docker.io", "ghcr.io", "quay.io", "public.ecr.aws", "gcr.io"};

// Plain range comparisons keep this independent of the locale, and bytes outside ASCII never
// match.
bool is_lower_alnum(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

bool is_alnum(char c) { return is_lower_alnum(c) || (c >= 'A' && c <= 'Z'); }

// Runs of lower-case letters and digits joined by ".", "_", "__" or any number of "-".
bool is_component(std::string_view part) {
  // An empty part comes from "org//app" or a trailing slash. Requiring a letter or digit at both
  // ends refuses "-a" and "a-", and means every separator run below has an end inside the part.
  if (part.empty() || !is_lower_alnum(part.front()) || !is_lower_alnum(part.back())) return false;
  for (std::size_t i = 0; i < part.size();) {
    if (is_lower_alnum(part[i])) {
      ++i;
      continue;
    }
    std::size_t run = i;
    while (run < part.size() && !is_lower_alnum(part[run])) ++run;
    const std::string_view separator = part.substr(i, run - i);
    // A run of dashes can have any length, so "a---b" passes, while the mixed run in "a._b"
    // matches none of the four forms.
    const bool dashes = separator.find_first_not_of('-') == std::string_view::npos;
    if (!(separator == "." || separator == "_" || separator == "__" || dashes)) return false;
    i = run;
  }
  return true;
}

bool is_repository(std::string_view repository) {
  if (repository.empty()) return false;
  // Each pass checks the text before the next slash and drops it with the slash: "org/app" checks
  // "org", then "app". Without a slash, substr takes all that is left, and that component is the
  // last.
  for (;;) {
    const std::size_t slash = repository.find('/');
    if (!is_component(repository.substr(0, slash))) return false;
    if (slash == std::string_view::npos) return true;
    repository.remove_prefix(slash + 1);
  }
}

bool is_tag(std::string_view tag) {
  // The emptiness test must come before tag[0] is read.
  if (tag.empty() || tag.size() > 128 || !(is_alnum(tag[0]) || tag[0] == '_')) return false;
  for (const char c : tag) {
    if (!(is_alnum(c) || c == '_' || c == '.' || c == '-')) return false;
  }
  return true;
}

bool is_digest(std::string_view digest) {
  // 71 is the 7 bytes of "sha256:" plus 64 digits, so the loop below only has to check the
  // characters.
  if (digest.size() != 71 || !digest.starts_with("sha256:")) return false;
  for (const char c : digest.substr(7)) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

}  // namespace

// The enum value is the index into kRegistries, so the two orders must change together.
std::string_view registry_host(ImageRegistry registry) { return kRegistries[static_cast<std::size_t>(registry)]; }

std::span<const std::string_view> default_registries() { return kRegistries; }

std::expected<ImageReference, EngineError> ImageReference::parse(std::string_view text,
                                                                 std::span<const std::string_view> registries) {
  const std::size_t slash = text.find('/');
  if (slash == std::string_view::npos) return std::unexpected(invalid("an image names no registry"));
  const std::string_view registry = text.substr(0, slash);
  bool known = false;
  // The match is exact, so "Quay.io" and "quay.io:443" are both unknown.
  for (const std::string_view host : registries) known = known || host == registry;
  if (!known) return std::unexpected(invalid("an image's registry is not one vexa pulls from"));
  const std::string_view rest = text.substr(slash + 1);
  ImageReference reference;
  reference.registry = std::string(registry);
  std::string_view repository;
  // "@" is looked for first because a digest contains a colon itself. With "app:1@sha256:..." the
  // repository becomes "app:1", which is_repository refuses for its colon, so a tag and a digest
  // can't be combined.
  if (const std::size_t at = rest.find('@'); at != std::string_view::npos) {
    repository = rest.substr(0, at);
    reference.tag_or_digest = ImageDigest{std::string(rest.substr(at + 1))};
  } else if (const std::size_t colon = rest.rfind(':'); colon != std::string_view::npos) {
    repository = rest.substr(0, colon);
    reference.tag_or_digest = ImageTag{std::string(rest.substr(colon + 1))};
  } else {
    return std::unexpected(invalid("an image names no tag or digest"));
  }
  if (!is_repository(repository)) return std::unexpected(invalid("an image's repository is not a valid name"));
  reference.repository = std::string(repository);
  const bool valid = std::visit(
      [](const auto& part) {
        if constexpr (std::is_same_v<std::decay_t<decltype(part)>, ImageTag>) {
          return is_tag(part.text);
        } else {
          return is_digest(part.text);
        }
      },
      reference.tag_or_digest);
  if (!valid) return std::unexpected(invalid("an image's tag or digest is not valid"));
  // The limit covers the whole written form, registry and separators included, and comes last so
  // that a more specific error wins.
  if (reference.fmt().size() > 255) return std::unexpected(invalid("an image's name is too long"));
  return reference;
}

std::string local_image_name(std::string_view name) {
  std::string out;
  const std::size_t slash = name.find('/');
  const std::string_view first = name.substr(0, slash);
  // A colon marks a host only when a slash follows the first part: "registry:5000/greeter" has a
  // host, but in "greeter:2" the colon starts a tag.
  const bool has_host = slash != std::string_view::npos &&
                        (first.find_first_of(".:") != std::string_view::npos || first == "localhost");
  if (!has_host) out = "localhost/";
  out += name;
  const std::size_t last_slash = name.rfind('/');
  // Only the part after the last slash can hold the tag, otherwise the port in
  // "registry:5000/greeter" would pass for one and ":latest" would be left out.
  const std::string_view last = last_slash == std::string_view::npos ? name : name.substr(last_slash + 1);
  if (last.find_first_of(":@") == std::string_view::npos) out += ":latest";
  return out;
}

std::string ImageReference::name() const { return registry + "/" + repository; }

std::string ImageReference::fmt() const {
  // The separator depends on which alternative is held, which lets parse restore the same one.
  if (const auto* tag = std::get_if<ImageTag>(&tag_or_digest)) return name() + ":" + tag->text;
  return name() + "@" + std::get<ImageDigest>(tag_or_digest).text;
}

}  // namespace vexa::containers
