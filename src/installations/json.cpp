// Writing and reading the JSON forms of the record. nlohmann's writer already
// escapes exactly as the file needs (short escapes for \b \f \n \r \t, other
// controls as lower-case \u00XX, U+007F and non-ASCII unescaped). The reader
// follows nlohmann's parser event by event and adds the refusals nlohmann
// would let pass.
#include "installations/json.h"

#include <exception>
#include <string>
#include <utility>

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

// Builds the record from the parser's events, without a document tree: a
// member that is skipped is only counted through, so however deep or large
// it is, it costs no memory. Every refusal stops the parser with its reason,
// the parser's own errors included (a number beyond what a double holds, for
// instance), so no failure leaves as an exception.
class RecordReader : public nlohmann::json_sax<json> {
 public:
  Result<Installations> result() && {
    if (!error_.empty()) return Error{std::move(error_)};
    return std::move(record_);
  }

  bool null() override { return scalar(Value::null, nullptr); }
  bool boolean(bool) override { return scalar(Value::other, nullptr); }
  bool number_integer(number_integer_t) override { return scalar(Value::other, nullptr); }
  bool number_unsigned(number_unsigned_t) override { return scalar(Value::other, nullptr); }
  bool number_float(number_float_t, const string_t&) override {
    return scalar(Value::other, nullptr);
  }
  bool string(string_t& text) override { return scalar(Value::text, &text); }
  bool binary(binary_t&) override { return scalar(Value::other, nullptr); }

  bool start_object(std::size_t) override { return open(/*array=*/false); }
  bool start_array(std::size_t) override { return open(/*array=*/true); }
  bool end_object() override { return close(); }
  bool end_array() override { return close(); }

  bool key(string_t& name) override {
    if (skipping_ > 0) return true;  // a name inside a skipped member
    slot_ = Slot::skipped;
    if (name == "list") slot_ = Slot::list;
    if (name == "last") slot_ = Slot::last;
    if (name == "standard") slot_ = Slot::standard;
    if (slot_ == Slot::skipped) return true;
    const auto bit = 1u << static_cast<unsigned>(slot_);
    if (seen_ & bit) return fail("member \"" + name + "\" given twice");
    seen_ |= bit;
    return true;
  }

  bool parse_error(std::size_t, const std::string&,
                   const nlohmann::detail::exception& error) override {
    return fail(error.what());
  }

 private:
  enum class Value { null, text, other };
  // What a value directly inside the outer object or array stands for.
  enum class Slot : unsigned { list, last, standard, skipped, beyond };
  enum class Form { none, object, array };

  bool fail(std::string reason) {
    if (error_.empty()) error_ = std::move(reason);
    return false;
  }

  // The slot of the value that starts now directly inside the outer value:
  // named by the member's key, or by the element's position.
  Slot take_slot() {
    if (form_ == Form::object) return slot_;
    const std::size_t index = elements_++;
    return index < 3 ? static_cast<Slot>(index) : Slot::beyond;
  }

  static std::string_view name_of(Slot slot) { return slot == Slot::last ? "last" : "standard"; }

  bool scalar(Value value, std::string* text) {
    if (skipping_ > 0) return true;
    if (form_ == Form::none) return fail("neither an object nor an array");
    if (in_list_) {
      if (value != Value::text) return fail("an entry of \"list\" is not a string");
      record_.list.push_back(std::move(*text));
      return true;
    }
    const Slot slot = take_slot();
    switch (slot) {
      case Slot::list:
        return fail("\"list\" is not an array");
      case Slot::last:
      case Slot::standard: {
        if (value == Value::other)
          return fail("\"" + std::string(name_of(slot)) + "\" is neither a string nor null");
        auto& field = slot == Slot::last ? record_.last : record_.standard;
        if (value == Value::text) field = std::move(*text);
        return true;
      }
      case Slot::skipped:
        return true;
      case Slot::beyond:
        break;
    }
    return fail("the array form needs exactly three elements");
  }

  bool open(bool array) {
    if (skipping_ > 0) {
      ++skipping_;
      return true;
    }
    if (form_ == Form::none) {
      form_ = array ? Form::array : Form::object;
      return true;
    }
    if (in_list_) return fail("an entry of \"list\" is not a string");
    const Slot slot = take_slot();
    switch (slot) {
      case Slot::list:
        if (!array) return fail("\"list\" is not an array");
        in_list_ = true;
        has_list_ = true;
        return true;
      case Slot::last:
      case Slot::standard:
        return fail("\"" + std::string(name_of(slot)) + "\" is neither a string nor null");
      case Slot::skipped:
        skipping_ = 1;
        return true;
      case Slot::beyond:
        break;
    }
    return fail("the array form needs exactly three elements");
  }

  bool close() {
    if (skipping_ > 0) {
      --skipping_;
      return true;
    }
    if (in_list_) {
      in_list_ = false;
      return true;
    }
    // The outer value ends.
    if (form_ == Form::array && elements_ != 3)
      return fail("the array form needs exactly three elements");
    if (form_ == Form::object && !has_list_) return fail("no member \"list\"");
    return true;
  }

  Installations record_;
  std::string error_;
  Form form_ = Form::none;
  Slot slot_ = Slot::skipped;   // of the member whose name came last
  std::size_t elements_ = 0;    // of the array form so far
  unsigned seen_ = 0;           // the slots named so far, one bit each
  bool in_list_ = false;        // between the brackets of the list
  bool has_list_ = false;
  std::size_t skipping_ = 0;    // open brackets inside a skipped value
};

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

  RecordReader reader;
  try {
    // Strict: the value must be followed by nothing but whitespace.
    json::sax_parse(bytes.begin(), bytes.end(), &reader, json::input_format_t::json,
                    /*strict=*/true);
  } catch (const std::exception& error) {
    // Only running out of memory is left to throw; it refuses the file too.
    return Error{error.what()};
  }
  return std::move(reader).result();
}

}  // namespace installations
