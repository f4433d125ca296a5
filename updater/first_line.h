#pragma once
// What MENDO reads from the first line of a nodelist or nodediff: its date
// and day number, its check value and a digest of it. A first line is read as it streams, in
// pieces, so that its length costs no memory.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/nodelist/nodelist_crc.h"

namespace updater {

/// A calendar date; later dates compare greater.
struct Date {
  int year = 0;
  int month = 0;
  int day = 0;
  auto operator<=>(const Date&) const = default;
};

/// Whether the calendar has that day (no 30 February; 29 February in leap
/// years only).
bool is_calendar_date(int year, int month, int day);
/// The day of the year, 1 to 366.
int day_of_year(Date date);

/// Identifies a line by its length and two independent 64-bit hashes: lines
/// of equal digests are taken for equal only where a match by chance would
/// cost nothing; a nodediff is fitted to a list byte by byte.
struct LineDigest {
  std::uint64_t length = 0;
  std::uint64_t hash_a = 0;
  std::uint64_t hash_b = 0;
  bool operator==(const LineDigest&) const = default;
};

/// Takes one line in pieces (without its line end) and finds in it the first
/// date written "<Month> <day>, <year>" (an English month name in any case, a
/// day of 1 to 31 in one or two digits, a four-digit year), the three digits
/// after the first "Day number ", and whether it ends in a check value
/// (" : " and one to five digits).
class FirstLineScan {
public:
  FirstLineScan();
  /// The next bytes of the line.
  void feed(std::string_view piece);
  /// The line has ended; the answers below hold from now on.
  void finish();

  /// A date was found and the calendar has it.
  bool has_date() const { return date_found_ && date_valid_; }
  Date date() const { return date_; }
  bool has_day_number() const { return day_number_found_; }
  /// The three digits after "Day number ", as written.
  std::string_view day_number() const { return std::string_view(day_number_, 3); }
  bool has_check_value() const { return crc_.has_value(); }
  std::uint16_t check_value() const { return crc_.first_line_value(); }
  LineDigest digest() const { return digest_; }

private:
  // The longest text a match needs to look at from its first byte on, and
  // the window that holds what is not yet looked at.
  static constexpr std::size_t date_room = 19;  // "September 30, 2026" and one more
  static constexpr std::size_t day_room = 14;   // "Day number 362"
  static constexpr std::size_t window_size = 256;

  // Looks at every position of the window that can be told now; at the end
  // of the line, at all of them.
  void scan(bool at_end);
  bool date_at(std::size_t at, std::size_t available);
  bool day_number_at(std::size_t at, std::size_t available);

  char window_[window_size];
  std::size_t filled_ = 0;
  // The byte before the window's first, or 0 at the start of the line.
  char before_ = 0;
  bool date_found_ = false;
  bool date_valid_ = false;
  Date date_;
  bool day_number_found_ = false;
  char day_number_[3] = {};
  nl::NodelistCrc crc_;
  LineDigest digest_;
};

}  // namespace updater
