#include "cutter/cutter.h"

#include "common/frame.h"
#include "common/line_reader.h"
#include "common/nodelist_location.h"
#include "cutter/cut_engine.h"
#include "cutter/selectors.h"

namespace cutter {

namespace {

const nl::ToolTexts texts = {
    "KRUNE - Nodelist Cutting ver. 3.6",
    nl::credit_text,
    "usage: KRUNE <+|-><zone>:[<net>] [<+|-><zone>:[<net>] ...] [-Quiet] [> text]",
    "SET NL=<path_of_nodelist>[;path_of_nodediff]",
    "\bdone!\n",
};

}  // namespace

void cutter_main(int argc, char** argv) {
  nl::start_tool(texts);
  if (argc < 2)
    nl::usage_exit();
  const ArgumentsRead arguments = read_arguments(argc, argv);
  switch (arguments.result) {
  case ArgumentsResult::taken: break;
  case ArgumentsResult::bad_argument: nl::usage_exit();
  case ArgumentsResult::no_memory: nl::memory_exit();
  case ArgumentsResult::selector_file_failed: nl::input_error_exit(arguments.selector_file);
  }
  nl::LocationResult located = nl::load_nl_setting(nl::BaseNamePart::ignored);
  if (located != nl::LocationResult::done)
    nl::location_exit(located);
  if (!nl::quiet)
    echo_selectors();
  located = nl::find_newest_nodelist();
  if (located == nl::LocationResult::done)
    located = nl::open_nodelist();
  if (located != nl::LocationResult::done)
    nl::location_exit(located);

  prepare_selectors();
  static nl::LineReader reader(nl::nodelist_file, nl::KeepLineEnd::as_read);
  cut_nodelist(reader);
  if (reader.failed())
    nl::input_error_exit(nl::nodelist_name);
  nl::done_exit();
}

}  // namespace cutter
