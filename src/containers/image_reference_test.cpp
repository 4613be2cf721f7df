// Image references: one table of texts that parse or fail with their text, the written form
// reproducing the input, the length limit at 255 bytes, and another list of registries.
#include "containers/image_reference.h"

#include <gtest/gtest.h>

#include <vector>

namespace vexa::containers {
namespace {

// A well-formed digest of 71 bytes; "a" is both a hexadecimal digit and lower case, as is_digest
// demands.
const std::string kDigest = "sha256:" + std::string(64, 'a');

TEST(ImageReferenceTest, ParseTable) {
  struct Case {
    std::string text;
    // Empty when the text must parse, otherwise the text of the expected error.
    std::optional<std::string_view> error;
  };
  // The failing rows follow the order of the checks in parse. The tag rows sit on both sides of
  // the 128-byte limit, and the digest rows on both sides of 64 digits. In the last two rows the
  // run of "r" is one valid component, so nothing but the total length can decide.
  const std::vector<Case> cases = {
      {"quay.io/org/app:1.0", std::nullopt},
      {"docker.io/library/debian:bookworm", std::nullopt},
      {"ghcr.io/a.b/a_b/a__b/a-b/a---b:latest", std::nullopt},
      {"gcr.io/app@" + kDigest, std::nullopt},
      {"public.ecr.aws/app:_x", std::nullopt},
      {"debian:12", "an image names no registry"},
      {"Quay.io/org/app:1", "an image's registry is not one vexa pulls from"},
      {"quay.io:443/org/app:1", "an image's registry is not one vexa pulls from"},
      {"example.com/org/app:1", "an image's registry is not one vexa pulls from"},
      {"quay.io/org/app", "an image names no tag or digest"},
      {"quay.io/org/app:1@" + kDigest, "an image's repository is not a valid name"},
      {"quay.io/org//app:1", "an image's repository is not a valid name"},
      {"quay.io//app:1", "an image's repository is not a valid name"},
      {"quay.io/app/:1", "an image's repository is not a valid name"},
      {"quay.io/Org/app:1", "an image's repository is not a valid name"},
      {"quay.io/a..b:1", "an image's repository is not a valid name"},
      {"quay.io/a._b:1", "an image's repository is not a valid name"},
      {"quay.io/a___b:1", "an image's repository is not a valid name"},
      {"quay.io/-a:1", "an image's repository is not a valid name"},
      {"quay.io/a-:1", "an image's repository is not a valid name"},
      {"quay.io/app:", "an image's tag or digest is not valid"},
      {"quay.io/app:.x", "an image's tag or digest is not valid"},
      {"quay.io/app:-x", "an image's tag or digest is not valid"},
      {"quay.io/app:" + std::string(128, 't'), std::nullopt},
      {"quay.io/app:" + std::string(129, 't'), "an image's tag or digest is not valid"},
      {"quay.io/app@sha256:" + std::string(63, 'a'), "an image's tag or digest is not valid"},
      {"quay.io/app@sha256:" + std::string(65, 'a'), "an image's tag or digest is not valid"},
      {"quay.io/app@sha256:" + std::string(64, 'A'), "an image's tag or digest is not valid"},
      {"quay.io/app@sha512:" + std::string(64, 'a'), "an image's tag or digest is not valid"},
      // Written forms of 255 and 256 bytes: "quay.io/" + repository + ":1".
      {"quay.io/" + std::string(245, 'r') + ":1", std::nullopt},
      {"quay.io/" + std::string(246, 'r') + ":1", "an image's name is too long"},
  };
  for (const Case& c : cases) {
    // Names the failing row, cut to 60 bytes because some texts run to hundreds.
    SCOPED_TRACE(c.text.substr(0, 60));
    const auto reference = ImageReference::parse(c.text);
    // This has to be an ASSERT: the lines below read either error() or the value, and reading the
    // one not held is undefined. A mismatch therefore ends the whole table, not just this row.
    ASSERT_EQ(reference.has_value(), !c.error.has_value());
    if (c.error) {
      EXPECT_EQ(reference.error(), invalid(*c.error));
    } else {
      // The written form must equal the input byte for byte, so parse may not normalise anything.
      EXPECT_EQ(reference->fmt(), c.text);
      EXPECT_EQ(ImageReference::parse(reference->fmt()).value(), *reference);
    }
  }
}

TEST(ImageReferenceTest, PartsAndOtherRegistries) {
  const auto reference = ImageReference::parse("quay.io/org/app:1.0").value();
  EXPECT_EQ(reference.registry, "quay.io");
  EXPECT_EQ(reference.repository, "org/app");
  // Comparing as TagOrDigest checks the alternative too: an ImageDigest with the same text would
  // not be equal.
  EXPECT_EQ(reference.tag_or_digest, TagOrDigest{ImageTag{"1.0"}});
  EXPECT_EQ(reference.name(), "quay.io/org/app");
  // CodeHost has the value 1, so this ties the enum to the second entry of kRegistries.
  EXPECT_EQ(registry_host(ImageRegistry::CodeHost), "ghcr.io");
  // parse takes a span, which owns nothing, so the list is kept in a variable that outlives both
  // calls.
  const std::vector<std::string_view> mine = {"registry.example"};
  EXPECT_TRUE(ImageReference::parse("registry.example/app:1", mine));
  // A list passed in replaces the default one instead of adding to it, so even quay.io is refused
  // here.
  EXPECT_FALSE(ImageReference::parse("quay.io/app:1", mine));
}

TEST(ImageReferenceTest, BuiltImagesAreNamedAsTheEngineNamesThem) {
  // The rows cover names with and without a host, a tag or a digest. "registry:5000/greeter" has a
  // colon that is a port, and still gains ":latest". The digest "sha256:0123" is far too short for
  // parse, yet it is kept as it stands, because local_image_name completes a name without
  // validating it.
  const struct {
    std::string_view name;
    std::string_view tagged;
  } cases[] = {
      {"greeter", "localhost/greeter:latest"},
      {"greeter:2", "localhost/greeter:2"},
      {"team/greeter", "localhost/team/greeter:latest"},
      {"localhost/greeter", "localhost/greeter:latest"},
      {"quay.io/team/greeter:1", "quay.io/team/greeter:1"},
      {"registry:5000/greeter", "registry:5000/greeter:latest"},
      {"greeter@sha256:0123", "localhost/greeter@sha256:0123"},
  };
  // The name is printed on a mismatch, and EXPECT lets the remaining rows run.
  for (const auto& c : cases) EXPECT_EQ(local_image_name(c.name), c.tagged) << c.name;
}

}  // namespace
}  // namespace vexa::containers
