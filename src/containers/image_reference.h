// ImageReference: a full image reference in one of the registries images are pulled from: the
// registry's host name, "/", the repository, then ":" and a tag or "@" and a digest. Short
// names and other registries are refused before anything is sent. The five registries are
// the default list; tests and deployments may pass another.
#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "containers/engine_error.h"

namespace vexa::containers {

enum class ImageRegistry : std::uint8_t { OsMaker, CodeHost, LinuxVendor, CloudPublic, CloudProvider };

// The host name each registry is written with.
[[nodiscard]] std::string_view registry_host(ImageRegistry registry);

// The host names parse accepts by default, in the order of ImageRegistry.
[[nodiscard]] std::span<const std::string_view> default_registries();

struct ImageTag {
  std::string text;
  friend bool operator==(const ImageTag&, const ImageTag&) = default;
};
struct ImageDigest {
  std::string text;  // "sha256:" and 64 lower-case hexadecimal digits
  friend bool operator==(const ImageDigest&, const ImageDigest&) = default;
};
using TagOrDigest = std::variant<ImageTag, ImageDigest>;

struct ImageReference {
  std::string registry;  // one of the accepted host names
  std::string repository;
  TagOrDigest tag_or_digest;

  // Checks the text by the rules in order (registry, tag or digest present, repository, tag or
  // digest, length at most 255 bytes); the first broken one decides the Invalid text.
  [[nodiscard]] static std::expected<ImageReference, EngineError> parse(
      std::string_view text, std::span<const std::string_view> registries = default_registries());

  // The written form; parsing it gives an equal reference.
  [[nodiscard]] std::string fmt() const;

  // The repository with its registry ("quay.io/org/app"), as a pull names the image.
  [[nodiscard]] std::string name() const;

  friend bool operator==(const ImageReference&, const ImageReference&) = default;
};

// The name an image built under `name` is tagged with, as the engine's own build tags it: a
// name whose first part is no host (no ".", no ":", not "localhost") goes under "localhost/",
// and one without a tag or digest takes ":latest". The service's compatible API would put a
// bare name under docker.io instead.
[[nodiscard]] std::string local_image_name(std::string_view name);

}  // namespace vexa::containers
