// Reading the service's JSON answers into records, by the rules every answer is read under:
// exactly one value with only white space after it, at most 127 levels of nesting, strings only
// for text, true and false only for booleans, integers only when written without fraction or
// exponent (and not as -0) and within the field's range, null only where a field allows it,
// records as objects or as arrays of their fields in order, unknown keys skipped.
//
// Two roads lead there. The value road parses the whole text into a tree first, where a key
// repeated in one object keeps its last value (details, usage, events). The list road reads a
// list straight from the text, element by element, and refuses a record field given twice in
// one object (the volume, network and other lists). Invalid UTF-8 becomes U+FFFD first, and an
// answer may hold at most kMaxJsonValues values, so a hostile answer costs bounded memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace vexa::containers::json {

using Value = nlohmann::json;

inline constexpr int kMaxDepth = 127;
inline constexpr std::size_t kMaxJsonValues = 1u << 20;

// Field keys given twice in one object, as the list road saw them.
class Repeats {
 public:
  void add(const Value::object_t* object, std::string key) { seen_.emplace(object, std::move(key)); }
  [[nodiscard]] bool repeated(const Value& object, std::string_view key) const;
  void clear() { seen_.clear(); }

 private:
  std::set<std::pair<const Value::object_t*, std::string>> seen_;
};

// The value road: the tree of the whole text, or none when it breaks a rule of the syntax.
[[nodiscard]] std::optional<Value> parse_tree(std::string_view text);

// The list road: the text is null (no elements) or an array of objects and arrays, each handed
// to `element` as soon as it is complete; with `wrapper_key`, the text is an object whose member
// of that name holds the list (other members skipped, a missing member an empty list). False when
// the text breaks a rule or `element` refused one.
[[nodiscard]] bool read_list(std::string_view text, std::optional<std::string_view> wrapper_key,
                             const std::function<bool(Value& element, const Repeats& repeats)>& element);

// Reading a record from a value: `repeats` is the list road's (none on the value road). Texts
// are moved out of the tree, which is read once and then let go.
struct Reader {
  const Repeats* repeats = nullptr;
};

template <class R, class M>
struct Field {
  std::string_view key;
  M R::*member;
};
// Spelled out for compilers without deduction for aggregates (clang 16).
template <class R, class M>
Field(std::string_view, M R::*) -> Field<R, M>;

// Specialised for each record: `static constexpr auto list = std::tuple{Field{...}, ...};` in
// the declared order of the record's fields (the order of its array form).
template <class R>
struct Fields;

template <class T>
concept Record = requires { Fields<T>::list; };

template <class T>
struct IsList : std::false_type {};
template <class T>
struct IsList<std::vector<T>> : std::true_type {};
template <class T>
struct IsMap : std::false_type {};
template <class T>
struct IsMap<std::map<std::string, T>> : std::true_type {};

[[nodiscard]] bool read(const Reader& reader, Value& value, std::string& out);
[[nodiscard]] bool read(const Reader& reader, Value& value, bool& out);
[[nodiscard]] bool read(const Reader& reader, Value& value, std::uint64_t& out);
[[nodiscard]] bool read(const Reader& reader, Value& value, std::int64_t& out);
[[nodiscard]] bool read(const Reader& reader, Value& value, std::int32_t& out);
template <class T>
[[nodiscard]] bool read(const Reader& reader, Value& value, std::optional<T>& out);
template <class T>
[[nodiscard]] bool read(const Reader& reader, Value& value, std::vector<T>& out);
template <class T>
[[nodiscard]] bool read(const Reader& reader, Value& value, std::map<std::string, T>& out);
template <Record R>
[[nodiscard]] bool read(const Reader& reader, Value& value, R& out);

// A field's value: null gives the default of a record, list or map field and none for an
// optional one; a text, boolean or number field refuses it.
template <class T>
[[nodiscard]] bool read_field(const Reader& reader, Value& value, T& out) {
  if (value.is_null() && (Record<T> || IsList<T>::value || IsMap<T>::value)) {
    out = T{};
    return true;
  }
  return read(reader, value, out);
}

template <class T>
bool read(const Reader& reader, Value& value, std::optional<T>& out) {
  if (value.is_null()) {
    out.reset();
    return true;
  }
  return read(reader, value, out.emplace());
}

// Elements and map values refuse null unless they are optional themselves.
template <class T>
bool read(const Reader& reader, Value& value, std::vector<T>& out) {
  if (!value.is_array()) return false;
  out.clear();
  out.reserve(value.size());
  for (auto& element : value) {
    if (!read(reader, element, out.emplace_back())) return false;
  }
  return true;
}

template <class T>
bool read(const Reader& reader, Value& value, std::map<std::string, T>& out) {
  if (!value.is_object()) return false;
  out.clear();
  for (auto&& [key, member] : value.items()) {
    if (!read(reader, member, out[key])) return false;
  }
  return true;
}

template <Record R>
bool read(const Reader& reader, Value& value, R& out) {
  out = R{};
  constexpr std::size_t field_count = std::tuple_size_v<std::remove_cvref_t<decltype(Fields<R>::list)>>;
  if (value.is_object()) {
    return std::apply(
        [&](const auto&... field) {
          const auto member = [&](const auto& f) {
            const auto found = value.find(f.key);
            if (found == value.end()) return true;
            if (reader.repeats != nullptr && reader.repeats->repeated(value, f.key)) return false;
            return read_field(reader, *found, out.*(f.member));
          };
          return (member(field) && ...);
        },
        Fields<R>::list);
  }
  if (value.is_array()) {
    if (value.size() > field_count) return false;
    std::size_t index = 0;
    return std::apply(
        [&](const auto&... field) {
          const auto element = [&](const auto& f) {
            const std::size_t at = index++;
            return at >= value.size() || read_field(reader, value[at], out.*(f.member));
          };
          return (element(field) && ...);
        },
        Fields<R>::list);
  }
  return false;
}

// The whole answer read as one record by the value road: the top level must be an object.
template <Record R>
[[nodiscard]] std::optional<R> read_tree_record(Value& tree) {
  if (!tree.is_object()) return std::nullopt;
  R record;
  if (!read(Reader{}, tree, record)) return std::nullopt;
  return record;
}

}  // namespace vexa::containers::json
