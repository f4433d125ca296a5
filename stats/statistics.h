#pragma once
// SELDE: counts the zones, regions, hosts, hubs and nodes of a nodelist read
// from standard input, and reports them nested to the chosen depth.

#include <cstdint>
#include <string_view>

#include "common/line_reader.h"

namespace stats {

/// One set of counters; the sets of the levels use only some of them.
struct Counts {
  std::int64_t zones = 0;
  std::int64_t regions = 0;
  std::int64_t hosts = 0;
  std::int64_t hubs = 0;
  std::int64_t pvt = 0;
  std::int64_t hold = 0;
  std::int64_t down = 0;
  std::int64_t normal = 0;

  std::int64_t nodes() const { return pvt + hold + down + normal; }
};

/// The line classes, by the first field of a line.
enum LineClass : short {
  normal_node = 0,
  down_node = 1,
  hold_node = 2,
  pvt_node = 3,
  hub_line = 4,
  host_line = 5,
  region_line = 6,
  zone_line = 7,
};

/// The deepest level reported: 1 hubs (-All) ... 5 summary only; 0 unset.
extern short depth;
/// The current input line, without its line end.
extern std::string_view line;

extern Counts total_counts, zone_counts, region_counts, host_counts, hub_counts;
extern bool zone_open, region_open, host_open, hub_open;

/// Obtains the field buffer (once) and sets every counter and flag to zero.
void init_stats();
short classify_line();

void print_zone_heading();
void print_region_heading();
void print_host_heading();
void print_hub_heading();
void close_zone_block();
void close_region_block();
void close_host_block();
void close_hub_block();
void print_summary();

/// The pass: counts every line that `reader` brings, heading and closing
/// blocks as their keyword lines come.
void count_nodelist(nl::LineReader& reader);
/// The end of the input: closes the open blocks and prints the summary.
void finish_report();

/// The whole program: options, the pass over standard input, the report.
[[noreturn]] void stats_main(int argc, char** argv);

}  // namespace stats
