/*
 * Checks names and matches patterns byte by byte, without allocating; the matcher and the prefix
 * test share one ASCII case fold.
 */
#include "platform/dos_name.h"

namespace platform {

namespace {

// DOS folds only the ASCII letters; other bytes compare as they are.
char fold(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

bool is_dos_name(std::string_view name) {
  std::size_t dot = name.find('.');
  std::string_view base = name.substr(0, dot);
  if (base.empty() || base.size() > 8)
    return false;
  if (dot == std::string_view::npos)
    return true;
  std::string_view extension = name.substr(dot + 1);
  // An empty extension passes, so "ABC." is accepted, while "A.B.C" fails on its second dot.
  return extension.size() <= 3 && extension.find('.') == std::string_view::npos;
}

bool matches_dos_pattern(std::string_view pattern, std::string_view name) {
  // Greedy match with one point to return to: the last "*" seen.
  std::size_t p = 0, n = 0;
  std::size_t star = std::string_view::npos, star_n = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      star_n = n;
    } else if (p < pattern.size() && (pattern[p] == '?' || fold(pattern[p]) == fold(name[n]))) {
      ++p;
      ++n;
    } else if (star != std::string_view::npos) {
      // Lets the last "*" take one more character and retries: "*.1" on "a.b.1" fails at "b", then
      // matches from the second dot.
      p = star + 1;
      n = ++star_n;
    } else {
      return false;
    }
  }
  // Trailing stars may stand for nothing; any other pattern character left over means no match.
  while (p < pattern.size() && pattern[p] == '*')
    ++p;
  return p == pattern.size();
}

bool begins_any_case(std::string_view name, std::string_view prefix) {
  if (name.size() < prefix.size())
    return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (fold(name[i]) != fold(prefix[i]))
      return false;
  }
  return true;
}

}  // namespace platform
