#pragma once
// Plain, slow models of what the tools read, for the fuzz targets to
// compare the real code against.

#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#define FUZZ_CHECK(condition)                                                                      \
  do {                                                                                             \
    if (!(condition))                                                                              \
      std::abort();                                                                                \
  } while (0)

namespace fuzz {

/// The text as the tools read it: cut at the first Ctrl-Z, each CR LF as LF.
std::string as_read(std::string_view text);

/// The lines of a text as read, without their newlines, each cut to 1023
/// characters; a text that does not end in a newline still ends in a line.
std::vector<std::string> whole_lines(std::string_view text);

/// The pieces of at most 1023 characters, newline included, in which the
/// cutter and the reducer read a text.
std::vector<std::string> line_pieces(std::string_view text);

/// The first field of a line: up to its first comma.
std::string_view first_field(std::string_view line);

/// A selector of the cutter: '+' or '-', and the key it names.
struct CutSelector {
  char sign;
  std::string key;
};

/// What the cutter writes for `nodelist` and `selectors`, taken one piece at
/// a time by the rules of the cut, with every line end written CR LF.
std::string cut(const std::vector<CutSelector>& selectors, std::string_view nodelist);

}  // namespace fuzz
