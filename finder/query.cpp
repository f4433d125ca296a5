/*
 * Reads the command line into a query and holds the comparisons the pass makes with it.
 * read_arguments takes each argument as an option, a key=text term or an address pattern, and what
 * is none of these as text to be looked for in name, place and sysop. The first argument that
 * cannot be read ends the reading with bad_argument. Texts are folded once here, so field_holds
 * folds only the entry's side, while same_ignoring_case folds both of its sides.
 */
#include "finder/query.h"

#include <cstring>

#include "common/frame/frame.h"
#include "common/text/printable_name.h"

namespace finder {

namespace {

bool is_pattern_byte(char c) { return (c >= '0' && c <= '9') || std::strchr("*:/.", c) != nullptr; }

// The digits are checked but not converted, so a number of any length passes and leading zeros
// stay.
bool is_digits(std::string_view text) {
  if (text.empty())
    return false;
  for (char c : text)
    if (c < '0' || c > '9')
      return false;
  return true;
}

// A zone, net or node of a pattern: digits, or "*" alone.
bool is_component(std::string_view text) { return text == "*" || is_digits(text); }

// The node part of a pattern, "F" or "F.P".
bool read_node(std::string_view text, AddressPattern* pattern) {
  // "7.2" gives node 7 and point 2. "7." is refused because is_digits takes no empty text, but
  // "*.1" passes, as the node may be "*".
  std::size_t dot = text.find('.');
  if (dot != std::string_view::npos) {
    pattern->point = text.substr(dot + 1);
    text = text.substr(0, dot);
    if (!is_digits(pattern->point))
      return false;
  }
  pattern->node = text;
  return is_component(text);
}

struct NamedKeyword {
  const char* value;
  KeywordTerm term;
};
constexpr NamedKeyword keyword_values[] = {
    {"zone", KeywordTerm::zone}, {"region", KeywordTerm::region}, {"host", KeywordTerm::host},
    {"hub", KeywordTerm::hub},   {"pvt", KeywordTerm::pvt},       {"hold", KeywordTerm::hold},
    {"down", KeywordTerm::down}, {"node", KeywordTerm::node},
};

struct NamedField {
  const char* key;
  TextField field;
};
constexpr NamedField text_keys[] = {
    {"name", TextField::name},
    {"place", TextField::place},
    {"sysop", TextField::sysop},
    {"phone", TextField::phone},
    {"text", TextField::any_of_name_place_sysop},
};

TextTerm text_term(TextField field, std::string_view text) {
  TextTerm term{field, std::string(text)};
  for (char& c : term.folded)
    c = folded(c);
  return term;
}

// A key=text term into the query; false for an unknown key or value, or an
// empty text.
bool take_key_term(std::string_view argument, Query* query) {
  // The caller has made sure that there is a "=". Only the first one divides, so "name=a=b" looks
  // for "a=b".
  std::size_t equals = argument.find('=');
  std::string_view key = argument.substr(0, equals);
  std::string_view text = argument.substr(equals + 1);
  if (text.empty())
    return false;
  if (same_ignoring_case(key, "flag")) {
    // A colon in the text asks for the whole flag to be compared; without one, flag_matches
    // compares only what stands before the flag's own colon.
    query->flags.push_back({text, text.find(':') != std::string_view::npos});
    return true;
  }
  if (same_ignoring_case(key, "keyword")) {
    for (const NamedKeyword& named : keyword_values) {
      if (same_ignoring_case(text, named.value)) {
        // terms_match wants each keyword to fit, and an entry has one kind, so two different
        // keywords together find nothing.
        query->keywords.push_back(named.term);
        return true;
      }
    }
    return false;
  }
  for (const NamedField& named : text_keys) {
    if (same_ignoring_case(key, named.key)) {
      query->texts.push_back(text_term(named.field, text));
      return true;
    }
  }
  return false;
}

// The term as the echo shows it: in double quotes when it holds a blank,
// each control byte as "?".
void echo_term(std::string_view term, std::string* echo) {
  bool quoted = term.find(' ') != std::string_view::npos;
  if (quoted)
    *echo += '"';
  *echo += nl::printable_name(term);
  if (quoted)
    *echo += '"';
  *echo += ' ';
}

}  // namespace

bool Query::exact_addresses_only() const {
  // An empty pattern list must give false: all_found compares the count of listed patterns with
  // the size of the list, and 0 == 0 would end the pass before its first line.
  if (patterns.empty() || !texts.empty() || !flags.empty() || !keywords.empty())
    return false;
  for (const AddressPattern& pattern : patterns)
    if (!pattern.exact)
      return false;
  return true;
}

// Returning true with `is_address` false means that the argument is no address and may be taken as
// text, as with "Berlin". Returning false means that it looks like an address but is malformed, as
// with a bare "5020".
bool read_address_pattern(std::string_view argument, AddressPattern* pattern, bool* is_address) {
  std::size_t at = argument.find('@');
  std::string_view head = argument.substr(0, at);
  *is_address = !head.empty();
  for (char c : head)
    *is_address = *is_address && is_pattern_byte(c);
  if (!*is_address)
    return true;
  *pattern = AddressPattern{};
  pattern->written = argument;
  if (at != std::string_view::npos) {
    // The domain is kept but not checked beyond being there, and pattern_matches does not compare
    // it.
    pattern->domain = argument.substr(at + 1);
    if (pattern->domain.empty())
      return false;
  }
  std::size_t colon = head.find(':');
  std::string_view rest = head;
  // Without a zone any zone will do, so "5020/7" is valid but not exact.
  pattern->zone = "*";
  if (colon != std::string_view::npos) {
    pattern->zone = head.substr(0, colon);
    rest = head.substr(colon + 1);
    if (!is_component(pattern->zone))
      return false;
  }
  std::size_t slash = rest.find('/');
  if (slash == std::string_view::npos) {
    // Z:N is the net's, region's or zone's own entry; a bare N is no pattern.
    if (colon == std::string_view::npos)
      return false;
    pattern->net = rest;
    pattern->node = "0";
  } else {
    // Divides at the first slash only; the node part of "2:50/3/4" is then "3/4", which read_node
    // refuses.
    pattern->net = rest.substr(0, slash);
    if (!read_node(rest.substr(slash + 1), pattern))
      return false;
  }
  if (!is_component(pattern->net))
    return false;
  // The point plays no part: "2:5020/7.2" is exact, and the pass looks for node 7.
  pattern->exact = is_digits(pattern->zone) && is_digits(pattern->net) && is_digits(pattern->node);
  return true;
}

ArgumentsRead read_arguments(int argc, char** argv) {
  ArgumentsRead read;
  bool any_term = false;
  // Returns a copy of what was read so far, so options taken before the bad argument are still set
  // in it.
  auto bad = [&read] {
    read.result = ArgumentsResult::bad_argument;
    return read;
  };
  for (int i = 1; i < argc; ++i) {
    std::string_view argument = argv[i];
    // Tested before all else, so a text that begins with "-" can be given only behind a key, as in
    // "name=-x".
    if (argument.starts_with('-')) {
      switch (nl::option_letter(argv[i])) {
      case 'q': read.quiet = 1; break;
      case 'f': read.form = OutputForm::full; break;
      case 'j': read.form = OutputForm::json; break;
      case 'c':
        // The path must follow the letter within the same argument; a bare "-c" has nothing behind
        // it.
        if (argument.size() == 2)
          return bad();
        read.config_path = argv[i] + 2;
        break;
      default: return bad();
      }
      continue;
    }
    // Comes before the address and text cases, so an argument with "=" and an unknown key is an
    // error and not a text to look for.
    if (argument.find('=') != std::string_view::npos) {
      if (!take_key_term(argument, &read.query))
        return bad();
    } else {
      AddressPattern pattern;
      bool is_address = false;
      if (!read_address_pattern(argument, &pattern, &is_address))
        return bad();
      if (is_address)
        read.query.patterns.push_back(pattern);
      else if (argument.empty())
        return bad();
      else
        read.query.texts.push_back(text_term(TextField::any_of_name_place_sysop, argument));
    }
    any_term = true;
    echo_term(argument, &read.echo);
  }
  // Options alone name nothing to find, so at least one term is required.
  if (!any_term)
    return bad();
  return read;
}

// `folded_text` must be folded already and not empty, since its first byte is read at once; both
// places that build text terms refuse an empty text.
bool field_holds(std::string_view field, std::string_view folded_text) {
  if (folded_text.size() > field.size())
    return false;
  const char first = folded_text[0];
  // The length test above keeps this subtraction from wrapping. For "cow" in "Moscow" it gives 6 -
  // 3 = 3, the very place where the match begins.
  const std::size_t last_start = field.size() - folded_text.size();
  for (std::size_t at = 0; at <= last_start; ++at) {
    if (folded(field[at]) != first)
      continue;
    std::size_t i = 1;
    while (i < folded_text.size() && folded(field[at + i]) == folded_text[i])
      ++i;
    if (i == folded_text.size())
      return true;
  }
  return false;
}

// Only the letters A to Z are folded; other bytes, those from 0x80 up included, must be equal as
// they stand.
bool same_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size())
    return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z')
      x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z')
      y = static_cast<char>(y - 'A' + 'a');
    if (x != y)
      return false;
  }
  return true;
}

}  // namespace finder
