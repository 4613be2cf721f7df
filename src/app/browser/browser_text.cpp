/*
 * Turns addresses, suggested file names and editing commands into the strings a browser pane
 * shows, saves under or runs in a page. No state is kept: a result depends on the arguments and,
 * for permission questions, on the text table. The site key and the permission origin both cut an
 * address with split_authority and host_of, so they agree on where the host lies. Download names
 * are cleaned first and numbered afterwards, and both steps share one routine for the byte limit.
 * A script is the shared prelude followed by the body of its action, joined when asked for.
 */
#include "app/browser/browser_text.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>

#include "base/text.h"
#include "unicode/utf8.h"
#include "unicode/white_space.h"

namespace vexa::app {

namespace {

// Folds A to Z only and leaves bytes above 0x7F alone, so UTF-8 text stays intact whatever the
// locale: "ÉTÉ" becomes "ÉtÉ".
std::string ascii_lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

struct Authority {
  std::string_view scheme;
  std::string_view authority;
};

// The scheme and the authority of an address written with "://".
std::optional<Authority> split_authority(std::string_view t) {
  const std::size_t i = t.find("://");
  if (i == std::string_view::npos) return std::nullopt;
  std::string_view rest = t.substr(i + 3);
  rest = rest.substr(0, rest.find_first_of("/?#"));
  return Authority{t.substr(0, i), rest};
}

std::string_view host_of(std::string_view authority) {
  // The last "@" ends the user information, so "a@b@host" gives "host"; cutting at the first would
  // give "b@host". A port stays with the host.
  const std::size_t at = authority.rfind('@');
  return at == std::string_view::npos ? authority : authority.substr(at + 1);
}

bool is_control(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

// The code point at `at`, moving past it; an ill-formed byte run reads as U+FFFD.
char32_t next_code_point(std::string_view text, std::size_t& at) {
  const unicode::Decoded d = unicode::decode_utf8(text, at);
  const bool held = unicode::is_well_formed(text, at, d);
  // The position moves on for ill-formed bytes as well, so a caller that kept the old position can
  // copy exactly the bytes just read.
  at += d.length;
  return held ? d.cp : static_cast<char32_t>(-1);
}

struct NameParts {
  std::string_view stem;
  std::string_view extension;  // from the last "." that does not start the name; may be empty
};

// The extension keeps its dot, and the two parts joined always give the name back: "a.tar.gz" is
// "a.tar" and ".gz", while ".profile" and "README" are all stem. Both are views into the name,
// which must outlive them.
NameParts split_extension(std::string_view name) {
  std::size_t dot = name.rfind('.');
  if (dot == 0 || dot == std::string_view::npos) dot = name.size();
  return {name.substr(0, dot), name.substr(dot)};
}

// The stem, the tag and the extension in at most max_bytes: the stem is cut between
// characters; an extension that would leave no character of it is no extension, and the name
// is cut at its end.
std::string fitted_file_name(NameParts name, std::string_view tag, std::size_t max_bytes) {
  // The sizes are unsigned, so a tag longer than max_bytes would wrap to a huge room without this
  // test.
  const std::size_t room = max_bytes > tag.size() ? max_bytes - tag.size() : 0;
  if (room > name.extension.size()) {
    // Lengths are in bytes. For 100 "€" (3 bytes each) with ".txt" and a limit of 255, 251 bytes
    // are left for the stem, which hold 83 characters or 249 bytes. With the tag " (3)" 247 are
    // left, which hold 82.
    const std::size_t keep = unicode::utf8_prefix_length(name.stem, room - name.extension.size());
    if (keep > 0) {
      return std::string(name.stem.substr(0, keep)).append(tag).append(name.extension);
    }
  }
  // Reached when the extension fills the room or not one character of the stem fits. "a." and 300
  // "x" becomes the first 255 bytes of the name, and a tag then goes at the very end.
  std::string whole = std::string(name.stem).append(name.extension);
  whole.resize(unicode::utf8_prefix_length(whole, room));
  return whole.append(tag);
}

}  // namespace

std::string site_key_from_url(std::string_view url) {
  const std::string_view t = unicode::trim_white_space(url);
  if (const auto parts = split_authority(t)) {
    return ascii_lower(parts->scheme) + "://" + ascii_lower(host_of(parts->authority));
  }
  // Without a colon, find gives npos and the whole text is the key; a blank address gives an empty
  // key.
  return ascii_lower(t.substr(0, t.find(':')));
}

std::string permission_origin(std::optional<std::string_view> url) {
  const std::string_view t = url ? unicode::trim_white_space(*url) : std::string_view{};
  if (t.empty()) return base::text_string(base::TextId::ThisSite);
  const auto parts = split_authority(t);
  if (!parts || parts->scheme.empty() || host_of(parts->authority).empty()) return std::string(t);
  return std::string(parts->scheme) + "://" + std::string(host_of(parts->authority));
}

PermissionQuestion permission_question(std::optional<std::string_view> url, PermissionKind kind) {
  // The kind's number is the line in both label lists, which is why the enum has gaps. The two
  // lists must keep the same order, or a question and its message would speak of different
  // permissions.
  const auto line = static_cast<std::size_t>(kind);
  const std::string origin = permission_origin(url);
  const std::string action(base::text_line(base::TextId::PermissionActionLabels, line));
  // WebKit does not say whether a user's action asked, so no note about it is added.
  return {std::string(base::text_line(base::TextId::PermissionQuestionLabels, line)),
          base::text_format(base::TextId::PermissionRequest,
                            {{"origin", origin}, {"action", action}})};
}

std::string sanitize_download_name(std::optional<std::string_view> suggested,
                                   std::size_t max_bytes) {
  std::string out;
  if (suggested) {
    std::string_view rest = *suggested;
    // Only the last path component names the file.
    if (const std::size_t slash = rest.find_last_of('/'); slash != std::string_view::npos) {
      // "../../etc/passwd" becomes "passwd". A backslash does not separate components here; the
      // loop below turns it into "_".
      rest = rest.substr(slash + 1);
    }
    std::size_t at = 0;
    while (at < rest.size()) {
      // Characters that may stay are copied as the bytes they came in, so nothing is encoded
      // again.
      const std::size_t start = at;
      const char32_t c = next_code_point(rest, at);
      constexpr std::u32string_view kForbidden = U"\"*/:<>?\\|";
      if (is_control(c) || kForbidden.find(c) != std::u32string_view::npos ||
          c == static_cast<char32_t>(-1)) {
        out += '_';
      } else {
        out.append(rest.substr(start, at - start));
      }
    }
  }
  // The parts are views into out, which is safe to assign because the result is a new string,
  // complete before the assignment. Cutting comes before the test below, so the name tested is the
  // one returned.
  out = fitted_file_name(split_extension(out), {}, max_bytes);
  // Names the file system gives a meaning of its own stay out too.
  if (unicode::trim_white_space(out).empty() || out == "." || out == "..") return "download";
  return out;
}

std::string numbered_download_name(std::string_view name, unsigned n, std::size_t max_bytes) {
  // Attempt 0 returns the name as it is, without applying max_bytes, so the name should already
  // have been through sanitize_download_name.
  if (n == 0) return std::string(name);
  return fitted_file_name(split_extension(name), " (" + std::to_string(n) + ")", max_bytes);
}

std::string js_string_literal(std::string_view text) {
  std::string out = "\"";
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t start = at;
    const char32_t c = next_code_point(text, at);
    switch (c) {
      // Each continue goes on with the outer loop, so an escaped character never reaches the
      // copying below.
      case '\\': out += "\\\\"; continue;
      case '"': out += "\\\""; continue;
      case '\t': out += "\\t"; continue;
      case '\n': out += "\\n"; continue;
      case '\r': out += "\\r"; continue;
      // U+2028 and U+2029 end a line in JavaScript, and engines before ES2019 reject them raw
      // inside a string literal.
      case 0x2028: out += "\\u2028"; continue;
      case 0x2029: out += "\\u2029"; continue;
      default: break;
    }
    if (is_control(c)) {
      std::array<char, 8> buffer{};
      std::snprintf(buffer.data(), buffer.size(), "\\u%04x", static_cast<unsigned>(c));
      out += buffer.data();
    } else {
      out.append(text.substr(start, at - start));
    }
  }
  out += '"';
  return out;
}

namespace {

// Each step into a frame replaces both the document and the active element, because commands must
// run on the innermost document. A frame of another origin has a null contentDocument, so the walk
// stops with the frame element itself as the active one. Shadow roots are entered only after the
// frames.
constexpr std::string_view kPrelude = R"(function vexaActiveEditTarget() {
  let doc = document;
  let active = doc.activeElement;
  while (active && active.tagName === "IFRAME") {
    try {
      const inner = active.contentDocument;
      if (!inner) break;
      doc = inner;
      active = inner.activeElement;
    } catch (e) {
      break;
    }
  }
  while (active && active.shadowRoot && active.shadowRoot.activeElement) {
    active = active.shadowRoot.activeElement;
  }
  return { doc: doc, active: active };
}
function vexaIsEditable(active) {
  if (!active) return false;
  if (active.isContentEditable || active.tagName === "TEXTAREA") return true;
  if (active.tagName !== "INPUT") return false;
  const type = (active.getAttribute("type") || "").toLowerCase();
  return !["button", "checkbox", "color", "file", "hidden", "image", "radio", "range", "reset",
           "submit"].includes(type);
})";

// Reads the constant text that editing_script declares before it. The fallback splices the value
// itself: "abcd" with 1 to 3 selected and "X" inserted becomes "aXd" with the caret at 2. It sends
// the input event by hand, since setting value from a script fires none.
constexpr std::string_view kInsertBody = R"((function () {
  const t = vexaActiveEditTarget();
  const el = t.active;
  if (!el) return;
  if (t.doc.queryCommandSupported && t.doc.queryCommandSupported("insertText")) {
    t.doc.execCommand("insertText", false, text);
    return;
  }
  if (!vexaIsEditable(el)) return;
  if (el.selectionStart !== undefined && el.selectionEnd !== undefined && el.value !== undefined) {
    const start = el.selectionStart ?? el.value.length;
    const end = el.selectionEnd ?? start;
    el.value = el.value.slice(0, start) + text + el.value.slice(end);
    el.selectionStart = el.selectionEnd = start + text.length;
    el.dispatchEvent(new InputEvent("input", { inputType: "insertText", data: text, bubbles: true }));
  }
})();)";

// Unlike the insertion, this goes on to the fallback when execCommand reports failure. There
// "abcd" with 1 to 3 selected becomes "ad" with the caret at 1, and an empty selection changes
// nothing and sends no event.
constexpr std::string_view kDeleteBody = R"((function () {
  const t = vexaActiveEditTarget();
  const el = t.active;
  if (!el) return;
  if (t.doc.queryCommandSupported && t.doc.queryCommandSupported("delete") &&
      t.doc.execCommand("delete")) return;
  if (!vexaIsEditable(el)) return;
  if (el.selectionStart !== undefined && el.selectionEnd !== undefined && el.value !== undefined) {
    const start = el.selectionStart ?? el.value.length;
    const end = el.selectionEnd ?? start;
    if (start === end) return;
    el.value = el.value.slice(0, start) + el.value.slice(end);
    el.selectionStart = el.selectionEnd = start;
    el.dispatchEvent(new InputEvent("input", { inputType: "deleteByCut", bubbles: true }));
  }
})();)";

// Called with the point: top-level declarations would clash with the last probe's.
constexpr std::string_view kProbeBody = R"((function (x, y) {
  let doc = document;
  let px = x;
  let py = y;
  let frame = null;
  let reached = true;
  let at = doc.elementFromPoint(px, py);
  while (at && (at.tagName === "IFRAME" || at.tagName === "FRAME")) {
    frame = at.src || null;
    let inner = null;
    try {
      inner = at.contentDocument;
    } catch (e) {
    }
    if (!inner) {
      reached = false;
      break;
    }
    frame = inner.URL;
    const r = at.getBoundingClientRect();
    px -= r.left + at.clientLeft;
    py -= r.top + at.clientTop;
    doc = inner;
    at = doc.elementFromPoint(px, py);
  }
  const el = vexaActiveEditTarget().active;
  let selection = null;
  if (el && (el.tagName === "INPUT" || el.tagName === "TEXTAREA")) {
    if ((el.getAttribute("type") || "").toLowerCase() !== "password") {
      try {
        if (typeof el.selectionStart === "number") {
          selection = el.value.slice(el.selectionStart, el.selectionEnd);
        }
      } catch (e) {
      }
    }
  } else if (reached) {
    const s = doc.getSelection();
    selection = s ? s.toString() : null;
  }
  const media = at && at.closest ? at.closest("video, audio") : null;
  return { selection: selection, frame: frame, media: media ? media.tagName.toLowerCase() : null };
}))";

constexpr std::string_view kSelectAllBody =
    R"((function () { vexaActiveEditTarget().doc.execCommand("selectAll"); })();)";

}  // namespace

std::string editing_script(EditingAction action, std::string_view text) {
  // In a function of its own: a top-level "const text" would clash with the last paste's, and
  // the page would see the helpers.
  std::string script = "(function () {\n";
  script += kPrelude;
  script += '\n';
  switch (action) {
    case EditingAction::InsertText:
      // Must come before the body, which runs as soon as it is reached and would fail on a
      // constant not yet initialised.
      script += "const text = " + js_string_literal(text) + ";\n";
      script += kInsertBody;
      break;
    case EditingAction::DeleteSelection: script += kDeleteBody; break;
    case EditingAction::SelectAll: script += kSelectAllBody; break;
  }
  script += "\n})();";
  return script;
}

// The call goes last and is not wrapped in a function, because the value of the last expression is
// the script's result. On entering a frame the probe makes the point relative to the frame's
// content: x 150 in a frame with left edge 100 and border 2 becomes 48.
std::string context_probe_script(double x, double y) {
  std::string script(kPrelude);
  script += '\n';
  script += kProbeBody;
  // Written the same in every locale.
  const auto number = [](double v) {
    std::array<char, 32> buffer{};
    // NaN and infinity would be written as words that are not JavaScript numbers, so they become
    // 0. The shortest form of a double takes at most 24 characters, so 32 always suffice.
    const auto end = std::to_chars(buffer.data(), buffer.data() + buffer.size(), std::isfinite(v) ? v : 0.0).ptr;
    return std::string(buffer.data(), end);
  };
  script += '(';
  script += number(x);
  script += ", ";
  script += number(y);
  script += ");";
  return script;
}

}  // namespace vexa::app
