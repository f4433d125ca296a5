/*
 * Picks a date, a day number, a check value and a digest out of one line that arrives in pieces of
 * any size. feed() brings the sum and the digest up to date, then copies the bytes through a fixed
 * window, where scan() tries both searches at each position with enough bytes after it. finish()
 * tries the positions still waiting and must come last.
 */
#include "updater/first_line.h"

#include <chrono>
#include <cstring>

namespace updater {

namespace {

constexpr const char* month_names[12] = {"january",   "february", "march",    "april",
                                         "may",       "june",     "july",     "august",
                                         "september", "october",  "november", "december"};

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
char small(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The day in the calendar of the standard library; the range of each part
// is checked first, since a day or month out of range would wrap there.
std::chrono::year_month_day calendar(int year, int month, int day) {
  return std::chrono::year{year} / month / day;
}

}  // namespace

bool is_calendar_date(int year, int month, int day) {
  return year >= 0 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 && day <= 31 &&
         calendar(year, month, day).ok();
}

int day_of_year(Date date) {
  // Days since 1 January, plus one: 1 March 2026 is 59 days on, so 60; in 2024 it is 61. The date
  // must exist, as 30 February would run on into March.
  const std::chrono::sys_days day{calendar(date.year, date.month, date.day)};
  const std::chrono::sys_days first{calendar(date.year, 1, 1)};
  return static_cast<int>((day - first).count()) + 1;
}

FirstLineScan::FirstLineScan() {
  digest_.hash_a = 14695981039346656037ull;
  digest_.hash_b = 0x9E3779B97F4A7C15ull;
}

void FirstLineScan::feed(std::string_view piece) {
  crc_.feed(piece.data(), piece.size());
  digest_.length += piece.size();
  for (char c : piece) {
    // Unsigned, since a negative char would widen with its upper bits set and change both hashes.
    auto byte = static_cast<unsigned char>(c);
    digest_.hash_a = (digest_.hash_a ^ byte) * 1099511628211ull;
    digest_.hash_b = ((digest_.hash_b << 7) | (digest_.hash_b >> 57)) ^ byte;
    digest_.hash_b *= 0xBF58476D1CE4E5B9ull;
  }
  while (!piece.empty()) {
    // Never zero: scan(false) leaves at most 18 of the 256 bytes behind, so each round takes some
    // and the loop ends.
    std::size_t take = window_size - filled_;
    if (take > piece.size())
      take = piece.size();
    std::memcpy(window_ + filled_, piece.data(), take);
    filled_ += take;
    piece.remove_prefix(take);
    scan(false);
  }
}

void FirstLineScan::finish() {
  scan(true);
  // The line end, so that the check value is read as the line's last bytes.
  crc_.feed("\n", 1);
}

void FirstLineScan::scan(bool at_end) {
  std::size_t at = 0;
  for (; at < filled_; ++at) {
    std::size_t available = filled_ - at;
    // Enough for both searches, as day_room is smaller. A match cut off by the end of a piece
    // stays and is tried again whole.
    if (!at_end && available < date_room)
      break;
    if (!date_found_ && date_at(at, available))
      date_found_ = true;
    if (!day_number_found_ && day_number_at(at, available))
      day_number_found_ = true;
  }
  if (at > 0) {
    // Kept before the move overwrites it, for date_at() at the new position 0.
    before_ = window_[at - 1];
    std::memmove(window_, window_ + at, filled_ - at);
    filled_ -= at;
  }
}

bool FirstLineScan::date_at(std::size_t at, std::size_t available) {
  const char* text = window_ + at;
  char before = at > 0 ? window_[at - 1] : before_;
  // A name counts only at the start of a word: the "may" of "dismay 5, 2026" is refused.
  if (!is_letter(text[0]) || is_letter(before))
    return false;
  for (int month = 0; month < 12; ++month) {
    std::size_t name_size = std::strlen(month_names[month]);
    std::size_t i = 0;
    while (i < name_size && i < available && small(text[i]) == month_names[month][i])
      ++i;
    if (i < name_size || i >= available || text[i] != ' ')
      continue;
    ++i;
    int day = 0;
    std::size_t digits = 0;
    while (digits < 3 && i < available && is_digit(text[i])) {
      day = day * 10 + (text[i] - '0');
      ++digits;
      ++i;
    }
    if (digits == 0 || digits > 2 || day < 1 || day > 31)
      return false;
    if (i + 6 > available || text[i] != ',' || text[i + 1] != ' ')
      return false;
    i += 2;
    int year = 0;
    for (std::size_t end = i + 4; i < end; ++i) {
      if (!is_digit(text[i]))
        return false;
      year = year * 10 + (text[i] - '0');
    }
    // A fifth digit refuses the match. Even after the 18 bytes of "September 30, 2026", date_room
    // leaves this byte to look at.
    if (i < available && is_digit(text[i]))
      return false;
    // A day the calendar lacks still ends the search: after "February 30, 2026" has_date() stays
    // false, whatever date follows.
    date_ = Date{year, month + 1, day};
    date_valid_ = is_calendar_date(year, month + 1, day);
    return true;
  }
  return false;
}

bool FirstLineScan::day_number_at(std::size_t at, std::size_t available) {
  static constexpr std::string_view words = "Day number ";
  if (available < day_room || std::memcmp(window_ + at, words.data(), words.size()) != 0)
    return false;
  const char* digits = window_ + at + words.size();
  if (!is_digit(digits[0]) || !is_digit(digits[1]) || !is_digit(digits[2]))
    return false;
  std::memcpy(day_number_, digits, 3);
  return true;
}

}  // namespace updater
