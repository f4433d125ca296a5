/*
 * Turns a JSON text into a tree of JsonValue by recursive descent. parse_json runs a Reader over
 * the text; read_value looks at the next character and hands over to the reader for that kind,
 * which calls read_value again for nested values. They share one cursor, at_, that only moves
 * forward. The first fault returns false up through every caller, and document() then drops the
 * half-filled tree and gives nullopt.
 */
#pragma once
// A strict reader of one JSON text, for the tests of TROVO -Json: it refuses
// anything RFC 8259 does not allow (raw control bytes in a string, bytes
// that are no UTF-8, a lone surrogate, trailing text), and keeps an
// object's members in the order written.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace testing_support {

// `kind` says which of the other fields count; the rest keep their defaults.
struct JsonValue {
  enum class Kind { null, boolean, number, string, array, object } kind = Kind::null;
  bool boolean = false;
  std::string text;  // a number as written; a string with each code point
                     // below 256 as that byte, others as UTF-8
  std::vector<JsonValue> items;
  /// An object's members, names and values in the order written.
  std::vector<std::string> names;
  // Runs parallel to `names`: values[i] belongs to names[i], so both must grow together.
  std::vector<JsonValue> values;

  /// The member `name`; a null value when there is none.
  const JsonValue& operator[](std::string_view name) const {
    // Static because a reference to it is returned; a chain of lookups through missing names
    // therefore ends in null.
    static const JsonValue none;
    // A name written twice is kept twice, and the first one is found here.
    for (std::size_t i = 0; i < names.size(); ++i)
      if (names[i] == name)
        return values[i];
    return none;
  }
  std::vector<std::string> member_names() const { return names; }
};

namespace json_detail {

// Holds only a view, so the text must outlive the Reader.
class Reader {
public:
  explicit Reader(std::string_view text) : text_(text) {}

  std::optional<JsonValue> document() {
    JsonValue value;
    if (!read_value(&value, 0))
      return std::nullopt;
    skip_blanks();
    // Only blanks may follow the value: "1 2" fails here.
    if (at_ != text_.size())
      return std::nullopt;
    return value;
  }

private:
  bool more() const { return at_ < text_.size(); }
  // Call only when more() is true.
  char peek() const { return text_[at_]; }
  void skip_blanks() {
    while (more() && (peek() == ' ' || peek() == '\t' || peek() == '\n' || peek() == '\r'))
      ++at_;
  }
  // Skips blanks first, and they stay skipped even when `c` is not there.
  bool take(char c) {
    skip_blanks();
    if (!more() || peek() != c)
      return false;
    ++at_;
    return true;
  }
  // Skips no blanks, which the second half of a surrogate pair relies on. Near the end substr
  // gives a shorter piece, which simply does not match.
  bool word(std::string_view w) {
    if (text_.substr(at_, w.size()) != w)
      return false;
    at_ += w.size();
    return true;
  }

  bool read_value(JsonValue* value, int depth) {
    // Bounds the recursion: the outermost value has depth 0, so 65 nested arrays are read and a
    // 66th is refused.
    if (depth > 64)
      return false;
    skip_blanks();
    if (!more())
      return false;
    char c = peek();
    if (c == '{')
      return read_object(value, depth);
    if (c == '[')
      return read_array(value, depth);
    if (c == '"') {
      value->kind = JsonValue::Kind::string;
      return read_string(&value->text);
    }
    // Nothing to set, as the callers pass a fresh value whose kind is already null.
    if (word("null"))
      return true;
    if (word("true") || word("false")) {
      value->kind = JsonValue::Kind::boolean;
      // Both words end in 'e'; the letter before it decides, 'u' in "true" and 's' in "false".
      value->boolean = text_[at_ - 1] == 'e' && text_[at_ - 2] == 'u';
      return true;
    }
    return read_number(value);
  }

  bool read_object(JsonValue* value, int depth) {
    value->kind = JsonValue::Kind::object;
    ++at_;
    if (take('}'))
      return true;
    // A comma demands another member, so {"a":1,} fails at the missing quote.
    do {
      skip_blanks();
      std::string key;
      if (!more() || peek() != '"' || !read_string(&key) || !take(':'))
        return false;
      JsonValue member;
      if (!read_value(&member, depth + 1))
        return false;
      value->names.push_back(std::move(key));
      value->values.push_back(std::move(member));
    } while (take(','));
    return take('}');
  }

  bool read_array(JsonValue* value, int depth) {
    value->kind = JsonValue::Kind::array;
    ++at_;
    if (take(']'))
      return true;
    // After a comma read_value must succeed, so in [1,] the bracket reaches read_number and is
    // refused.
    do {
      JsonValue item;
      if (!read_value(&item, depth + 1))
        return false;
      value->items.push_back(std::move(item));
    } while (take(','));
    return take(']');
  }

  // False when there is not even one digit, which refuses "1." and "1e".
  bool digits() {
    std::size_t start = at_;
    while (more() && peek() >= '0' && peek() <= '9')
      ++at_;
    return at_ > start;
  }

  bool read_number(JsonValue* value) {
    std::size_t start = at_;
    if (more() && peek() == '-')
      ++at_;
    // A leading zero stands alone: of "012" only "0" is taken, and the caller then refuses the
    // "12" left over.
    if (more() && peek() == '0')
      ++at_;
    else if (!digits())
      return false;
    if (more() && peek() == '.') {
      ++at_;
      if (!digits())
        return false;
    }
    if (more() && (peek() == 'e' || peek() == 'E')) {
      ++at_;
      if (more() && (peek() == '+' || peek() == '-'))
        ++at_;
      if (!digits())
        return false;
    }
    value->kind = JsonValue::Kind::number;
    // Kept as written, so "1.50" stays "1.50" and nothing is rounded.
    value->text = std::string(text_.substr(start, at_ - start));
    return true;
  }

  bool hex4(unsigned* code) {
    if (at_ + 4 > text_.size())
      return false;
    *code = 0;
    for (int i = 0; i < 4; ++i) {
      char c = text_[at_++];
      // 16 marks a character that is no hex digit, since real digits stop at 15.
      unsigned d = c >= '0' && c <= '9'   ? static_cast<unsigned>(c - '0')
                   : c >= 'a' && c <= 'f' ? static_cast<unsigned>(c - 'a' + 10)
                   : c >= 'A' && c <= 'F' ? static_cast<unsigned>(c - 'A' + 10)
                                          : 16u;
      if (d == 16)
        return false;
      *code = *code * 16 + d;
    }
    return true;
  }

  static void put_utf8(unsigned code, std::string* out) {
    if (code < 0x100) {
      out->push_back(static_cast<char>(code));
    } else if (code < 0x800) {
      out->push_back(static_cast<char>(0xc0 | (code >> 6)));
      out->push_back(static_cast<char>(0x80 | (code & 0x3f)));
    } else if (code < 0x10000) {
      out->push_back(static_cast<char>(0xe0 | (code >> 12)));
      out->push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3f)));
      out->push_back(static_cast<char>(0x80 | (code & 0x3f)));
    } else {
      out->push_back(static_cast<char>(0xf0 | (code >> 18)));
      out->push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3f)));
      out->push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3f)));
      out->push_back(static_cast<char>(0x80 | (code & 0x3f)));
    }
  }

  // One UTF-8 sequence of raw bytes, well formed and shortest.
  bool raw_utf8(std::string* out) {
    auto u = static_cast<unsigned char>(text_[at_]);
    // The high bits of the first byte give the length; 0 stands for a byte that cannot start a
    // sequence.
    std::size_t length = u < 0x80         ? 1
                         : (u >> 5) == 6  ? 2
                         : (u >> 4) == 14 ? 3
                         : (u >> 3) == 30 ? 4
                                          : 0;
    if (length == 0 || at_ + length > text_.size())
      return false;
    // The mask keeps the payload bits of the first byte: 0x1f for length 2, 0x0f for 3, 0x07 for
    // 4.
    unsigned code = length == 1 ? u : u & (0x7f >> length);
    for (std::size_t i = 1; i < length; ++i) {
      auto c = static_cast<unsigned char>(text_[at_ + i]);
      if ((c >> 6) != 2)
        return false;
      code = code << 6 | (c & 0x3f);
    }
    // The least code point each length may carry, indexed by length. C0 80 decodes to 0, below
    // 0x80, and is refused as overlong.
    static const unsigned least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < least[length] || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff))
      return false;
    out->append(text_.substr(at_, length));
    at_ += length;
    return true;
  }

  // Expects the cursor on the opening quote and leaves it just past the closing one.
  bool read_string(std::string* out) {
    ++at_;
    while (more()) {
      auto c = static_cast<unsigned char>(peek());
      if (c == '"') {
        ++at_;
        return true;
      }
      if (c < 0x20)
        return false;
      if (c != '\\') {
        if (!raw_utf8(out))
          return false;
        continue;
      }
      ++at_;
      if (!more())
        return false;
      char e = text_[at_++];
      switch (e) {
      case '"': out->push_back('"'); break;
      case '\\': out->push_back('\\'); break;
      case '/': out->push_back('/'); break;
      case 'b': out->push_back('\b'); break;
      case 'f': out->push_back('\f'); break;
      case 'n': out->push_back('\n'); break;
      case 'r': out->push_back('\r'); break;
      case 't': out->push_back('\t'); break;
      case 'u': {
        unsigned code;
        if (!hex4(&code))
          return false;
        // A low surrogate is valid only after a high one, and that case is consumed below.
        if (code >= 0xdc00 && code <= 0xdfff)
          return false;
        if (code >= 0xd800 && code <= 0xdbff) {
          unsigned low;
          if (!word("\\u") || !hex4(&low) || low < 0xdc00 || low > 0xdfff)
            return false;
          code = 0x10000 + ((code - 0xd800) << 10) + (low - 0xdc00);
        }
        put_utf8(code, out);
        break;
      }
      default: return false;
      }
    }
    // The text ended before a closing quote.
    return false;
  }

  std::string_view text_;
  // Never passes text_.size(), or substr in word() would throw.
  std::size_t at_ = 0;
};

}  // namespace json_detail

/// The value of `text`, one JSON text; nullopt when it is not valid JSON.
inline std::optional<JsonValue> parse_json(std::string_view text) {
  // The result owns copies of its strings, so `text` may go away afterwards.
  return json_detail::Reader(text).document();
}

}  // namespace testing_support
