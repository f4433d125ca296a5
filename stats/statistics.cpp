#include "stats/statistics.h"

#include <new>

#include "common/frame/frame.h"
#include "common/frame/pass.h"
#include "common/text/line_reader.h"
#include "common/text/next_field.h"
#include "platform/stream.h"
#include "stats/report.h"

namespace stats {

Depth depth = Depth::unset;
std::string_view line;
Counts total_counts, zone_counts, region_counts, host_counts, hub_counts;
bool zone_open = false, region_open = false, host_open = false, hub_open = false;

nl::FieldBuffer field_buf{nullptr, 0};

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
bool take_option(const char* argument, nl::ToolOptions* options) {
  if (argument[0] != '-')
    return false;
  switch (nl::option_letter(argument)) {
  case 'a': depth = Depth::all; return true;
  case 'h': depth = Depth::host; return true;
  case 'r': depth = Depth::region; return true;
  case 'z': depth = Depth::zone; return true;
  case 's': depth = Depth::summary; return true;
  case 'q': options->quiet = 1; return true;
  case 'c': return true;
  default: return false;
  }
}

void count_node(std::int64_t Counts::*kind) {
  ++(total_counts.*kind);
  ++(zone_counts.*kind);
  ++(region_counts.*kind);
  ++(host_counts.*kind);
  ++(hub_counts.*kind);
}

void count_line(LineClass line_class) {
  switch (line_class) {
  case LineClass::normal_node: count_node(&Counts::normal); break;
  case LineClass::down_node: count_node(&Counts::down); break;
  case LineClass::hold_node: count_node(&Counts::hold); break;
  case LineClass::pvt_node: count_node(&Counts::pvt); break;
  case LineClass::hub_line:
    close_blocks_from(Level::hub);
    print_hub_heading();
    ++total_counts.hubs, ++zone_counts.hubs, ++region_counts.hubs, ++host_counts.hubs;
    hub_open = true;
    break;
  case LineClass::host_line:
    close_blocks_from(Level::host);
    print_host_heading();
    ++total_counts.hosts, ++zone_counts.hosts, ++region_counts.hosts;
    host_open = true;
    break;
  case LineClass::region_line:
    close_blocks_from(Level::region);
    print_region_heading();
    ++total_counts.regions, ++zone_counts.regions;
    region_open = true;
    break;
  case LineClass::zone_line:
    close_blocks_from(Level::zone);
    print_zone_heading();
    ++total_counts.zones;
    zone_open = true;
    break;
  }
}

}  // namespace

bool init_stats() {
  constexpr std::size_t field_size = 1024;
  if (!field_buf.data) {
    char* storage = new (std::nothrow) char[field_size];
    if (!storage)
      return false;
    field_buf = nl::FieldBuffer{storage, field_size};
  }
  total_counts = zone_counts = region_counts = host_counts = hub_counts = Counts{};
  zone_open = region_open = host_open = hub_open = false;
  return true;
}

// By the first field, read in place: a keyword is a whole field, so it is
// followed by a comma or by the end of the line. Most lines are nodes that
// begin with their comma and need one look.
LineClass classify_line() {
  auto keyword_is = [](std::string_view keyword) {
    return line.starts_with(keyword) &&
           (line.size() == keyword.size() || line[keyword.size()] == ',');
  };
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
  if (argc < 2 || argc > 3)
    nl::usage_exit();
  for (int i = 1; i < argc; ++i)
    if (!take_option(argv[i], &options))
      nl::usage_exit();
  if (depth == Depth::unset)
    nl::usage_exit();
  if (!init_stats())
    nl::memory_exit();

  nl::PassInput& input =
      nl::start_pass(platform::standard_input(), nl::KeepLineEnd::no, "standard input", options);
  count_nodelist(input.reader());
  // The closing blocks and the summary, before the verdict: only a list read
  // to its end without error gets them.
  nl::end_of_pass(input, finish_report);
}

void count_nodelist(nl::LineReader& reader) {
  while (reader.next(&line)) {
    if (!line.empty() && line[0] == ';')
      continue;
    count_line(classify_line());
  }
}

void close_blocks_from(Level level) {
  close_hub_block();
  if (level >= Level::host)
    close_host_block();
  if (level >= Level::region)
    close_region_block();
  if (level >= Level::zone)
    close_zone_block();
}

void finish_report() {
  close_blocks_from(Level::zone);
  print_summary();
}

}  // namespace stats
