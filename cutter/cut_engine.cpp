#include "cutter/cut_engine.h"

#include <cstring>
#include <string>
#include <unordered_map>

#include "common/next_field.h"
#include "common/text_output.h"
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
bool at_zone = false, at_region = false, at_host = false;
short zone_sign = 0, region_sign = 0, host_sign = 0;

// The sign of the last selector of each key: the one that decides when
// several selectors name the same area.
std::unordered_map<std::string, short> last_sign;

char keyword_storage[nl::line_capacity];
char number_storage[nl::line_capacity];

// A piece holds a newline only as its last character.
void write_line(std::string_view line) { nl::out_write_line(line); }

void set_key(bool with_net) {
  current_key.assign(zone_number);
  current_key += ':';
  if (with_net)
    current_key += net_number;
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
  at_zone = at_region = at_host = false;
  zone_sign = region_sign = host_sign = 0;
  last_sign.clear();
}

bool is_selected() {
  return (at_zone && zone_sign == 1) || (at_region && region_sign == 1) ||
         (at_host && host_sign == 1);
}

void match_selectors() {
  auto found = last_sign.find(current_key);
  if (found == last_sign.end())
    return;
  if (at_zone)
    zone_sign = found->second;
  else if (at_region)
    region_sign = found->second;
  else
    host_sign = found->second;
}

void apply_header(std::string_view line) {
  nl::FieldBuffer keyword{keyword_storage, sizeof keyword_storage};
  nl::FieldBuffer number{number_storage, sizeof number_storage};
  const char* end = line.data() + line.size();
  const char* rest = nl::next_field(&keyword, line.data(), end, ',');
  nl::next_field(&number, rest, end, ',');

  if (keyword.view() == "Zone") {
    zone_line.save(line);
    region_line.size = 0;
    zone_number.assign(number.view());
    net_number.clear();
    set_key(false);
    zone_printed = false;
    at_zone = true, at_region = false, at_host = false;
    zone_sign = region_sign = host_sign = -1;
  } else if (keyword.view() == "Region") {
    region_line.save(line);
    net_number.assign(number.view());
    set_key(true);
    region_printed = false;
    at_zone = false, at_region = true, at_host = false;
    region_sign = zone_sign;
    host_sign = -1;
  } else if (keyword.view() == "Host") {
    net_number.assign(number.view());
    set_key(true);
    at_zone = false, at_region = false, at_host = true;
    host_sign = region_sign;
  } else {
    return;
  }
  match_selectors();
}

void cut_nodelist(nl::LineReader& reader) {
  const bool several_selectors = selectors.size() >= 2;
  std::string_view line;
  while (reader.next(&line)) {
    char first = line[0];
    bool header = first == 'Z' || first == 'R' || first == 'H';
    if (header) {
      if (several_selectors || !is_selected()) {
        apply_header(line);
      } else {
        apply_header(line);
        // With a single selector nothing is selected after its area ends.
        if (!is_selected())
          return;
      }
    }
    if (first == ';' || !is_selected())
      continue;
    if (first == 'R' || first == 'H') {
      if (!zone_printed) {
        write_line(zone_line.view());
        zone_printed = true;
      }
    }
    if (first == 'H' && !region_printed) {
      write_line(region_line.view());
      region_printed = true;
    }
    if (first == 'Z')
      zone_printed = true;
    else if (first == 'R')
      region_printed = true;
    write_line(line);
  }
}

}  // namespace cutter
