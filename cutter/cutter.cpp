/*
 * Runs one cut from the command line to the end of the pass. The arguments become selectors and
 * options, the nodelist setting is loaded, the newest nodelist is found and opened, and a CutPass
 * built from the selectors reads it and writes the selected lines. Each stage needs what the one
 * before it left in `options`, `arguments` or `location`, and a failed stage leaves through an
 * exit call of its own.
 */
#include "cutter/cutter.h"

#include "common/frame/frame.h"
#include "common/frame/pass.h"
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

// To be called once per process: the static pass below is built from the first call's selectors
// and keeps its levels and signs afterwards.
void cutter_main(int argc, char** argv) {
  nl::ToolOptions options = nl::start_tool(texts, &argc, argv);
  // Counted only now, since start_tool takes `argc` by address and may change it.
  if (argc < 2)
    nl::usage_exit();
  const ArgumentsRead arguments = read_arguments(argc, argv);
  // The exit cases have no break, so they rely on the exit calls not returning.
  switch (arguments.result) {
  case ArgumentsResult::taken: break;
  case ArgumentsResult::bad_argument: nl::usage_exit();
  case ArgumentsResult::no_memory: nl::memory_exit();
  case ArgumentsResult::selector_file_not_found: nl::not_found_exit(arguments.selector_file);
  case ArgumentsResult::selector_file_failed: nl::input_error_exit(arguments.selector_file);
  }
  // Must precede the echo and start_pass, which both receive `options`.
  options.quiet = arguments.quiet;
  nl::NodelistLocation location;
  location.config_path = arguments.config_path;
  nl::LocationResult failed = nl::load_nl_setting(&location);
  if (failed)
    nl::location_exit(*failed, location);
  nl::echo_selectors(arguments.selectors.echo_text(), options);
  // One check below serves both steps, as opening is tried only after a successful find.
  failed = nl::find_newest_nodelist(&location, nl::BaseNamePart::ignored);
  if (!failed)
    failed = nl::open_nodelist(&location);
  if (failed)
    nl::location_exit(*failed, location);

  // In static storage, as the reader: at a fixed address the pass's state
  // takes no register from the reader's loop.
  static CutPass pass(arguments.selectors);
  // The line ends must stay as read: CutPass tests for CR LF to copy a line and its run together.
  nl::PassInput& input = nl::start_pass(location.nodelist_file, nl::KeepLineEnd::as_read,
                                        location.nodelist_name, options);
  // May return before the end of the list: with +2: alone, a Zone,3 line after zone 2 turns the
  // sign to minus and ends the loop.
  pass.cut_nodelist(input.reader());
  nl::end_of_pass(input);
}

}  // namespace cutter
