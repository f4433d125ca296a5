/*
 * Counts a nodelist in one pass and prints its nested report while reading. stats_main puts the
 * options and init_stats the zeroed counters into one Statistics; count_nodelist then sends each
 * line that is not a comment through classify_line to count_line. A node raises all five counter
 * sets, while a keyword line ends the blocks of its own level and deeper before it prints its
 * heading. finish_report has to come last, because no keyword line follows the final blocks to
 * close them.
 */
#include "stats/statistics.h"

#include <new>

#include "common/frame/frame.h"
#include "common/frame/pass.h"
#include "common/text/line_reader.h"
#include "common/text/next_field.h"
#include "platform/stream.h"
#include "stats/report.h"

namespace stats {

namespace {

const nl::ToolTexts texts = {
    "SELDE - Nodelist Statistics ver. " NL_VERSION,
    nl::credit_text,
    "usage: SELDE {-All | -Summary | -Zone | -Region | -Host} [-Q] < nodelist [>txt]",
    "SET NL=<path_of_nodelist>[;path_of_nodediff]",
    "\ndone!\n",
    "usage: SELDE {-All | -Summary | -Zone | -Region | -Host} [-Q] [--verify]\n"
    "             < nodelist [>txt]\n"
    "\n"
    "Counts the zones, regions, hosts, hubs and nodes of the nodelist on\n"
    "standard input, nested down to the depth chosen, closed by a summary.\n"
    "\n"
    "  -All        report zones, regions, hosts and hubs\n"
    "  -Host       report zones, regions and hosts\n"
    "  -Region     report zones and regions\n"
    "  -Zone       report zones\n"
    "  -Summary    report the overall summary alone\n"
    "  -Q          accepted; with --verify, no CRC ok line\n"
    "  -C          accepted; changes nothing\n"
    "  --verify    compare the nodelist's CRC with its contents\n"
    "  --help      this text\n"
    "  --version   the name and version\n"
    "\n"
    "One or two options besides the last three, a depth among them; the\n"
    "letter after the dash counts, in either case. The nodelist's name in\n"
    "the messages is \"standard input\".\n"
    "\n"
    "Example, a check in a script:\n"
    "  SELDE -S --verify < NODELIST.233 > /dev/null || echo \"NODELIST.233 is damaged\"\n",
    "SELDE " NL_VERSION,
};

// One option of the command line; false when it is not accepted.
bool take_option(const char* argument, Depth* depth, nl::ToolOptions* options) {
  if (argument[0] != '-')
    return false;
  // A later depth overwrites an earlier one: "-Zone -Host" reports down to hosts.
  switch (nl::option_letter(argument)) {
  case 'a': *depth = Depth::all; return true;
  case 'h': *depth = Depth::host; return true;
  case 'r': *depth = Depth::region; return true;
  case 'z': *depth = Depth::zone; return true;
  case 's': *depth = Depth::summary; return true;
  case 'q': options->quiet = 1; return true;
  case 'c': return true;
  default: return false;
  }
}

// Raises one kind in all five sets, whether or not a block is open at each level. A node directly
// under a host thus lands in hub_counts too; with hub_open false, the next close_hub_block drops
// that figure unprinted, so it does not leak into the following hub.
void count_node(Statistics& statistics, std::int64_t Counts::*kind) {
  ++(statistics.total_counts.*kind);
  ++(statistics.zone_counts.*kind);
  ++(statistics.region_counts.*kind);
  ++(statistics.host_counts.*kind);
  ++(statistics.hub_counts.*kind);
}

void count_line(Statistics& statistics, LineClass line_class) {
  switch (line_class) {
  case LineClass::normal_node: count_node(statistics, &Counts::normal); break;
  case LineClass::down_node: count_node(statistics, &Counts::down); break;
  case LineClass::hold_node: count_node(statistics, &Counts::hold); break;
  case LineClass::pvt_node: count_node(statistics, &Counts::pvt); break;
  case LineClass::hub_line:
    // Closing goes first in each keyword case: the old subtotals must come out above the new
    // heading, and closing clears the open flag that the case sets at its end.
    close_blocks_from(statistics, Level::hub);
    print_hub_heading(statistics);
    // Only the sets above the hub count it. A keyword line is not a node: a hub line followed by
    // three plain entries gives Nodes = 3.
    ++statistics.total_counts.hubs, ++statistics.zone_counts.hubs, ++statistics.region_counts.hubs,
        ++statistics.host_counts.hubs;
    statistics.hub_open = true;
    break;
  case LineClass::host_line:
    close_blocks_from(statistics, Level::host);
    print_host_heading(statistics);
    ++statistics.total_counts.hosts, ++statistics.zone_counts.hosts,
        ++statistics.region_counts.hosts;
    statistics.host_open = true;
    break;
  case LineClass::region_line:
    close_blocks_from(statistics, Level::region);
    print_region_heading(statistics);
    ++statistics.total_counts.regions, ++statistics.zone_counts.regions;
    statistics.region_open = true;
    break;
  case LineClass::zone_line:
    close_blocks_from(statistics, Level::zone);
    print_zone_heading(statistics);
    ++statistics.total_counts.zones;
    statistics.zone_open = true;
    break;
  }
}

}  // namespace

bool init_stats(Statistics& statistics) {
  constexpr std::size_t field_size = 1024;
  // A second call keeps the buffer and only zeroes counters and flags. The depth is left alone, so
  // stats_main can choose it beforehand.
  if (!statistics.field_storage) {
    statistics.field_storage.reset(new (std::nothrow) char[field_size]);
    if (!statistics.field_storage)
      return false;
    statistics.field_buf = nl::FieldBuffer{statistics.field_storage.get(), field_size};
  }
  statistics.total_counts = statistics.zone_counts = statistics.region_counts =
      statistics.host_counts = statistics.hub_counts = Counts{};
  statistics.zone_open = statistics.region_open = statistics.host_open = statistics.hub_open =
      false;
  return true;
}

// By the first field, read in place: a keyword is a whole field, so it is
// followed by a comma or by the end of the line. Most lines are nodes that
// begin with their comma and need one look.
LineClass classify_line(std::string_view line) {
  // The match is case-sensitive and needs the whole field: "Hub,10" is a hub, "Hubs,10" a normal
  // node. The size test comes first so that the character after the keyword is read only when
  // there is one.
  auto keyword_is = [line](std::string_view keyword) {
    return line.starts_with(keyword) &&
           (line.size() == keyword.size() || line[keyword.size()] == ',');
  };
  // An empty line counts as a normal node; the test also keeps line[0] below within bounds.
  if (line.empty())
    return LineClass::normal_node;
  switch (line[0]) {
  case 'Z': return keyword_is("Zone") ? LineClass::zone_line : LineClass::normal_node;
  case 'R': return keyword_is("Region") ? LineClass::region_line : LineClass::normal_node;
  case 'H':
    if (keyword_is("Host"))
      return LineClass::host_line;
    if (keyword_is("Hub"))
      return LineClass::hub_line;
    return keyword_is("Hold") ? LineClass::hold_node : LineClass::normal_node;
  case 'P': return keyword_is("Pvt") ? LineClass::pvt_node : LineClass::normal_node;
  case 'D': return keyword_is("Down") ? LineClass::down_node : LineClass::normal_node;
  default: return LineClass::normal_node;
  }
}

void stats_main(int argc, char** argv) {
  nl::ToolOptions options = nl::start_tool(texts, &argc, argv);
  Statistics statistics;
  if (argc < 2 || argc > 3)
    nl::usage_exit();
  for (int i = 1; i < argc; ++i)
    if (!take_option(argv[i], &statistics.depth, &options))
      nl::usage_exit();
  // "-Q" alone passes the count check but chooses no depth, so it ends here.
  if (statistics.depth == Depth::unset)
    nl::usage_exit();
  if (!init_stats(statistics))
    nl::memory_exit();

  // Line ends must be dropped: classify_line takes a bare "Zone" as a keyword only when the line
  // is exactly that long.
  nl::PassInput& input =
      nl::start_pass(platform::standard_input(), nl::KeepLineEnd::no, "standard input", options);
  count_nodelist(statistics, input.reader());
  // The closing blocks and the summary, before the verdict: only a list read
  // to its end without error gets them.
  nl::end_of_pass(input, [&statistics] { finish_report(statistics); });
}

void count_nodelist(Statistics& statistics, nl::LineReader& reader) {
  // Each line goes straight into the shared state because the headings take their number from
  // statistics.line.
  while (reader.next(&statistics.line)) {
    if (!statistics.line.empty() && statistics.line[0] == ';')
      continue;
    count_line(statistics, classify_line(statistics.line));
  }
}

// Relies on Level running from hub up to zone: Level::region closes hub, host and region and
// leaves the zone open. Deepest first keeps inner subtotals above outer ones.
void close_blocks_from(Statistics& statistics, Level level) {
  close_hub_block(statistics);
  if (level >= Level::host)
    close_host_block(statistics);
  if (level >= Level::region)
    close_region_block(statistics);
  if (level >= Level::zone)
    close_zone_block(statistics);
}

void finish_report(Statistics& statistics) {
  // Levels without an open block print nothing here. Closing leaves total_counts alone, so the
  // summary still has its figures; an empty list gives nine lines of zeros.
  close_blocks_from(statistics, Level::zone);
  print_summary(statistics);
}

}  // namespace stats
