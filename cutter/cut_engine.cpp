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
char header_storage[nl::line_capacity];

// Selected pieces that ended in CR LF and lie one after the other in the
// reader's block: their output is their input, so the run goes out in one
// copy when it breaks. Most of a whole-list cut is such runs.
const char* run_begin = nullptr;
const char* run_end = nullptr;

// The first bytes of the lines a selected area needs to look at: headers and
// comments. Every other line ending in CR LF is written as read.
constexpr nl::ByteSet looked_at{";ZRH"};

void write_run() {
  if (run_end != run_begin)
    nl::out_write_plain(std::string_view(run_begin, static_cast<std::size_t>(run_end - run_begin)));
  run_begin = run_end = nullptr;
}

bool ends_in_crlf(std::string_view line) { return line.ends_with("\r\n"); }

// A piece as read, which holds a line end only at its end.
void write_line(std::string_view line) {
  if (ends_in_crlf(line)) {
    if (line.data() != run_end) {
      write_run();
      run_begin = line.data();
    }
    run_end = line.data() + line.size();
    return;
  }
  write_run();
  nl::out_write_line(line);
}

// A saved line, which ends in a newline alone or in nothing.
void write_saved(std::string_view line) {
  write_run();
  nl::out_write_line(line);
}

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

}  // namespace

bool take_runs = true;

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
  run_begin = run_end = nullptr;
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
    at_zone = true, at_region = false, at_host = false;
    zone_sign = region_sign = host_sign = -1;
  } else if (region) {
    region_line.save(line);
    net_number.assign(number.view());
    set_key(true);
    region_printed = false;
    at_zone = false, at_region = true, at_host = false;
    region_sign = zone_sign;
    host_sign = -1;
  } else {
    net_number.assign(number.view());
    set_key(true);
    at_zone = false, at_region = false, at_host = true;
    host_sign = region_sign;
  }
  match_selectors();
}

void cut_nodelist(nl::LineReader& reader) {
  const bool several_selectors = selectors.size() >= 2;
  std::string_view line;
  for (;;) {
    // Most of a selected area is entries written as read: up to the next
    // line that needs a look, they join the run in one step.
    if (take_runs && is_selected()) {
      std::string_view lines = reader.take_crlf_lines(looked_at);
      if (!lines.empty())
        write_line(lines);
    }
    // A run points into the reader's block: out before the block moves.
    if (!reader.next_stays_in_block())
      write_run();
    if (!reader.next(&line))
      break;
    char first = line[0];
    bool header = first == 'Z' || first == 'R' || first == 'H';
    if (header) {
      bool was_selected = is_selected();
      apply_header(line);
      // With a single selector nothing is selected after its area ends.
      if (!several_selectors && was_selected && !is_selected())
        break;
    }
    if (first == ';' || !is_selected())
      continue;
    if (first == 'R' || first == 'H') {
      if (!zone_printed) {
        write_saved(zone_line.view());
        zone_printed = true;
      }
    }
    if (first == 'H' && !region_printed) {
      write_saved(region_line.view());
      region_printed = true;
    }
    if (first == 'Z')
      zone_printed = true;
    else if (first == 'R')
      region_printed = true;
    write_line(line);
  }
  write_run();
}

}  // namespace cutter
