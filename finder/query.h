#pragma once
// TROVO's command line read into one value: the options, and the query's
// terms (address patterns, key=text terms and plain texts) in the order
// given, with the text of the echo.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace finder {

/// The three forms of output: a line a entry, a block a entry, JSON Lines.
enum class OutputForm { plain, full, json };

/// An address pattern: zone, net and node each as written, or "*" for any.
struct AddressPattern {
  std::string_view written;  // the argument as given
  std::string_view zone, net, node;
  std::string_view point;   // the point after ".", empty when none
  std::string_view domain;  // after "@", empty when none
  /// Zone, net and node all given as numbers: the pattern names one entry.
  bool exact = false;
};

/// The fields a text term is looked for in.
enum class TextField { name, place, sysop, phone, any_of_name_place_sysop };

/// A text looked for anywhere in a field, ASCII letters in either case, an
/// underscore and a blank as the same.
struct TextTerm {
  TextField field;
  /// The text with its capitals as small letters and underscores as blanks.
  std::string folded;
};

/// A flag by its name (the part before its first ":"), or, when the text
/// holds a ":", by the whole flag; either without regard to case.
struct FlagTerm {
  std::string_view text;
  bool whole_flag = false;
};

/// The keyword values of keyword=, "node" standing for an empty first field.
enum class KeywordTerm { zone, region, host, hub, pvt, hold, down, node };

/// The terms of a query. An entry is found when it matches every text, flag
/// and keyword term and, when there are address patterns, one of them.
struct Query {
  std::vector<AddressPattern> patterns;
  std::vector<TextTerm> texts;
  std::vector<FlagTerm> flags;
  std::vector<KeywordTerm> keywords;

  /// True when every term is an exact address pattern: the pass may stop
  /// once each has been found.
  bool exact_addresses_only() const;
};

/// What reading the arguments came to.
enum class ArgumentsResult { taken, bad_argument };

/// TROVO's command line as read, for its entry to hand on. The views point
/// into `argv`.
struct ArgumentsRead {
  ArgumentsResult result = ArgumentsResult::taken;
  Query query;
  /// Each term as written and a blank, in the order given; a term holding a
  /// blank in double quotes, each control byte as "?".
  std::string echo;
  OutputForm form = OutputForm::plain;
  short quiet = 0;
  /// The path after the last -C; null when none was given.
  const char* config_path = nullptr;
};

/// Takes the arguments after the program name; a bad one, or no term at
/// all, is bad_argument. Throws std::bad_alloc when the terms cannot be held.
[[nodiscard]] ArgumentsRead read_arguments(int argc, char** argv);

/// Reads `argument` as an address pattern: false when it has the form of one
/// (digits, "*", ":", "/" and ".", with an "@domain" tail) but is no valid
/// pattern. `is_address` tells whether it has that form at all.
bool read_address_pattern(std::string_view argument, AddressPattern* pattern, bool* is_address);

/// Whether the folded text of a TextTerm occurs in `field`.
bool field_holds(std::string_view field, std::string_view folded_text);

/// A byte as text terms compare it: an ASCII capital as its small letter,
/// an underscore as a blank, any other byte as it is.
inline char folded(char c) {
  if (c >= 'A' && c <= 'Z')
    return static_cast<char>(c - 'A' + 'a');
  return c == '_' ? ' ' : c;
}

/// Whether two texts are the same but for the case of ASCII letters.
bool same_ignoring_case(std::string_view a, std::string_view b);

}  // namespace finder
