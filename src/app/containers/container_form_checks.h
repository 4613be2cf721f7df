// The checks the container forms run on what the user typed before anything is handed on. Each
// works on the bytes of the text: only ASCII passes where a character class is named.
#pragma once

#include <string>
#include <string_view>

#include "base/text_field.h"

namespace vexa::app {

// The field's text without white space at either end.
[[nodiscard]] std::string trimmed_field_text(const base::TextField& field);

// A container, volume or network name: 2 to 255 bytes, an ASCII letter or digit first, then
// ASCII letters, digits, "_", "." and "-".
[[nodiscard]] bool valid_object_name(std::string_view name);
// An object name that is not one of the machine's own networks ("bridge", "host", "none").
[[nodiscard]] bool valid_network_name(std::string_view name);
// A name of lower-case parts split by "/", with an optional tag after the last ":".
[[nodiscard]] bool valid_image_reference(std::string_view reference);
// An absolute path in the container that names something below "/" and never climbs out.
[[nodiscard]] bool valid_container_path(std::string_view path);
// NAME=VALUE with NAME of ASCII letters, digits and "_", not starting with a digit.
[[nodiscard]] bool valid_environment_assignment(std::string_view assignment);

}  // namespace vexa::app
