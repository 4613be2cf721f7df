// The browser panes' text rules: site keys for per-site zoom, the origin a permission question
// names, download file names, the scripts of the editing commands and the page menu's probe.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vexa::app {

// Lower-case scheme, "://" and host with port, user information dropped; for an address without
// "://" the lower-cased part before its first ":".
[[nodiscard]] std::string site_key_from_url(std::string_view url);

// What a permission question names: scheme, "://" and host with port (never user information,
// which a page can use to pass itself off as another site); the whole trimmed address when it
// has no authority; "This site" when it is absent or blank.
[[nodiscard]] std::string permission_origin(std::optional<std::string_view> url);

// The permission kinds WebKit asks about, by their line in the question and action lists.
enum class PermissionKind : std::uint8_t {
  Microphone = 0,
  Camera = 1,
  Geolocation = 2,
  Notifications = 3,
  ClipboardRead = 5,
  Other = 12,
};

struct PermissionQuestion {
  std::string question;
  std::string message;
};
[[nodiscard]] PermissionQuestion permission_question(std::optional<std::string_view> url,
                                                     PermissionKind kind);

// The file name a download is offered under: the suggested name's characters that no file name
// may hold, and control characters, become "_"; a name past max_bytes is cut before its
// extension (from its last "." that does not start it), between characters, or at its end when
// the extension would leave nothing before it; a blank result is "download".
[[nodiscard]] std::string sanitize_download_name(std::optional<std::string_view> suggested,
                                                 std::size_t max_bytes);

// The name tried at the n-th attempt to save a download without overwriting a file: the name
// itself at 0, then " (n)" before its extension, what is before it cut as the sanitized name
// is so that the whole stays within max_bytes.
[[nodiscard]] std::string numbered_download_name(std::string_view name, unsigned n,
                                                 std::size_t max_bytes);

// The text as a script string literal, in double quotes.
[[nodiscard]] std::string js_string_literal(std::string_view text);

enum class EditingAction : std::uint8_t { InsertText, DeleteSelection, SelectAll };
// The prelude that finds the element really holding focus (through same-origin frames and
// shadow roots) and the body of the action; text is used by InsertText only.
[[nodiscard]] std::string editing_script(EditingAction action, std::string_view text = {});

// What the page's menu needs that the engine does not say, for the point (x, y) in page units:
// the script's value is an object whose "selection" is the focused field's selected text (none
// in a password field), else that of the document under the point; "frame" the address of the child frame under the
// point; "media" "audio" or "video" for the media element there. Each is null when absent; the
// selection of a frame of another origin is not known.
[[nodiscard]] std::string context_probe_script(double x, double y);

}  // namespace vexa::app
