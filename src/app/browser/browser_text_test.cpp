#include "app/browser/browser_text.h"

#include <gtest/gtest.h>

namespace vexa::app {
namespace {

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
  for (const auto& c : cases) EXPECT_EQ(sanitize_download_name(c.in), c.out);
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
  for (const auto& c : cases) EXPECT_EQ(numbered_download_name(c.name, c.n), c.out) << c.name;
}

TEST(BrowserText, ScriptLiteralsEscapeQuotesBreaksAndSeparators) {
  EXPECT_EQ(js_string_literal("a\"b\\c\nd\te\r\u2028\u2029\x01"),
            "\"a\\\"b\\\\c\\nd\\te\\r\\u2028\\u2029\\u0001\"");
  EXPECT_NE(editing_script(EditingAction::InsertText, "x\"y").find("const text = \"x\\\"y\";"),
            std::string::npos);
}

}  // namespace
}  // namespace vexa::app
