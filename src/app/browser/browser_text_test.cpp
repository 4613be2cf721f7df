#include "app/browser/browser_text.h"

#include <gtest/gtest.h>

namespace vexa::app {
namespace {

constexpr std::size_t kNameMax = 255;  // what the file systems take

TEST(BrowserText, SiteKeysKeepSchemeAndHostOnly) {
  const struct {
    const char* url;
    const char* key;
  } cases[] = {
      {" HTTP://User:Pw@Example.COM:8080/a/b?q=1#f ", "http://example.com:8080"},
      {"http://a@b@host/x", "http://host"},
      {"file:///C:/x", "file://"},
      {"about:blank", "about"},
      {"data:text/plain,hello", "data"},
      {"   ", ""},
      {"http://ÉTÉ.example/", "http://ÉtÉ.example"},
  };
  for (const auto& c : cases) EXPECT_EQ(site_key_from_url(c.url), c.key) << c.url;
}

TEST(BrowserText, PermissionOriginDropsUserInformation) {
  EXPECT_EQ(permission_origin("http://bank.example@127.0.0.1:8000/"), "http://127.0.0.1:8000");
  EXPECT_EQ(permission_origin("  https://site.example/path?x#y "), "https://site.example");
  EXPECT_EQ(permission_origin("about:blank"), "about:blank");
  EXPECT_EQ(permission_origin("file:///tmp/x"), "file:///tmp/x");
  EXPECT_EQ(permission_origin(std::nullopt), "This site");
  EXPECT_EQ(permission_origin(" "), "This site");
  const PermissionQuestion q = permission_question("http://u@h.example/", PermissionKind::Camera);
  EXPECT_EQ(q.question, "Allow access to your camera?");
  EXPECT_EQ(q.message, "http://h.example wants to use your camera.");
}

TEST(BrowserText, DownloadNamesLoseWhatNoFileNameMayHold) {
  const struct {
    std::optional<std::string_view> in;
    const char* out;
  } cases[] = {
      {"re:port?.txt", "re_port_.txt"},
      {"Überblick 2 ñ.pdf", "Überblick 2 ñ.pdf"},
      {"\x01\x02", "__"},
      {"   ", "download"},
      {"", "download"},
      {std::nullopt, "download"},
      {"../../etc/passwd", "passwd"},
      {"..", "download"},
      {"a\\b|c*d<e>f\"g", "a_b_c_d_e_f_g"},
  };
  for (const auto& c : cases) EXPECT_EQ(sanitize_download_name(c.in, kNameMax), c.out);
}

TEST(BrowserText, ANumberedDownloadNameKeepsTheExtension) {
  const struct {
    const char* name;
    unsigned n;
    const char* out;
  } cases[] = {
      {"report.pdf", 0, "report.pdf"}, {"report.pdf", 1, "report (1).pdf"},
      {"a.tar.gz", 2, "a.tar (2).gz"}, {"README", 3, "README (3)"},
      {".profile", 1, ".profile (1)"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(numbered_download_name(c.name, c.n, kNameMax), c.out) << c.name;
}

// A name past what a file system takes made the file impossible to create and the download was
// lost; it is cut before its extension, never inside a character.
TEST(BrowserText, ALongDownloadNameIsCutToFitKeepingItsExtension) {
  const auto times = [](std::string_view s, std::size_t n) {
    std::string out;
    for (std::size_t i = 0; i < n; ++i) out += s;
    return out;
  };
  const struct {
    std::string in;
    unsigned n;
    std::string out;
  } cases[] = {
      {"report.pdf", 0, "report.pdf"},
      {times("a", 251) + ".txt", 0, times("a", 251) + ".txt"},
      {times("a", 296) + ".txt", 0, times("a", 251) + ".txt"},
      {times("a", 300), 0, times("a", 255)},
      {"." + times("p", 300), 0, "." + times("p", 254)},
      // Two-, three- and four-byte characters: the cut falls before the one that does not fit.
      {times("\u00e9", 150) + ".pdf", 0, times("\u00e9", 125) + ".pdf"},
      {times("\u20ac", 100) + ".txt", 0, times("\u20ac", 83) + ".txt"},
      {"x" + times("\U0001F600", 80) + ".gz", 0, "x" + times("\U0001F600", 62) + ".gz"},
      // An extension that would leave nothing before it is none: the name is cut at its end.
      {"a." + times("x", 300), 0, "a." + times("x", 253)},
      {"a." + times("\u00fc", 200), 0, "a." + times("\u00fc", 126)},
      // A long extension that leaves room is kept whole.
      {times("n", 100) + "." + times("e", 200), 0, times("n", 54) + "." + times("e", 200)},
      // The number given to a name already taken fits too.
      {times("a", 251) + ".txt", 1, times("a", 247) + " (1).txt"},
      {times("a", 300), 12, times("a", 250) + " (12)"},
      {times("\u20ac", 100) + ".txt", 3, times("\u20ac", 82) + " (3).txt"},
      {"short name", 2, "short name (2)"},
  };
  for (const auto& c : cases) {
    const std::string out =
        numbered_download_name(sanitize_download_name(c.in, kNameMax), c.n, kNameMax);
    EXPECT_EQ(out, c.out) << c.in.size() << " bytes, n " << c.n;
    EXPECT_LE(out.size(), kNameMax);
  }
}

TEST(BrowserText, ScriptLiteralsEscapeQuotesBreaksAndSeparators) {
  EXPECT_EQ(js_string_literal("a\"b\\c\nd\te\r\u2028\u2029\x01"),
            "\"a\\\"b\\\\c\\nd\\te\\r\\u2028\\u2029\\u0001\"");
  EXPECT_NE(editing_script(EditingAction::InsertText, "x\"y").find("const text = \"x\\\"y\";"),
            std::string::npos);
}

}  // namespace
}  // namespace vexa::app
