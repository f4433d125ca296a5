#pragma once
// SELDE: counts the zones, regions, hosts, hubs and nodes of a nodelist read
// from standard input, and reports them nested to the chosen depth.

#include <cstdint>
#include <memory>
#include <string_view>

#include "common/text/line_reader.h"
#include "common/text/next_field.h"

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
enum class LineClass {
  normal_node,
  down_node,
  hold_node,
  pvt_node,
  hub_line,
  host_line,
  region_line,
  zone_line,
};

/// How deep the report goes, from every level down to hubs to the summary
/// alone; `unset` until an option chooses. A level is shown at its own depth
/// and at every smaller one.
enum class Depth { unset, all, host, region, zone, summary };

/// The levels that open and close blocks, the deepest first.
enum class Level { hub, host, region, zone };

/// The state of a run, which the pass and the report share: the depth
/// chosen, the line being read, the five counter sets and the flags of the
/// blocks open. init_stats sets it up.
struct Statistics {
  Depth depth = Depth::unset;
  /// The current input line, without its line end.
  std::string_view line;
  /// Receives one field of `line` at a time: the number that a heading shows.
  nl::FieldBuffer field_buf{nullptr, 0};

  Counts total_counts, zone_counts, region_counts, host_counts, hub_counts;
  bool zone_open = false, region_open = false, host_open = false, hub_open = false;

  /// The storage of field_buf, obtained once.
  std::unique_ptr<char[]> field_storage;
};

/// Obtains the field buffer (once) and sets every counter and flag to zero;
/// false when there is no memory for it.
bool init_stats(Statistics& statistics);
/// The class of `line` by its first field.
LineClass classify_line(std::string_view line);

/// Closes the block of `level` and those of every deeper level, deepest
/// first, as a keyword line of that level or the end of the input does.
void close_blocks_from(Statistics& statistics, Level level);

/// The pass: counts every line that `reader` brings, heading and closing
/// blocks as their keyword lines come.
void count_nodelist(Statistics& statistics, nl::LineReader& reader);
/// The end of the input: closes the open blocks and prints the summary.
void finish_report(Statistics& statistics);

/// The whole program: options, the pass over standard input, the report.
[[noreturn]] void stats_main(int argc, char** argv);

}  // namespace stats
