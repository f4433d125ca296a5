#pragma once
// SELDE's report on standard output, from the state of the pass
// (stats/statistics.h): a level's heading when its keyword line is read and
// its block of subtotals when it ends, four blanks deeper than the level above
// it and only at the depths that show it, and the overall summary.

namespace stats {

/// The heading of the level whose keyword line is `line`, with the number in
/// its second field.
void print_zone_heading();
void print_region_heading();
void print_host_heading();
void print_hub_heading();
/// The block of subtotals of a level that a keyword line opened; its counters
/// are set to zero and the block closed whether it is shown or not.
void close_zone_block();
void close_region_block();
void close_host_block();
void close_hub_block();
/// The overall summary, the end of every report.
void print_summary();

}  // namespace stats
