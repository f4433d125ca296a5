#include "stats/report.h"

#include <cstring>

#include "common/text/next_field.h"
#include "common/text/text_output.h"
#include "stats/statistics.h"

namespace stats {

namespace {

// The deepest depth at which each level is still shown.
constexpr Depth zone_shown = Depth::zone, region_shown = Depth::region, host_shown = Depth::host,
                hub_shown = Depth::all;

// The blanks ahead of each line of a block, four more a level; the summary
// has none.
constexpr std::size_t summary_indent = 0, zone_indent = 8, region_indent = 12, host_indent = 16,
                      hub_indent = 20;

// One line built in place in the output buffer: the report is tens of
// megabytes of these, and a call per part cost more than the parts. Every
// label is nine characters and the indent is blanks, so both go as copies
// of a size the compiler knows: the deepest indent's blanks, the label then
// written over those not wanted.
template <std::size_t close_size = 1>
void print_line(std::size_t indent, const char (&label)[10], std::int64_t value,
                const char (&close)[close_size] = "") {
  // The deepest indent, a label, the longest number, ")" and CR LF.
  constexpr std::size_t room = hub_indent + 9 + 20 + 1 + 2;
  char* at = nl::out_reserve(room);
  std::memset(at, ' ', hub_indent);
  at += indent;
  std::memcpy(at, label, 9);
  at = nl::put_decimal(at + 9, value);
  std::memcpy(at, close, close_size - 1);
  at += close_size - 1;
  nl::out_commit(nl::put_text(at, "\r\n"));
}

void print_heading(Statistics& statistics, Depth shown_to, std::string_view prefix) {
  if (statistics.depth > shown_to)
    return;
  const std::string_view line = statistics.line;
  nl::FieldBuffer& field_buf = statistics.field_buf;
  const char* end = line.data() + line.size();
  const char* number = nl::next_field(nullptr, line.data(), end, ',');
  nl::next_field(&field_buf, number, end, ',');
  char* at = nl::out_reserve(prefix.size() + field_buf.capacity + 2);
  at = nl::put_text(at, prefix);
  at = nl::put_text(at, field_buf.view());
  nl::out_commit(nl::put_text(at, "\r\n"));
}

// The lines every block and the summary end with: Nodes and its four kinds.
void print_nodes(std::size_t indent, const Counts& counts) {
  print_line(indent, "Nodes  = ", counts.nodes());
  print_line(indent, "(Pvt   = ", counts.pvt, ")");
  print_line(indent, "(Hold  = ", counts.hold, ")");
  print_line(indent, "(Down  = ", counts.down, ")");
  print_line(indent, "(Normal= ", counts.normal, ")");
}

// A block is shown only when its level is shown and a keyword line opened
// it; the close operations empty it either way.
bool block_shown(const Statistics& statistics, Depth shown_to, bool open) {
  return open && statistics.depth <= shown_to;
}

}  // namespace

void print_zone_heading(Statistics& statistics) {
  print_heading(statistics, zone_shown, "    Zone: ");
}
void print_region_heading(Statistics& statistics) {
  print_heading(statistics, region_shown, "        Region: ");
}
void print_host_heading(Statistics& statistics) {
  print_heading(statistics, host_shown, "            Host: ");
}
void print_hub_heading(Statistics& statistics) {
  print_heading(statistics, hub_shown, "                Hub: ");
}

void close_zone_block(Statistics& statistics) {
  if (block_shown(statistics, zone_shown, statistics.zone_open)) {
    print_line(zone_indent, "Region = ", statistics.zone_counts.regions);
    print_line(zone_indent, "Host   = ", statistics.zone_counts.hosts);
    print_line(zone_indent, "Hub    = ", statistics.zone_counts.hubs);
    print_nodes(zone_indent, statistics.zone_counts);
  }
  statistics.zone_counts = Counts{};
  statistics.zone_open = false;
}

void close_region_block(Statistics& statistics) {
  if (block_shown(statistics, region_shown, statistics.region_open)) {
    print_line(region_indent, "Host   = ", statistics.region_counts.hosts);
    print_line(region_indent, "Hub    = ", statistics.region_counts.hubs);
    print_nodes(region_indent, statistics.region_counts);
  }
  statistics.region_counts = Counts{};
  statistics.region_open = false;
}

void close_host_block(Statistics& statistics) {
  if (block_shown(statistics, host_shown, statistics.host_open)) {
    print_line(host_indent, "Hub    = ", statistics.host_counts.hubs);
    print_nodes(host_indent, statistics.host_counts);
  }
  statistics.host_counts = Counts{};
  statistics.host_open = false;
}

void close_hub_block(Statistics& statistics) {
  if (block_shown(statistics, hub_shown, statistics.hub_open))
    print_nodes(hub_indent, statistics.hub_counts);
  statistics.hub_counts = Counts{};
  statistics.hub_open = false;
}

void print_summary(const Statistics& statistics) {
  print_line(summary_indent, "Zone   = ", statistics.total_counts.zones);
  print_line(summary_indent, "Region = ", statistics.total_counts.regions);
  print_line(summary_indent, "Host   = ", statistics.total_counts.hosts);
  print_line(summary_indent, "Hub    = ", statistics.total_counts.hubs);
  print_nodes(summary_indent, statistics.total_counts);
}

}  // namespace stats
