// Writing and reading the JSON forms of the record. nlohmann's writer already
// escapes exactly as the file needs (short escapes for \b \f \n \r \t, other
// controls as lower-case \u00XX, U+007F and non-ASCII unescaped); the reader
// adds the refusals nlohmann would let pass.
#include "installations/json.h"

#include <set>

namespace installations {
namespace {

using common::Error;
using common::Result;
using nlohmann::json;

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

json optional_text(const std::optional<std::string>& text) {
  return text ? json(*text) : json(nullptr);
}

// Invalid UTF-8 can only reach a record through a caller that builds one by
// hand; it is written as U+FFFD instead of throwing, so writing never fails.
std::string dump(const nlohmann::ordered_json& value, int indent) {
  return value.dump(indent, ' ', false, json::error_handler_t::replace);
}

Result<std::vector<std::string>> read_list(const json& value) {
  if (!value.is_array()) return Error{"\"list\" is not an array"};
  std::vector<std::string> list;
  list.reserve(value.size());
  for (const json& entry : value) {
    if (!entry.is_string()) return Error{"an entry of \"list\" is not a string"};
    list.push_back(entry.get<std::string>());
  }
  return list;
}

Result<std::optional<std::string>> read_optional_text(const json& value, std::string_view name) {
  if (value.is_null()) return std::optional<std::string>();
  if (value.is_string()) return std::optional<std::string>(value.get<std::string>());
  return Error{"\"" + std::string(name) + "\" is neither a string nor null"};
}

Result<Installations> read_parts(const json& list, const json* last, const json* standard) {
  Installations record;
  auto entries = read_list(list);
  if (!entries) return Error{entries.error()};
  record.list = std::move(entries.value());
  if (last) {
    auto text = read_optional_text(*last, "last");
    if (!text) return Error{text.error()};
    record.last = std::move(text.value());
  }
  if (standard) {
    auto text = read_optional_text(*standard, "standard");
    if (!text) return Error{text.error()};
    record.standard = std::move(text.value());
  }
  return record;
}

const json* member(const json& object, const char* name) {
  auto found = object.find(name);
  return found == object.end() ? nullptr : &*found;
}

}  // namespace

nlohmann::ordered_json to_json(const Installations& record) {
  nlohmann::ordered_json value = nlohmann::ordered_json::object();
  value["list"] = record.list;
  value["last"] = optional_text(record.last);
  value["standard"] = optional_text(record.standard);
  return value;
}

std::string to_json_compact(const Installations& record) { return dump(to_json(record), -1); }

std::string to_json_pretty(const Installations& record) { return dump(to_json(record), 2); }

Result<Installations> read_json(std::string_view bytes) {
  // nlohmann skips a byte order mark in front of the value without a word.
  if (bytes.starts_with(kByteOrderMark)) return Error{"byte order mark in front of the value"};
  // nlohmann takes a zero byte for the end of the input and would accept
  // whatever follows it; JSON text has no place for a raw zero byte at all.
  if (bytes.find('\0') != std::string_view::npos) return Error{"zero byte in the text"};

  // nlohmann keeps one of two members with the same name; the parse callback
  // sees every member name of the outer object (depth 1) before that happens.
  std::set<std::string> seen;
  std::string repeated;
  auto watch_names = [&](int depth, json::parse_event_t event, json& parsed) {
    if (event == json::parse_event_t::key && depth == 1 && repeated.empty()) {
      const auto& name = parsed.get_ref<const std::string&>();
      if ((name == "list" || name == "last" || name == "standard") && !seen.insert(name).second)
        repeated = name;
    }
    return true;
  };

  json value;
  try {
    value = json::parse(bytes.begin(), bytes.end(), watch_names);
  } catch (const json::parse_error& error) {
    return Error{error.what()};
  }
  if (!repeated.empty()) return Error{"member \"" + repeated + "\" given twice"};

  if (value.is_object()) {
    const json* list = member(value, "list");
    if (!list) return Error{"no member \"list\""};
    return read_parts(*list, member(value, "last"), member(value, "standard"));
  }
  if (value.is_array()) {
    if (value.size() != 3) return Error{"the array form needs exactly three elements"};
    return read_parts(value[0], &value[1], &value[2]);
  }
  return Error{"neither an object nor an array"};
}

}  // namespace installations
