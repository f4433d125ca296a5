// Writes a synthetic nodelist to standard output, for tests and benchmarks:
// the same bytes for the same arguments on every host.
//
//   nlgen [--seed N] (--lines N | --bytes N | --nodes N) [--summary] [--date YYYY-MM-DD]
//         [--next-week LIST DIFF [--edit-seed N] [--edits PER_MILLE]
//                                [--long-line BYTES] [--break FAULT]]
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
// same seed: once to sum it, once to write it. --date gives the list's date
// (1 January 2027 when absent).
//
// --next-week writes, besides the list on standard output, the list of seven
// days later into the file LIST and the nodediff that turns the one into the
// other into the file DIFF: lines added, deleted and changed at random (about
// PER_MILLE changes in a thousand lines, 20 when absent, drawn from
// --edit-seed, the list's seed when absent), the new date and day number, the
// new list's true check value. --long-line adds one line of BYTES bytes in
// the middle of the new list, and so of the diff. --break puts one fault into
// the diff: wrong-crc, add-past-end, copy-past-end, old-end-unused,
// date-not-later. The old list streams through the editor as it is
// generated, so memory stays the same for any size; the new list's check
// value needs a run of its own before the run that writes.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "nlgen/nlgen_parts.h"
#include "nlgen/nlgen_week.h"
#include "platform/stream.h"

namespace {

using nlgen::areas;
using nlgen::Crc16;
using nlgen::Date;
using nlgen::first_names;
using nlgen::flag_sets;
using nlgen::last_names;
using nlgen::NextWeek;
using nlgen::Random;
using nlgen::speeds;
using nlgen::system_kinds;
using nlgen::system_words;
using nlgen::towns;

struct Limit {
  enum Kind { lines, bytes, nodes } kind;
  std::uint64_t value;
};

struct Counts {
  std::uint64_t zones = 0, regions = 0, hosts = 0, hubs = 0;
  std::uint64_t pvt = 0, hold = 0, down = 0, normal = 0;
  std::uint64_t nodes() const { return pvt + hold + down + normal; }
};

// The summing pass writes nothing and yields the check value of the body:
// every byte after the first line's CR LF, up to the Ctrl-Z. The writing pass
// puts that value into the first line; the value always takes five digits, so
// both passes make lines of the same lengths and stop at the same line. The
// feeding pass only hands each line to the next week's editor.
enum class Pass { sum, feed, write };

class Generator {
public:
  Generator(std::uint64_t seed, Limit limit, Date date, Pass pass, std::uint16_t check_value = 0,
            NextWeek* next_week = nullptr)
      : random_(seed), limit_(limit), date_(date), pass_(pass), check_value_(check_value),
        next_week_(next_week) {}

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
  std::uint64_t lines() const { return lines_; }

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
    if (next_week_ != nullptr)
      next_week_->line(std::string_view(buffer_ + line_begins_, used_ - line_begins_));
    put("\r\n");
    ++lines_;
    if (used_ > buffer_size - line_room)
      flush();
    line_begins_ = used_;
  }
  void flush() {
    if (pass_ == Pass::sum) {
      std::size_t from = written_ >= body_begins_ ? 0 : body_begins_ - written_;
      body_crc_.update(buffer_ + from, used_ - from);
    } else if (pass_ == Pass::write &&
               !platform::write_all(platform::standard_output(), buffer_, used_)) {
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
      used_ += nlgen::first_line_head(date_, buffer_ + used_, line_room);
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
  Date date_;
  Pass pass_;
  std::uint16_t check_value_;
  NextWeek* next_week_;
  std::size_t line_begins_ = 0;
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
  std::fputs("usage: nlgen [--seed N] (--lines N | --bytes N | --nodes N) [--summary]"
             " [--date YYYY-MM-DD]\n"
             "             [--next-week LIST DIFF [--edit-seed N] [--edits PER_MILLE]"
             " [--long-line BYTES]\n"
             "                                    [--break FAULT]]\n",
             stderr);
  std::exit(1);
}

bool parse_number(const char* text, std::uint64_t* value) {
  char* end = nullptr;
  if (*text < '0' || *text > '9')
    return false;
  *value = std::strtoull(text, &end, 10);
  return *end == '\0';
}

bool parse_date(const char* text, Date* date) {
  int year = 0, month = 0, day = 0;
  char rest = 0;
  if (std::sscanf(text, "%4d-%2d-%2d%c", &year, &month, &day, &rest) != 3)
    return false;
  *date = Date{year, month, day};
  return nlgen::valid_date(*date);
}

bool parse_breakage(std::string_view text, nlgen::Breakage* breakage) {
  using nlgen::Breakage;
  const struct {
    std::string_view name;
    Breakage breakage;
  } names[] = {{"wrong-crc", Breakage::wrong_check_value},
               {"add-past-end", Breakage::add_past_end},
               {"copy-past-end", Breakage::copy_past_end},
               {"old-end-unused", Breakage::old_end_unused},
               {"date-not-later", Breakage::date_not_later}};
  for (const auto& n : names)
    if (n.name == text) {
      *breakage = n.breakage;
      return true;
    }
  return false;
}

std::FILE* open_output(const char* path) {
  std::FILE* file = std::fopen(path, "wb");
  if (file == nullptr) {
    std::fprintf(stderr, "nlgen: cannot create %s\n", path);
    std::exit(1);
  }
  return file;
}

}  // namespace

int main(int argc, char** argv) {
  std::uint64_t seed = 1;
  Limit limit{Limit::lines, 0};
  bool have_limit = false;
  bool summary = false;
  Date date;
  const char* list_path = nullptr;
  const char* diff_path = nullptr;
  nlgen::WeekSettings week;
  bool have_edit_seed = false;
  for (int i = 1; i < argc; ++i) {
    std::string_view option = argv[i];
    if (option == "--summary") {
      summary = true;
      continue;
    }
    if (i + 1 == argc)
      usage();
    const char* argument = argv[++i];
    if (option == "--next-week") {
      if (i + 1 == argc)
        usage();
      list_path = argument;
      diff_path = argv[++i];
      continue;
    }
    if (option == "--date") {
      if (!parse_date(argument, &date))
        usage();
      continue;
    }
    if (option == "--break") {
      if (!parse_breakage(argument, &week.breakage))
        usage();
      continue;
    }
    std::uint64_t value = 0;
    if (!parse_number(argument, &value))
      usage();
    if (option == "--seed") {
      seed = value;
      continue;
    }
    if (option == "--edit-seed") {
      week.edit_seed = value;
      have_edit_seed = true;
      continue;
    }
    if (option == "--edits" && value <= 1000) {
      week.edits_per_mille = static_cast<unsigned>(value);
      continue;
    }
    if (option == "--long-line") {
      week.long_line = value;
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
  static Generator summing(seed, limit, date, Pass::sum);
  summing.run();
  if (list_path == nullptr) {
    static Generator generator(seed, limit, date, Pass::write, summing.body_crc());
    generator.run();
    if (summary)
      write_summary(generator.counts());
    return 0;
  }
  week.old_date = date;
  if (!have_edit_seed)
    week.edit_seed = seed;
  static NextWeek week_summing(week, summing.lines(), 0, nullptr, nullptr);
  static Generator feeding(seed, limit, date, Pass::feed, 0, &week_summing);
  feeding.run();
  week_summing.finish();
  std::FILE* list = open_output(list_path);
  std::FILE* diff = open_output(diff_path);
  static NextWeek next_week(week, summing.lines(), week_summing.body_crc(), list, diff);
  static Generator generator(seed, limit, date, Pass::write, summing.body_crc(), &next_week);
  generator.run();
  const bool written = next_week.finish();
  const bool list_closed = std::fclose(list) == 0;
  if (std::fclose(diff) != 0 || !list_closed || !written) {
    std::fputs("nlgen: error writing the next week\n", stderr);
    return 1;
  }
  if (summary)
    write_summary(generator.counts());
  return 0;
}
