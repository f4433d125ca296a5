/*
 * Compares and builds the "BASE.nnn" names of lists. named_with_base() is the common test behind
 * the rest: it ignores the case of ASCII letters and makes sure of the dot, so callers may index
 * just past it.
 */
#include "updater/list_name.h"

namespace updater {

namespace {

char small(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

bool named_with_base(std::string_view entry, std::string_view base) {
  // The size is tested first so that the dot's index exists. "nodelist." passes with an empty
  // extension.
  if (entry.size() <= base.size() || entry[base.size()] != '.')
    return false;
  for (std::size_t i = 0; i < base.size(); ++i)
    if (small(entry[i]) != small(base[i]))
      return false;
  return true;
}

std::string written_base(std::string_view start_entry, std::string_view list_base) {
  // Keeps the file's own spelling: "NodeList.355" with the base "nodelist" gives "NodeList".
  if (!start_entry.empty() && named_with_base(start_entry, list_base))
    return std::string(start_entry.substr(0, list_base.size()));
  return std::string(list_base);
}

std::string list_file_name(std::string_view base, std::string_view day_number, Date date) {
  std::string name(base);
  name += '.';
  if (day_number.size() == 3) {
    name += day_number;
    return name;
  }
  int day = day_of_year(date);
  // Keeps leading zeros: day 45 gives '0', '4', '5'.
  name += static_cast<char>('0' + day / 100);
  name += static_cast<char>('0' + day / 10 % 10);
  name += static_cast<char>('0' + day % 10);
  return name;
}

std::string searched_list(const std::vector<std::string>& entries, std::string_view base) {
  std::string_view newest_ext = "000";
  std::string newest;
  for (const std::string& entry : entries) {
    if (!named_with_base(entry, base) || !is_digit(entry[base.size() + 1]))
      continue;
    std::string_view ext = std::string_view(entry).substr(base.size() + 1);
    // Compared as text, so "99" beats "365". `newest_ext` points into `entries`, which outlives
    // it.
    if (ext > newest_ext) {
      newest_ext = ext;
      newest = entry;
    }
  }
  // An extension that reads as zero is no list to the search ("0", "00x").
  for (char c : newest_ext) {
    // Only the highest extension is judged: "007" passes at its 7, while "00x" stops at the x and
    // gives an empty answer.
    if (!is_digit(c))
      break;
    if (c != '0')
      return newest;
  }
  return {};
}

}  // namespace updater
