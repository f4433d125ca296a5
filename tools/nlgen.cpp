// Writes a synthetic nodelist to standard output, for tests and benchmarks:
// the same bytes for the same arguments on every host.
//
//   nlgen [--seed N] (--lines N | --bytes N | --nodes N) [--summary]
//
// --lines stops after N lines, --bytes at the first line that brings the
// output to N bytes or more, --nodes after exactly N node lines (normal, Pvt,
// Hold and Down). --summary writes on standard error the overall summary that
// SELDE prints for the list, byte for byte, so a test can compare the two.
//
// The list has the shape of a distribution nodelist: a header of comment
// lines, then zones of regions of nets (Host lines) with hubs, nodes directly
// under a Zone, Region or Host line, some Pvt, Hold and Down nodes, comment
// lines between nets, CR LF line ends and a closing Ctrl-Z. The first line
// ends in the list's true check value, so the list is produced twice from the
// same seed: once to sum it, once to write it.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/stream.h"

namespace {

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

const std::string_view first_names[] = {
    "Ada",  "Bram", "Cora", "Dirk", "Edda", "Finn", "Greta", "Hal",  "Ines",  "Joss",
    "Kaja", "Lars", "Mina", "Nils", "Olga", "Piet", "Rosa",  "Sven", "Tilde", "Udo",
    "Vera", "Wim",  "Xena", "Yuri", "Zora", "Arlo", "Bea",   "Cas",  "Dana",  "Emil"};
const std::string_view last_names[] = {
    "Ashgrove",    "Brackwater", "Coldridge", "Dunmere",      "Elmscott", "Fernhill",
    "Gallowmoor",  "Hollowell",  "Ironfield", "Juniper",      "Kettleby", "Larkspur",
    "Marrowfield", "Nettlebed",  "Oakhurst",  "Pennywhistle", "Quarrow",  "Rookham",
    "Saltmarsh",   "Thornbury",  "Underhill", "Vellacott",    "Wexcombe", "Yarrowdale"};
const std::string_view system_words[] = {
    "Lantern", "Harbor", "Attic",  "Beacon",   "Cellar",  "Lighthouse", "Orchard", "Workshop",
    "Tavern",  "Mill",   "Bridge", "Crossing", "Outpost", "Junction",   "Signal",  "Relay",
    "Archive", "Den",    "Forge",  "Garden",   "Hearth",  "Lodge",      "Meadow",  "Station"};
const std::string_view system_kinds[] = {"BBS",  "Point",   "Board",  "Net",  "Online",
                                         "Link", "Systems", "Mailer", "Node", "Exchange"};
const std::string_view towns[] = {"Millbrook",  "Stonebridge", "Ashford",  "Redcliff",  "Greywater",
                                  "Brookhaven", "Eastmoor",    "Westfold", "Northwick", "Southdale",
                                  "Fairhaven",  "Oldcastle",   "Newmarsh", "Highfield", "Lowtown",
                                  "Kingsbury",  "Clearwell",   "Windmere"};
const std::string_view areas[] = {"NL", "ML", "FI", "SR", "EV", "WK", "OC", "PA"};
const std::string_view speeds[] = {"300", "300", "300", "9600", "14400", "33600", "33600"};
const std::string_view flag_sets[] = {"CM,XA,IBN",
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

struct Limit {
  enum Kind { lines, bytes, nodes } kind;
  std::uint64_t value;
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

struct Counts {
  std::uint64_t zones = 0, regions = 0, hosts = 0, hubs = 0;
  std::uint64_t pvt = 0, hold = 0, down = 0, normal = 0;
  std::uint64_t nodes() const { return pvt + hold + down + normal; }
};

// The summing pass writes nothing and yields the check value of the body:
// every byte after the first line's CR LF, up to the Ctrl-Z. The writing pass
// puts that value into the first line; the value always takes five digits, so
// both passes make lines of the same lengths and stop at the same line.
enum class Pass { sum, write };

class Generator {
public:
  Generator(std::uint64_t seed, Limit limit, Pass pass, std::uint16_t check_value = 0)
      : random_(seed), limit_(limit), pass_(pass), check_value_(check_value) {}

  void run() {
    header();
    for (unsigned zone = 1; !full(); ++zone)
      write_zone(zone);
    if (pass_ == Pass::write)
      put("\x1a");
    flush();
  }

  const Counts& counts() const { return counts_; }
  std::uint16_t body_crc() const { return body_crc_.value(); }

private:
  static constexpr std::size_t buffer_size = 1 << 20;
  // Room for the longest line, so that a line never needs a flush midway.
  static constexpr std::size_t line_room = 512;

  bool full() const {
    switch (limit_.kind) {
    case Limit::lines: return lines_ >= limit_.value;
    case Limit::bytes: return written_ + used_ >= limit_.value;
    case Limit::nodes: return counts_.nodes() >= limit_.value;
    }
    return true;
  }

  void put(std::string_view text) {
    std::memcpy(buffer_ + used_, text.data(), text.size());
    used_ += text.size();
  }
  void put_number(std::uint64_t value, int width = 1) {
    char digits[24];
    int n = 0;
    do {
      digits[n++] = static_cast<char>('0' + value % 10);
      value /= 10;
    } while (value != 0 || n < width);
    while (n > 0)
      buffer_[used_++] = digits[--n];
  }
  void end_line() {
    put("\r\n");
    ++lines_;
    if (used_ > buffer_size - line_room)
      flush();
  }
  void flush() {
    if (pass_ == Pass::sum) {
      std::size_t from = written_ >= body_begins_ ? 0 : body_begins_ - written_;
      body_crc_.update(buffer_ + from, used_ - from);
    } else if (!platform::write_all(platform::standard_output(), buffer_, used_)) {
      std::fputs("nlgen: error writing standard output\n", stderr);
      std::exit(1);
    }
    written_ += used_;
    used_ = 0;
  }

  void comment(std::string_view text) {
    if (full())
      return;
    put(text);
    end_line();
  }

  void header() {
    if (!full()) {
      put(";A Synthetic Nodelist for Friday, January 1, 2027 -- Day number 001 : ");
      put_number(check_value_, 5);
      end_line();
    }
    body_begins_ = used_;
    comment(";A");
    comment(";A Every system, sysop, place and phone number in this list is invented.");
    comment(";A");
    comment(";S");
  }

  // One entry: keyword,number,system_name,location,sysop_name,phone,speed,flags
  void entry(std::string_view keyword, std::uint64_t number, std::string_view area,
             unsigned country) {
    put(keyword);
    put(",");
    put_number(number);
    put(",");
    put(random_.pick(system_words));
    put("_");
    put(random_.pick(system_kinds));
    put(",");
    put(random_.pick(towns));
    put("_");
    put(area);
    put(",");
    put(random_.pick(first_names));
    put("_");
    put(random_.pick(last_names));
    put(",");
    if (keyword == "Pvt") {
      put("-Unpublished-,300,MO");
    } else {
      put_number(country);
      put("-000-000-");
      put_number(random_.between(0, 9999), 4);
      put(",");
      put(random_.pick(speeds));
      put(",");
      put(random_.pick(flag_sets));
    }
    end_line();
  }

  // A keyword line; false when the limit is reached and nothing was written.
  bool keyword_line(std::string_view keyword, std::uint64_t number, std::uint64_t* counter) {
    if (full())
      return false;
    entry(keyword, number, area_, country_);
    ++*counter;
    return true;
  }

  // A run of node lines numbered upward from `number`; returns the next free
  // number.
  std::uint64_t node_lines(unsigned count, std::uint64_t number) {
    for (unsigned i = 0; i < count && !full(); ++i) {
      unsigned kind = random_.between(0, 999);
      if (kind < 16) {
        entry("Pvt", number, area_, country_);
        ++counts_.pvt;
      } else if (kind < 30) {
        entry("Hold", number, area_, country_);
        ++counts_.hold;
      } else if (kind < 58) {
        entry("Down", number, area_, country_);
        ++counts_.down;
      } else {
        entry("", number, area_, country_);
        ++counts_.normal;
      }
      number += random_.chance(700) ? 1 : random_.between(2, 9);
    }
    return number;
  }

  void write_zone(unsigned zone) {
    area_ = random_.pick(areas);
    country_ = random_.between(1, 99);
    comment(";S");
    if (!keyword_line("Zone", zone, &counts_.zones))
      return;
    node_lines(random_.between(0, 3), 1);
    unsigned regions = random_.between(6, 20);
    for (unsigned i = 0; i < regions && !full(); ++i)
      write_region(zone * 10 + i);
  }

  void write_region(std::uint64_t region) {
    comment(";");
    if (!keyword_line("Region", region, &counts_.regions))
      return;
    node_lines(random_.between(0, 4), 1);
    unsigned nets = random_.between(4, 18);
    std::uint64_t net = region * 100;
    for (unsigned i = 0; i < nets && !full(); ++i, net += random_.between(1, 3))
      write_net(net);
  }

  void write_net(std::uint64_t net) {
    if (random_.chance(300))
      comment(";S The nodes of this net answer mail around the clock.");
    if (!keyword_line("Host", net, &counts_.hosts))
      return;
    std::uint64_t number = node_lines(random_.between(0, 10), 1);
    unsigned hubs = random_.between(0, 4);
    for (unsigned i = 0; i < hubs && !full(); ++i) {
      number = (number / 100 + 1) * 100;
      if (!keyword_line("Hub", number, &counts_.hubs))
        return;
      number = node_lines(random_.between(3, 27), number + 1);
    }
  }

  Random random_;
  Limit limit_;
  Pass pass_;
  std::uint16_t check_value_;
  Crc16 body_crc_;
  std::size_t body_begins_ = 0;
  Counts counts_;
  std::string_view area_;
  unsigned country_ = 1;
  std::uint64_t lines_ = 0;
  std::uint64_t written_ = 0;
  std::size_t used_ = 0;
  char buffer_[buffer_size];
};

// Through the platform's raw stream, so that the CR LF pairs stay as written
// on a host whose C runtime would translate them again.
void write_summary(const Counts& c) {
  char text[512];
  int size = std::snprintf(
      text, sizeof text,
      "Zone   = %llu\r\nRegion = %llu\r\nHost   = %llu\r\nHub    = %llu\r\n"
      "Nodes  = %llu\r\n(Pvt   = %llu)\r\n(Hold  = %llu)\r\n(Down  = %llu)\r\n"
      "(Normal= %llu)\r\n",
      static_cast<unsigned long long>(c.zones), static_cast<unsigned long long>(c.regions),
      static_cast<unsigned long long>(c.hosts), static_cast<unsigned long long>(c.hubs),
      static_cast<unsigned long long>(c.nodes()), static_cast<unsigned long long>(c.pvt),
      static_cast<unsigned long long>(c.hold), static_cast<unsigned long long>(c.down),
      static_cast<unsigned long long>(c.normal));
  std::fflush(stderr);
  platform::write_all(platform::standard_error(), text, static_cast<std::size_t>(size));
}

[[noreturn]] void usage() {
  std::fputs("usage: nlgen [--seed N] (--lines N | --bytes N | --nodes N) [--summary]\n", stderr);
  std::exit(1);
}

bool parse_number(const char* text, std::uint64_t* value) {
  char* end = nullptr;
  if (*text < '0' || *text > '9')
    return false;
  *value = std::strtoull(text, &end, 10);
  return *end == '\0';
}

}  // namespace

int main(int argc, char** argv) {
  std::uint64_t seed = 1;
  Limit limit{Limit::lines, 0};
  bool have_limit = false;
  bool summary = false;
  for (int i = 1; i < argc; ++i) {
    std::string_view option = argv[i];
    if (option == "--summary") {
      summary = true;
      continue;
    }
    if (i + 1 == argc)
      usage();
    std::uint64_t value = 0;
    if (!parse_number(argv[++i], &value))
      usage();
    if (option == "--seed") {
      seed = value;
      continue;
    }
    if (option == "--lines")
      limit = {Limit::lines, value};
    else if (option == "--bytes")
      limit = {Limit::bytes, value};
    else if (option == "--nodes")
      limit = {Limit::nodes, value};
    else
      usage();
    have_limit = true;
  }
  if (!have_limit)
    usage();
  // About a megabyte of state each: keep them off the stack.
  static Generator summing(seed, limit, Pass::sum);
  summing.run();
  static Generator generator(seed, limit, Pass::write, summing.body_crc());
  generator.run();
  if (summary)
    write_summary(generator.counts());
  return 0;
}
