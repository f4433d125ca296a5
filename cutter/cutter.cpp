#include "cutter/cutter.h"

#include "common/nodelist/background_sum.h"
#include "common/frame/frame.h"
#include "common/text/line_reader.h"
#include "common/nodelist/nodelist_location.h"
#include "cutter/cut_engine.h"
#include "cutter/selectors.h"

namespace cutter {

namespace {

const nl::ToolTexts texts = {
    "KRUNE - Nodelist Cutting ver. " NL_VERSION,
    nl::credit_text,
    "usage: KRUNE <+|-><zone>:[<net>] [<+|-><zone>:[<net>] ...] [-Quiet] [> text]",
    "SET NL=<path_of_nodelist>[;path_of_nodediff]",
    "\bdone!\n",
    "usage: KRUNE [options] <+|-><zone>:[<net>] ... [> text]\n"
    "\n"
    "Writes the zones, regions and nets selected out of the newest nodelist,\n"
    "each under its Zone and Region lines, comment lines left out.\n"
    "\n"
    "  +<zone>:[<net>]  include the zone, or its region or net <net>\n"
    "  -<zone>:[<net>]  exclude it; a bare <zone>:[<net>] includes it\n"
    "  @<file>          the selectors in <file>, one a line, each with its sign\n"
    "  -Quiet           no echo of the selectors, no CRC ok line\n"
    "  -C<file>         the nodelist setting from the first line of <file>\n"
    "  --verify         compare the nodelist's CRC with its contents\n"
    "  --help           this text\n"
    "  --version        the name and version\n"
    "\n"
    "The nodelist is nodelist.* with the highest extension, in the directory\n"
    "that -C<file>, else NL, else the current directory gives:\n"
    "SET NL=<path_of_nodelist>[;path_of_nodediff]\n"
    "With a single selector the reading stops when its area ends; with\n"
    "--verify the whole list is read.\n"
    "\n"
    "Example, a check in a script:\n"
    "  KRUNE -Q --verify +2: > zone2.txt || echo \"zone 2 not cut\"\n",
    "KRUNE " NL_VERSION,
};

}  // namespace

void cutter_main(int argc, char** argv) {
  nl::start_tool(texts, &argc, argv);
  if (argc < 2)
    nl::usage_exit();
  const ArgumentsRead arguments = read_arguments(argc, argv);
  switch (arguments.result) {
  case ArgumentsResult::taken: break;
  case ArgumentsResult::bad_argument: nl::usage_exit();
  case ArgumentsResult::no_memory: nl::memory_exit();
  case ArgumentsResult::selector_file_failed: nl::input_error_exit(arguments.selector_file);
  }
  nl::quiet = arguments.quiet;
  nl::NodelistLocation location;
  location.config_path = arguments.config_path;
  nl::LocationResult failed = nl::load_nl_setting(&location);
  if (failed)
    nl::location_exit(*failed, location);
  nl::echo_selectors(arguments.selectors.echo_text());
  failed = nl::find_newest_nodelist(&location, nl::BaseNamePart::ignored);
  if (!failed)
    failed = nl::open_nodelist(&location);
  if (failed)
    nl::location_exit(*failed, location);

  // In static storage, as the reader: at a fixed address the pass's state
  // takes no register from the reader's loop.
  static CutPass pass(arguments.selectors);
  static nl::LineReader reader(location.nodelist_file, nl::KeepLineEnd::as_read);
  static nl::BackgroundSum sum;
  if (nl::verify)
    sum.start(location.nodelist_file, &reader);
  pass.cut_nodelist(reader);
  // The early stop ends the writing; the sum needs every byte, which the pass
  // must read itself when the sum is in it.
  if (nl::verify && sum.in_pass())
    reader.skip_rest();
  if (reader.failed())
    nl::input_error_exit(location.nodelist_name);
  if (nl::verify) {
    if (!sum.wait())
      nl::input_error_exit(location.nodelist_name);
    nl::verified_done_exit(location.nodelist_name, sum.crc());
  }
  nl::done_exit();
}

}  // namespace cutter
