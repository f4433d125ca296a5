#pragma once
// The pieces nlgen's two writers share: the random source, the check value,
// the invented words the lines are made of, and the calendar of the first
// line.

#include <cstdint>
#include <cstdio>
#include <string_view>

namespace nlgen {

// splitmix64: small, fast and the same everywhere.
class Random {
public:
  explicit Random(std::uint64_t seed) : state_(seed) {}
  std::uint64_t next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }
  /// A value from `low` to `high`, both included.
  unsigned between(unsigned low, unsigned high) {
    return low + static_cast<unsigned>(next() % (high - low + 1));
  }
  /// True `per_mille` times in a thousand.
  bool chance(unsigned per_mille) { return next() % 1000 < per_mille; }
  template <std::size_t N> std::string_view pick(const std::string_view (&words)[N]) {
    return words[next() % N];
  }

private:
  std::uint64_t state_;
};

// CRC-16/XMODEM: polynomial 0x1021, starting at 0, no reflection, no final
// XOR. A byte at a time through a table that the bit-at-a-time rule fills:
// written apart from the tools' own, so that each checks the other, and fast
// enough that summing the list costs less than generating it.
class Crc16 {
public:
  Crc16() {
    for (unsigned byte = 0; byte < 256; ++byte) {
      unsigned crc = byte << 8;
      for (int bit = 0; bit < 8; ++bit)
        crc = crc & 0x8000 ? (crc << 1) ^ 0x1021 : crc << 1;
      table_[byte] = static_cast<std::uint16_t>(crc);
    }
  }
  void update(const char* bytes, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i)
      value_ = static_cast<std::uint16_t>(
          (value_ << 8) ^ table_[(value_ >> 8) ^ static_cast<unsigned char>(bytes[i])]);
  }
  std::uint16_t value() const { return value_; }

private:
  std::uint16_t table_[256];
  std::uint16_t value_ = 0;
};

inline const std::string_view first_names[] = {
    "Ada",  "Bram", "Cora", "Dirk", "Edda", "Finn", "Greta", "Hal",  "Ines",  "Joss",
    "Kaja", "Lars", "Mina", "Nils", "Olga", "Piet", "Rosa",  "Sven", "Tilde", "Udo",
    "Vera", "Wim",  "Xena", "Yuri", "Zora", "Arlo", "Bea",   "Cas",  "Dana",  "Emil"};
inline const std::string_view last_names[] = {
    "Ashgrove",    "Brackwater", "Coldridge", "Dunmere",      "Elmscott", "Fernhill",
    "Gallowmoor",  "Hollowell",  "Ironfield", "Juniper",      "Kettleby", "Larkspur",
    "Marrowfield", "Nettlebed",  "Oakhurst",  "Pennywhistle", "Quarrow",  "Rookham",
    "Saltmarsh",   "Thornbury",  "Underhill", "Vellacott",    "Wexcombe", "Yarrowdale"};
inline const std::string_view system_words[] = {
    "Lantern", "Harbor", "Attic",  "Beacon",   "Cellar",  "Lighthouse", "Orchard", "Workshop",
    "Tavern",  "Mill",   "Bridge", "Crossing", "Outpost", "Junction",   "Signal",  "Relay",
    "Archive", "Den",    "Forge",  "Garden",   "Hearth",  "Lodge",      "Meadow",  "Station"};
inline const std::string_view system_kinds[] = {"BBS",  "Point",   "Board",  "Net",  "Online",
                                                "Link", "Systems", "Mailer", "Node", "Exchange"};
inline const std::string_view towns[] = {
    "Millbrook", "Stonebridge", "Ashford",   "Redcliff",  "Greywater", "Brookhaven",
    "Eastmoor",  "Westfold",    "Northwick", "Southdale", "Fairhaven", "Oldcastle",
    "Newmarsh",  "Highfield",   "Lowtown",   "Kingsbury", "Clearwell", "Windmere"};
inline const std::string_view areas[] = {"NL", "ML", "FI", "SR", "EV", "WK", "OC", "PA"};
inline const std::string_view speeds[] = {"300", "300", "300", "9600", "14400", "33600", "33600"};
inline const std::string_view flag_sets[] = {"CM,XA,IBN",
                                             "XA,IBN",
                                             "CM,IBN,INA:nodes.example.org",
                                             "XW,IBN",
                                             "CM,XX,IBN,ITN",
                                             "XA,V34,IBN",
                                             "CM,XA,V32B,V42B",
                                             "MO,IBN",
                                             "CM,IBN,IVM,U,ENC",
                                             "XA",
                                             "CM,XA,IBN:24555,ITN:60177",
                                             "XX,IFC,IBN"};

/// A day of the proleptic Gregorian calendar.
struct Date {
  int year = 2027, month = 1, day = 1;
};

/// Days since 1 January 1970 (negative before it).
inline std::int64_t days_since_epoch(Date d) {
  const int y = d.year - (d.month <= 2 ? 1 : 0);
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned year_of_era = static_cast<unsigned>(y - era * 400);
  const unsigned month_from_march = static_cast<unsigned>(d.month > 2 ? d.month - 3 : d.month + 9);
  const unsigned day_of_year = (153 * month_from_march + 2) / 5 + static_cast<unsigned>(d.day) - 1;
  const unsigned day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  return era * 146097 + static_cast<std::int64_t>(day_of_era) - 719468;
}

inline Date date_from_days(std::int64_t days) {
  days += 719468;
  const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const unsigned day_of_era = static_cast<unsigned>(days - era * 146097);
  const unsigned year_of_era =
      (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
  const unsigned day_of_year =
      day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  const unsigned month_from_march = (5 * day_of_year + 2) / 153;
  Date d;
  d.day = static_cast<int>(day_of_year - (153 * month_from_march + 2) / 5 + 1);
  d.month = static_cast<int>(month_from_march < 10 ? month_from_march + 3 : month_from_march - 9);
  d.year = static_cast<int>(year_of_era + era * 400) + (d.month <= 2 ? 1 : 0);
  return d;
}

inline bool valid_date(Date d) {
  if (d.year < 1 || d.year > 9999 || d.month < 1 || d.month > 12 || d.day < 1)
    return false;
  return date_from_days(days_since_epoch(d)).month == d.month;
}

inline Date days_later(Date d, int days) { return date_from_days(days_since_epoch(d) + days); }

/// The first line of a list of `date` without its check value, as the real
/// lists write it: ";A Synthetic Nodelist for Friday, January 1, 2027 -- Day
/// number 001 : ". Its length is returned; `out` holds at least 96 bytes.
inline std::size_t first_line_head(Date date, char* out, std::size_t room) {
  static const char* const weekdays[] = {"Thursday", "Friday",  "Saturday", "Sunday",
                                         "Monday",   "Tuesday", "Wednesday"};
  static const char* const months[] = {"January",   "February", "March",    "April",
                                       "May",       "June",     "July",     "August",
                                       "September", "October",  "November", "December"};
  const std::int64_t days = days_since_epoch(date);
  const int weekday = static_cast<int>(((days % 7) + 7) % 7);
  const std::int64_t day_number = days - days_since_epoch(Date{date.year, 1, 1}) + 1;
  const int size = std::snprintf(
      out, room, ";A Synthetic Nodelist for %s, %s %d, %d -- Day number %03d : ", weekdays[weekday],
      months[date.month - 1], date.day, date.year, static_cast<int>(day_number));
  return size < 0 ? 0 : static_cast<std::size_t>(size);
}

}  // namespace nlgen
