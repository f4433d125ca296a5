#pragma once
// SELDE's report on standard output, from the state of the pass (the
// Statistics of stats/statistics.h): a level's heading when its keyword line is read and
// its block of subtotals when it ends, four blanks deeper than the level above
// it and only at the depths that show it, and the overall summary.

#include "stats/statistics.h"

namespace stats {

/// The heading of the level whose keyword line is `statistics.line`, with the number in
/// its second field.
void print_zone_heading(Statistics& statistics);
void print_region_heading(Statistics& statistics);
void print_host_heading(Statistics& statistics);
void print_hub_heading(Statistics& statistics);
/// The block of subtotals of a level that a keyword line opened; its counters
/// are set to zero and the block closed whether it is shown or not.
void close_zone_block(Statistics& statistics);
void close_region_block(Statistics& statistics);
void close_host_block(Statistics& statistics);
void close_hub_block(Statistics& statistics);
/// The overall summary, the end of every report.
void print_summary(const Statistics& statistics);

}  // namespace stats
