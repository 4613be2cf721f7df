/*
 * Decides whether typed text can serve as a name, an image reference, a container path or a
 * variable assignment. The checks keep no state and answer yes or no, leaving the message to the
 * caller. None of them trims, so white space at the ends has to be removed first with
 * trimmed_field_text().
 */
#include "app/containers/container_form_checks.h"

#include <algorithm>

#include "unicode/white_space.h"

namespace vexa::app {

namespace {

// Plain ranges do not depend on the locale, and a byte above 0x7F falls outside them whether char
// is signed or not.
bool ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool ascii_digit(char c) { return c >= '0' && c <= '9'; }
bool lower_or_digit(char c) { return (c >= 'a' && c <= 'z') || ascii_digit(c); }

bool valid_tag(std::string_view tag) {
  if (tag.empty() || tag.size() > 128) return false;
  if (tag[0] != '_' && !ascii_letter(tag[0]) && !ascii_digit(tag[0])) return false;
  return std::all_of(tag.begin(), tag.end(), [](char c) {
    return ascii_letter(c) || ascii_digit(c) || c == '_' || c == '.' || c == '-';
  });
}

bool valid_name_part(std::string_view part) {
  if (part.empty() || !lower_or_digit(part.front()) || !lower_or_digit(part.back())) return false;
  // Single dots and double underscores pass, as in "a.b" and "a__b".
  if (part.find("..") != std::string_view::npos || part.find("___") != std::string_view::npos) return false;
  return std::all_of(part.begin(), part.end(),
                     [](char c) { return lower_or_digit(c) || c == '-' || c == '.' || c == '_'; });
}

}  // namespace

std::string trimmed_field_text(const base::TextField& field) {
  const std::string text = base::text_field_text(field);
  return std::string(unicode::trim_white_space(text));
}

bool valid_object_name(std::string_view name) {
  if (name.size() < 2 || name.size() > 255) return false;
  if (!ascii_letter(name[0]) && !ascii_digit(name[0])) return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return ascii_letter(c) || ascii_digit(c) || c == '_' || c == '.' || c == '-';
  });
}

bool valid_network_name(std::string_view name) {
  return valid_object_name(name) && name != "bridge" && name != "host" && name != "none";
}

bool valid_image_reference(std::string_view reference) {
  std::string_view name = reference;
  if (const std::size_t colon = reference.rfind(':'); colon != std::string_view::npos) {
    const std::string_view after = reference.substr(colon + 1);
    // A slash after the last colon means there is no tag: "localhost:5000/tool" stays whole, and
    // its colon then fails valid_name_part(). "my-tool:V1" splits into "my-tool" and "V1".
    if (after.find('/') == std::string_view::npos) {
      if (!valid_tag(after)) return false;
      name = reference.substr(0, colon);
    }
  }
  if (reference.size() >= 256) return false;
  for (;;) {
    const std::size_t slash = name.find('/');
    // At the last part slash is npos and substr takes the rest. A trailing or doubled slash leaves
    // an empty part, which is refused.
    if (!valid_name_part(name.substr(0, slash))) return false;
    if (slash == std::string_view::npos) return true;
    name.remove_prefix(slash + 1);
  }
}

bool valid_container_path(std::string_view path) {
  if (path.empty() || path[0] != '/') return false;
  bool names_something = false;
  while (!path.empty()) {
    const std::size_t slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    if (part == "..") return false;
    // Empty and "." parts are passed over, so "/" and "/./" name nothing while "//data" does.
    if (!part.empty() && part != ".") names_something = true;
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  return names_something;
}

bool valid_environment_assignment(std::string_view assignment) {
  const std::size_t equals = assignment.find('=');
  // The first "=" ends the name, and what follows is not checked. Refusing an "=" at the start
  // also keeps name[0] within range.
  if (equals == std::string_view::npos || equals == 0) return false;
  const std::string_view name = assignment.substr(0, equals);
  if (!ascii_letter(name[0]) && name[0] != '_') return false;
  return std::all_of(name.begin(), name.end(), [](char c) { return ascii_letter(c) || ascii_digit(c) || c == '_'; });
}

}  // namespace vexa::app
