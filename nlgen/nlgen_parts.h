#pragma once
// The pieces nlgen's two writers share: the random source, the check value,
// the invented words the lines are made of, and the calendar of the first
// line.

#include <chrono>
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

/// The same day in the calendar of the standard library.
inline std::chrono::year_month_day calendar(Date d) {
  return std::chrono::year{d.year} / d.month / d.day;
}

/// Days since 1 January 1970 (negative before it).
inline std::int64_t days_since_epoch(Date d) {
  return std::chrono::sys_days{calendar(d)}.time_since_epoch().count();
}

inline Date date_from_days(std::int64_t days) {
  const std::chrono::year_month_day ymd{std::chrono::sys_days{std::chrono::days{days}}};
  return Date{static_cast<int>(ymd.year()), static_cast<int>(static_cast<unsigned>(ymd.month())),
              static_cast<int>(static_cast<unsigned>(ymd.day()))};
}

// The range of each part is checked first: the standard library keeps a day
// and a month in a byte, and one out of range would wrap.
inline bool valid_date(Date d) {
  return d.year >= 1 && d.year <= 9999 && d.month >= 1 && d.month <= 12 && d.day >= 1 &&
         d.day <= 31 && calendar(d).ok();
}

inline Date days_later(Date d, int days) { return date_from_days(days_since_epoch(d) + days); }

/// The first line of a list of `date` without its check value, as the real
/// lists write it: ";A Synthetic Nodelist for Friday, January 1, 2027 -- Day
/// number 001 : ". Its length is returned; `out` holds at least 96 bytes.
inline std::size_t first_line_head(Date date, char* out, std::size_t room) {
  static const char* const weekdays[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                         "Thursday", "Friday", "Saturday"};
  static const char* const months[] = {"January",   "February", "March",    "April",
                                       "May",       "June",     "July",     "August",
                                       "September", "October",  "November", "December"};
  const std::int64_t days = days_since_epoch(date);
  const unsigned weekday = std::chrono::weekday{std::chrono::sys_days{calendar(date)}}.c_encoding();
  const std::int64_t day_number = days - days_since_epoch(Date{date.year, 1, 1}) + 1;
  const int size = std::snprintf(
      out, room, ";A Synthetic Nodelist for %s, %s %d, %d -- Day number %03d : ", weekdays[weekday],
      months[date.month - 1], date.day, date.year, static_cast<int>(day_number));
  return size < 0 ? 0 : static_cast<std::size_t>(size);
}

}  // namespace nlgen
