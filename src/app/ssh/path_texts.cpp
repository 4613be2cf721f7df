#include "app/ssh/path_texts.h"

#include "unicode/utf8.h"

namespace vexa::app {

PathTexts path_and_name_text(const std::filesystem::path& path) {
  PathTexts texts;
  unicode::append_valid_utf8(texts.path, path.native());
  // A trailing "/" names the folder before it; "." and ".." are no names.
  std::filesystem::path last = path.filename();
  if (last.empty() && path.has_relative_path()) last = path.parent_path().filename();
  if (last.empty() || last == "." || last == "..") {
    texts.name = texts.path;
  } else {
    unicode::append_valid_utf8(texts.name, last.native());
  }
  return texts;
}

}  // namespace vexa::app
