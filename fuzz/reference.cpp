/*
 * Works out, with plain string copies, the results the fuzz targets expect of the real code.
 * as_read normalises the text first; whole_lines and line_pieces split what it returns, and cut
 * walks the pieces, holding zone and region lines back until something selected below them is
 * written. No state outlives a call.
 */
#include "fuzz/reference.h"

namespace fuzz {

namespace {

constexpr std::size_t line_capacity = 1023;

}  // namespace

std::string as_read(std::string_view text) {
  std::string result;
  result.reserve(text.size());
  std::size_t end = text.find('\x1a');
  if (end == std::string_view::npos)
    end = text.size();
  text = text.substr(0, end);
  for (std::size_t at = 0;;) {
    std::size_t pair = text.find("\r\n", at);
    if (pair == std::string_view::npos) {
      result += text.substr(at);
      return result;
    }
    result += text.substr(at, pair - at);
    // Resumes on the LF itself, so only the CR is lost: "a\r\nb" gives "a", then "\nb".
    at = pair + 1;
  }
}

std::vector<std::string> whole_lines(std::string_view text) {
  std::string read = as_read(text);
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < read.size()) {
    std::size_t lf = read.find('\n', at);
    std::size_t stop = lf == std::string::npos ? read.size() : lf;
    // The tail of an overlong line is dropped: 1500 characters give one entry of 1023.
    lines.push_back(read.substr(at, std::min(stop - at, line_capacity)));
    at = stop + 1;
  }
  return lines;
}

std::vector<std::string> line_pieces(std::string_view text) {
  std::string read = as_read(text);
  std::vector<std::string> pieces;
  std::size_t at = 0;
  while (at < read.size()) {
    std::size_t lf = read.find('\n', at);
    std::size_t stop = lf == std::string::npos ? read.size() : lf + 1;
    // Here the tail becomes further pieces, newline counted: 1500 characters and a newline give
    // pieces of 1023 and 478.
    std::size_t size = std::min(stop - at, line_capacity);
    pieces.push_back(read.substr(at, size));
    at += size;
  }
  return pieces;
}

std::string_view first_field(std::string_view line) { return line.substr(0, line.find(',')); }

std::string cut(const std::vector<CutSelector>& selectors, std::string_view nodelist) {
  // The decision for a key: the last selector naming it, else `inherited`.
  auto decide = [&](const std::string& key, bool inherited) {
    // Runs through to the end so that a later selector overrides an earlier one with the same key.
    for (const CutSelector& selector : selectors)
      if (selector.key == key)
        inherited = selector.sign == '+';
    return inherited;
  };
  enum { none, zone, region, host } level = none;
  bool zone_selected = false, region_selected = false, host_selected = false;
  bool region_seen = false;
  bool zone_printed = false, region_printed = false;
  std::string zone_number, zone_line, region_line, out;
  auto selected = [&] {
    return (level == zone && zone_selected) || (level == region && region_selected) ||
           (level == host && host_selected);
  };
  auto write = [&](const std::string& piece) {
    out += piece;
    if (!piece.empty() && piece.back() == '\n')
      out.insert(out.size() - 1, "\r");
  };
  for (const std::string& piece : line_pieces(nodelist)) {
    // Safe to index, as line_pieces gives no empty piece.
    char first = piece[0];
    if (first == 'Z' || first == 'R' || first == 'H') {
      // Taken before level and the flags change, for the stop test below.
      bool was_selected = selected();
      std::string keyword(first_field(piece));
      std::size_t comma = piece.find(',');
      std::string number =
          comma == std::string::npos ? "" : std::string(first_field(piece.substr(comma + 1)));
      if (keyword == "Zone") {
        zone_number = number;
        zone_line = piece;
        region_line.clear();
        region_seen = zone_printed = false;
        level = zone;
        zone_selected = decide(zone_number + ":", false);
      } else if (keyword == "Region") {
        region_line = piece;
        region_seen = true;
        region_printed = false;
        level = region;
        // The zone's decision is the default: "+2:" with "-2:28" keeps zone 2 but leaves out
        // region 28.
        region_selected = decide(zone_number + ":" + number, zone_selected);
      } else if (keyword == "Host") {
        level = host;
        // A net right under its Zone line takes the zone's decision.
        host_selected =
            decide(zone_number + ":" + number, region_seen ? region_selected : zone_selected);
      }
      // With at most one selector, leaving the selected part ends the output, so a later zone of
      // the same number is not written. Hub and Hold lines get here too, but leave level alone and
      // cannot trigger it.
      if (selectors.size() < 2 && was_selected && !selected())
        break;
    }
    if (first == ';' || !selected())
      continue;
    if ((first == 'R' || first == 'H') && !zone_printed) {
      write(zone_line);
      zone_printed = true;
    }
    if (first == 'H' && !region_printed) {
      // Empty for a net directly under its zone, so nothing is added.
      write(region_line);
      region_printed = true;
    }
    zone_printed = zone_printed || first == 'Z';
    region_printed = region_printed || first == 'R';
    write(piece);
  }
  return out;
}

}  // namespace fuzz
