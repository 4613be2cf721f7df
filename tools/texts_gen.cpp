// texts_gen: turns the UI text table (id<TAB>name<TAB>text per line) into the table's C++ source
// and the header that names every id (enum class TextId).
// Usage: vexa_texts_gen INPUT.tsv TABLE.cpp IDS.h. Any malformed line, repeated id or repeated
// name fails the build with its line number, so a bad edit of the table cannot reach the program.
// The header is rewritten only when the names or ids change: editing a text then rebuilds the
// table alone, not everything that includes base/text.h.
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <string_view>

namespace {

int fail(const std::string& where, const std::string& why) {
  std::fprintf(stderr, "%s: %s\n", where.c_str(), why.c_str());
  return 1;
}

// The table's escapes: "\n" is a line break and "\\" a backslash; any other backslash is literal
// (Windows-style paths appear in texts).
std::string unescape(std::string_view s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\\' && i + 1 < s.size() && (s[i + 1] == 'n' || s[i + 1] == '\\')) {
      out += s[i + 1] == 'n' ? '\n' : '\\';
      ++i;
    } else {
      out += s[i];
    }
  }
  return out;
}

// A C++ string literal; octal escapes always take three digits, so no following character can
// extend them.
std::string literal(const std::string& s) {
  std::string out = "\"";
  for (unsigned char c : s) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c >= 0x7f) {
      char buf[5];
      std::snprintf(buf, sizeof buf, "\\%03o", c);
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

// Names are PascalCase like the project's other enumerators.
bool valid_name(std::string_view name) {
  if (name.empty() || name[0] < 'A' || name[0] > 'Z') return false;
  for (char c : name) {
    const bool alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (!alnum) return false;
  }
  return true;
}

struct Entry {
  std::string name;
  std::string text;
  int line = 0;
};

std::string table_source(const std::map<std::uint16_t, Entry>& texts) {
  std::ostringstream out;
  out << "// Generated from src/base/texts.tsv by tools/texts_gen.cpp. Do not edit.\n"
      << "#include \"base/text_table.h\"\n\n"
      << "namespace vexa::base::detail {\n\n"
      << "namespace {\n"
      << "constexpr TextEntry kTexts[] = {\n";
  const unsigned count = texts.rbegin()->first + 1u;
  for (unsigned id = 0; id < count; ++id) {
    auto it = texts.find(static_cast<std::uint16_t>(id));
    if (it == texts.end()) {
      out << "    {{}, false},\n";
    } else {
      out << "    {{" << literal(it->second.text) << ", " << it->second.text.size()
          << "}, true},  // " << id << " " << it->second.name << "\n";
    }
  }
  out << "};\n"
      << "}  // namespace\n\n"
      << "std::span<const TextEntry> text_table() noexcept { return kTexts; }\n\n"
      << "}  // namespace vexa::base::detail\n";
  return out.str();
}

std::string ids_header(const std::map<std::uint16_t, Entry>& texts) {
  std::ostringstream out;
  out << "// Generated from src/base/texts.tsv by tools/texts_gen.cpp. Do not edit.\n"
      << "// The names of the UI texts; each text is beside its name in src/base/texts.tsv.\n"
      << "#pragma once\n\n"
      << "#include <cstdint>\n\n"
      << "namespace vexa::base {\n\n"
      << "// The id of one entry of the text table. The numbers are the table's and never change:\n"
      << "// other tables and stored data may hold them.\n"
      << "enum class TextId : std::uint16_t {\n";
  for (const auto& [id, entry] : texts) out << "  " << entry.name << " = " << id << ",\n";
  out << "};\n\n"
      << "}  // namespace vexa::base\n";
  return out.str();
}

bool write(const char* path, const std::string& text) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file << text;
  return static_cast<bool>(file);
}

bool same_content(const char* path, const std::string& text) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return false;
  const std::string old((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  return old == text;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    return fail("vexa_texts_gen", "usage: vexa_texts_gen INPUT.tsv TABLE.cpp IDS.h");
  }
  std::ifstream in(argv[1]);
  if (!in) return fail(argv[1], "cannot open");

  std::map<std::uint16_t, Entry> texts;
  std::map<std::string, int> name_lines;
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    const std::string where = std::string(argv[1]) + ":" + std::to_string(number);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    const size_t first_tab = line.find('\t');
    const size_t second_tab =
        first_tab == std::string::npos ? std::string::npos : line.find('\t', first_tab + 1);
    if (second_tab == std::string::npos) return fail(where, "expected id<TAB>name<TAB>text");
    if (line.find('\t', second_tab + 1) != std::string::npos) {
      return fail(where, "more than two tabs");
    }
    std::uint16_t id = 0;
    const char* first = line.data();
    const char* last = line.data() + first_tab;
    auto [end, ec] = std::from_chars(first, last, id);
    if (ec != std::errc{} || end != last || first_tab == 0) {
      return fail(where, "id is not a number from 0 to 65535");
    }
    std::string name = line.substr(first_tab + 1, second_tab - first_tab - 1);
    if (!valid_name(name)) {
      return fail(where, "name \"" + name + "\" is not PascalCase letters and digits");
    }
    if (auto seen = texts.find(id); seen != texts.end()) {
      return fail(where, "id " + std::to_string(id) + " appears twice (first on line " +
                             std::to_string(seen->second.line) + ")");
    }
    if (auto [seen, added] = name_lines.emplace(name, number); !added) {
      return fail(where, "name " + name + " appears twice (first on line " +
                             std::to_string(seen->second) + ")");
    }
    texts.emplace(id, Entry{std::move(name),
                            unescape(std::string_view(line).substr(second_tab + 1)), number});
  }
  if (texts.empty()) return fail(argv[1], "no texts");

  if (!write(argv[2], table_source(texts))) return fail(argv[2], "cannot write");
  const std::string header = ids_header(texts);
  if (!same_content(argv[3], header) && !write(argv[3], header))
    return fail(argv[3], "cannot write");
  return 0;
}
