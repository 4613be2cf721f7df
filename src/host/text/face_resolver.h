// FaceResolver: picks the face that draws a grapheme: the primary family's face for the style
// when it covers the grapheme, else the first fallback (or colour emoji) face that does.
#pragma once

#include "host/text/font_catalog.h"
#include "host/text/font_face.h"

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vexa::host::text {

class FaceResolver {
 public:
  // Opens the regular face of the family; none when it cannot be found or opened.
  static std::unique_ptr<FaceResolver> create(std::shared_ptr<FreeTypeLibrary> library,
                                              std::string family, int regular_weight);

  const std::string& family() const { return family_; }
  const std::shared_ptr<FontFace>& primary() const { return primary_; }
  // fontconfig's subpixel order for the primary face (FC_RGBA_*).
  int primary_rgba() const { return primary_rgba_; }

  // The face that draws these code points in that style; the style's primary face when no
  // face covers them.
  std::shared_ptr<FontFace> face_for(std::u32string_view code_points, int weight, bool italic);

  // Closes every opened face but the primary one that `keep` does not pick; a closed face
  // opens again when next used.
  void close_faces(const std::function<bool(const FontFace&)>& keep);
  std::size_t open_face_count() const;

 private:
  struct Style {
    std::shared_ptr<FontFace> face;
    std::optional<std::vector<FallbackFace>> fallback;
  };

  FaceResolver() = default;
  Style& style(int weight, bool italic);
  const std::vector<FallbackFace>& emoji();
  const std::vector<FallbackFace>& fallback(Style& style, int weight, bool italic);
  std::shared_ptr<FontFace> open(const FaceKey& key);
  std::shared_ptr<FontFace> first_covering(const std::vector<FallbackFace>& faces,
                                           std::u32string_view code_points, bool all);

  std::shared_ptr<FreeTypeLibrary> library_;
  FontCatalog catalog_;
  std::string family_;
  int regular_weight_ = 400;
  std::shared_ptr<FontFace> primary_;
  int primary_rgba_ = FC_RGBA_UNKNOWN;
  std::map<std::pair<int, bool>, Style> styles_;
  std::optional<std::vector<FallbackFace>> emoji_;
  std::vector<std::shared_ptr<FontFace>> opened_;
};

// Whether a grapheme asks for emoji presentation: a U+FE0F selector, or a pictograph of the
// emoji planes without a U+FE0E text selector.
bool prefers_emoji(std::u32string_view code_points);

}  // namespace vexa::host::text
