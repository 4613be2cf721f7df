// The two roads into a JSON tree, and the scalar reads of the reading rules.
#include "containers/json_read.h"

#include <limits>

#include "unicode/utf8.h"

namespace vexa::containers::json {

namespace {

using nlohmann::detail::value_t;

// Builds the tree from the parser's events, holding the depth, the value budget, and (on the
// list road) the repeated keys and the hand-over of finished list elements.
class TreeBuilder {
 public:
  using number_integer_t = Value::number_integer_t;
  using number_unsigned_t = Value::number_unsigned_t;
  using number_float_t = Value::number_float_t;
  using string_t = Value::string_t;
  using binary_t = Value::binary_t;

  struct ListRoad {
    std::optional<std::string_view> wrapper_key;
    const std::function<bool(Value&, const Repeats&)>* element;
  };

  explicit TreeBuilder(std::optional<ListRoad> list) : list_(list) {}

  Value& root() { return root_; }

  bool null() { return add(Value(nullptr)); }
  bool boolean(bool v) { return add(Value(v)); }
  bool number_integer(number_integer_t v) { return add(Value(v)); }
  bool number_unsigned(number_unsigned_t v) { return add(Value(v)); }
  bool number_float(number_float_t v, const string_t&) { return add(Value(v)); }
  bool string(string_t& v) { return add(Value(std::move(v))); }
  bool binary(binary_t&) { return false; }

  bool start_object(std::size_t) { return open(Value(value_t::object)); }
  bool start_array(std::size_t) { return open(Value(value_t::array)); }
  bool end_object() { return close(); }
  bool end_array() { return close(); }

  bool key(string_t& k) {
    auto& members = stack_.back()->get_ref<Value::object_t&>();
    if (!list_) {
      // The value road keeps the last of repeated keys: a later value overwrites the place.
      member_ = &members[std::move(k)];
      return true;
    }
    const auto [place, first] = members.try_emplace(std::move(k));
    if (!first) repeats_.add(&members, place->first);
    if (stack_.size() == 1 && list_->wrapper_key) {
      in_wrapper_key_ = place->first == *list_->wrapper_key;
      if (in_wrapper_key_ && !first) return false;  // the list itself given twice
    }
    member_ = &place->second;
    return true;
  }

  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

 private:
  // Whether the container on top of the stack is the list whose elements are handed over.
  [[nodiscard]] bool top_is_list() const {
    if (!list_ || stack_.empty()) return false;
    return list_->wrapper_key ? stack_.size() == 2 && list_array_ == stack_.back() : stack_.size() == 1;
  }

  bool budget() { return ++values_ <= kMaxJsonValues; }

  // Places a value in its parent; the place, or none when a rule is broken.
  Value* place(Value&& value) {
    if (stack_.empty()) {
      root_ = std::move(value);
      return &root_;
    }
    Value& parent = *stack_.back();
    if (parent.is_array()) {
      parent.get_ref<Value::array_t&>().push_back(std::move(value));
      return &parent.get_ref<Value::array_t&>().back();
    }
    *member_ = std::move(value);
    return member_;
  }

  bool add(Value&& value) {
    if (!budget()) return false;
    // List elements are records: objects or arrays.
    if (top_is_list()) return false;
    if (list_ && stack_.empty() && !value.is_null()) return false;
    if (list_ && list_->wrapper_key && stack_.size() == 1 && in_wrapper_key_ && !value.is_null()) return false;
    place(std::move(value));
    return true;
  }

  bool open(Value&& container) {
    if (!budget() || stack_.size() >= static_cast<std::size_t>(kMaxDepth)) return false;
    if (list_ && stack_.empty()) {
      // The top level: the list itself, or the object around it.
      if (list_->wrapper_key ? !container.is_object() : !container.is_array()) return false;
    }
    const bool list_array = list_ && list_->wrapper_key && stack_.size() == 1 && in_wrapper_key_;
    if (list_array && !container.is_array()) return false;
    Value* placed = place(std::move(container));
    if (list_array) list_array_ = placed;
    stack_.push_back(placed);
    return true;
  }

  bool close() {
    stack_.pop_back();
    if (!top_is_list()) return true;
    // An element of the list is complete: read it, then let it go.
    auto& elements = stack_.back()->get_ref<Value::array_t&>();
    const bool accepted = (*list_->element)(elements.back(), repeats_);
    elements.pop_back();
    repeats_.clear();
    return accepted;
  }

  std::optional<ListRoad> list_;
  Value root_;
  std::vector<Value*> stack_;
  Value* member_ = nullptr;
  Value* list_array_ = nullptr;
  bool in_wrapper_key_ = false;
  std::size_t values_ = 0;
  Repeats repeats_;
};

// The text with every ill-formed UTF-8 subpart replaced by U+FFFD; `storage` holds it when a
// copy was needed.
std::string_view valid_utf8(std::string_view text, std::string& storage) {
  if (unicode::is_valid_utf8(text)) return text;
  unicode::append_valid_utf8(storage, text);
  return storage;
}

bool parse(std::string_view text, TreeBuilder& builder) {
  std::string repaired;
  const std::string_view input = valid_utf8(text, repaired);
  return Value::sax_parse(input, &builder, nlohmann::detail::input_format_t::json, true, false);
}

}  // namespace

bool Repeats::repeated(const Value& object, std::string_view key) const {
  if (seen_.empty()) return false;
  return seen_.contains({&object.get_ref<const Value::object_t&>(), std::string(key)});
}

std::optional<Value> parse_tree(std::string_view text) {
  TreeBuilder builder(std::nullopt);
  if (!parse(text, builder)) return std::nullopt;
  return std::move(builder.root());
}

bool read_list(std::string_view text, std::optional<std::string_view> wrapper_key,
               const std::function<bool(Value& element, const Repeats& repeats)>& element) {
  TreeBuilder builder(TreeBuilder::ListRoad{wrapper_key, &element});
  if (!parse(text, builder)) return false;
  if (!wrapper_key) return true;
  // The member holding the list, when present, was null or an array handed over element by element.
  const Value& root = builder.root();
  return root.is_object();
}

bool read(const Reader&, Value& value, std::string& out) {
  if (!value.is_string()) return false;
  out = std::move(value.get_ref<std::string&>());
  return true;
}

bool read(const Reader&, Value& value, bool& out) {
  if (!value.is_boolean()) return false;
  out = value.get<bool>();
  return true;
}

bool read(const Reader&, Value& value, std::uint64_t& out) {
  // Non-negative integers are unsigned in the tree; a negative one (or -0) is not.
  if (value.type() != value_t::number_unsigned) return false;
  out = value.get<std::uint64_t>();
  return true;
}

bool read(const Reader&, Value& value, std::int64_t& out) {
  if (value.type() == value_t::number_unsigned) {
    const auto v = value.get<std::uint64_t>();
    if (v > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return false;
    out = static_cast<std::int64_t>(v);
    return true;
  }
  // The parser gives a signed 0 only for the text -0, which the rules refuse.
  if (value.type() != value_t::number_integer || value.get<std::int64_t>() == 0) return false;
  out = value.get<std::int64_t>();
  return true;
}

bool read(const Reader& reader, Value& value, std::int32_t& out) {
  std::int64_t wide = 0;
  if (!read(reader, value, wide) || wide < std::numeric_limits<std::int32_t>::min() ||
      wide > std::numeric_limits<std::int32_t>::max()) {
    return false;
  }
  out = static_cast<std::int32_t>(wide);
  return true;
}

}  // namespace vexa::containers::json
