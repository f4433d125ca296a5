#include "cutter/cut_engine.h"

#include <cstring>
#include <string>
#include <unordered_map>

#include "common/text/next_field.h"
#include "common/text/text_output.h"
#include "cutter/selectors.h"

namespace cutter {

namespace {

// A saved Zone or Region line, as read, line end included.
struct SavedLine {
  char text[nl::line_capacity];
  std::size_t size = 0;

  void save(std::string_view line) {
    std::memcpy(text, line.data(), line.size());
    size = line.size();
  }
  std::string_view view() const { return {text, size}; }
};

// The state of the pass. The numbers and the key are held whole, whatever
// their length; their storage is reserved once, before the pass.
std::string zone_number, net_number, current_key;
SavedLine zone_line, region_line;
bool zone_printed = false, region_printed = false;

// The level of the last header line; before the first one nothing is
// selected.
enum class Level { none, zone, region, host };
Level level = Level::none;
Sign zone_sign = Sign::minus, region_sign = Sign::minus, host_sign = Sign::minus;

// The sign of the last selector of each key: the one that decides when
// several selectors name the same area.
std::unordered_map<std::string, Sign> last_sign;

char keyword_storage[nl::line_capacity];
char number_storage[nl::line_capacity];
char header_storage[nl::line_capacity];

// The first bytes of the lines that need a look of their own: headers and
// comments. The reader hands every other line ending in CR LF over in runs
// behind the line before it, and a run shares that line's decision.
constexpr nl::ByteSet looked_at{";ZRH"};

bool ends_in_crlf(std::string_view line) { return line.ends_with("\r\n"); }

// A header piece with its CR LF as a newline alone, as the header logic
// takes it.
std::string_view without_cr(std::string_view line) {
  if (!ends_in_crlf(line))
    return line;
  std::memcpy(header_storage, line.data(), line.size() - 2);
  header_storage[line.size() - 2] = '\n';
  return std::string_view(header_storage, line.size() - 1);
}

void set_key(bool with_net) {
  current_key.assign(zone_number);
  current_key += ':';
  if (with_net)
    current_key += net_number;
}

bool is_selected() {
  switch (level) {
  case Level::zone: return zone_sign == Sign::plus;
  case Level::region: return region_sign == Sign::plus;
  case Level::host: return host_sign == Sign::plus;
  case Level::none: break;
  }
  return false;
}

// The last selector that names the current key decides `sign`; with none,
// it keeps what it inherited.
void match_selectors(Sign* sign) {
  auto found = last_sign.find(current_key);
  if (found != last_sign.end())
    *sign = found->second;
}

// A piece as read (CR LF or newline) that begins with "Z", "R" or "H": a
// Zone, Region or Host line moves the level, sets the signs and applies the
// selectors, and is saved with its line end as a newline.
void apply_header(std::string_view piece) {
  nl::FieldBuffer keyword{keyword_storage, sizeof keyword_storage};
  const char* rest = nl::next_field(&keyword, piece.data(), piece.data() + piece.size(), ',');
  // Most lines here are Hub and Hold entries, which change nothing. A line
  // end inside the keyword, CR LF or newline, makes it no keyword either way.
  bool zone = keyword.view() == "Zone";
  bool region = keyword.view() == "Region";
  if (!zone && !region && keyword.view() != "Host")
    return;
  // Saved and split as the header logic takes a line: its CR LF as a newline.
  std::string_view line = without_cr(piece);
  nl::FieldBuffer number{number_storage, sizeof number_storage};
  nl::next_field(&number, line.data() + (rest - piece.data()), line.data() + line.size(), ',');

  if (zone) {
    zone_line.save(line);
    region_line.size = 0;
    zone_number.assign(number.view());
    net_number.clear();
    set_key(false);
    zone_printed = false;
    level = Level::zone;
    zone_sign = host_sign = Sign::minus;
    match_selectors(&zone_sign);
    // Until its first Region line the zone stands as its own region: a net
    // right under the Zone line takes the zone's decision.
    region_sign = zone_sign;
  } else if (region) {
    region_line.save(line);
    net_number.assign(number.view());
    set_key(true);
    region_printed = false;
    level = Level::region;
    region_sign = zone_sign;
    host_sign = Sign::minus;
    match_selectors(&region_sign);
  } else {
    net_number.assign(number.view());
    set_key(true);
    level = Level::host;
    host_sign = region_sign;
    match_selectors(&host_sign);
  }
}

// The Zone and Region lines a selected line stands under, each once, ahead
// of it. A Hub or Hold line counts as a Host line here.
void write_saved_lines(char first) {
  if ((first == 'R' || first == 'H') && !zone_printed) {
    nl::out_write_line(zone_line.view());
    zone_printed = true;
  }
  if (first == 'H' && !region_printed) {
    nl::out_write_line(region_line.view());
    region_printed = true;
  }
  if (first == 'Z')
    zone_printed = true;
  else if (first == 'R')
    region_printed = true;
}

}  // namespace

void prepare_selectors() {
  last_sign.reserve(selectors.size());
  for (const Selector& selector : selectors)
    last_sign[selector.key] = selector.sign;
  zone_number.reserve(nl::line_capacity);
  net_number.reserve(nl::line_capacity);
  current_key.reserve(2 * nl::line_capacity + 1);
}

void reset_cut() {
  zone_number.clear();
  net_number.clear();
  current_key.clear();
  zone_line.size = region_line.size = 0;
  zone_printed = region_printed = false;
  level = Level::none;
  zone_sign = region_sign = host_sign = Sign::minus;
  last_sign.clear();
}

void cut_nodelist(nl::LineReader& reader) {
  const bool several_selectors = selectors.size() >= 2;
  nl::LineRun run;
  while (reader.next_run(&run, looked_at)) {
    std::string_view line = run.first;
    char first = line[0];
    if (first == 'Z' || first == 'R' || first == 'H') {
      bool was_selected = is_selected();
      apply_header(line);
      // With a single selector nothing is selected after its area ends.
      if (!several_selectors && was_selected && !is_selected())
        break;
    }
    if (!is_selected())
      continue;
    // The run behind a line is entries written as read, so a line ending in
    // CR LF and its run go out in one copy.
    if (first == ';') {
      nl::out_write_plain(run.rest);
      continue;
    }
    write_saved_lines(first);
    if (ends_in_crlf(line)) {
      nl::out_write_plain(std::string_view(line.data(), line.size() + run.rest.size()));
    } else {
      nl::out_write_line(line);
      nl::out_write_plain(run.rest);
    }
  }
}

}  // namespace cutter
