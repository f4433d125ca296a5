#include "reducer/reducer.h"

#include <cstring>

#include "common/frame/frame.h"
#include "common/frame/pass.h"
#include "common/nodelist/nodelist_location.h"
#include "common/text/dos_text.h"
#include "common/text/line_reader.h"
#include "common/text/text_output.h"
#include "common/vector/byte_scan.h"

namespace reducer {

namespace {

const nl::ToolTexts texts = {
    "VARPO - Nodelist Pointing ver. " NL_VERSION,
    nl::credit_text,
    "usage: VARPO [-Quiet] [>reduced_nodelist]",
    "SET NL=<path_of_nodelist>[;path_of_nodediff][;nodelist][;nodediff]",
    "\ndone!\n",
    "usage: VARPO [-Quiet | -C<file>] [--verify] [>reduced_nodelist]\n"
    "\n"
    "Writes the newest nodelist with every entry cut down to its keyword, its\n"
    "number and its sysop's name; comment lines pass unchanged.\n"
    "\n"
    "  -Quiet      accepted; with --verify, no CRC ok line\n"
    "  -C<file>    the nodelist setting from the first line of <file>\n"
    "  --verify    compare the nodelist's CRC with its contents\n"
    "  --help      this text\n"
    "  --version   the name and version\n"
    "\n"
    "At most one of -Quiet and -C<file>. The nodelist is the file of the\n"
    "highest extension in the directory that -C<file>, else NL, else the\n"
    "current directory gives, named nodelist.* or by the third part:\n"
    "SET NL=<path_of_nodelist>[;path_of_nodediff][;nodelist][;nodediff]\n"
    "\n"
    "Example, a check in a script:\n"
    "  VARPO --verify > points.txt || echo \"no reduced list\"\n",
    "VARPO " NL_VERSION,
};

// What the one argument came to.
enum class ArgumentResult { taken, bad_argument };

// -Q sets quiet; -C<path> points `config_path` at the path in the argument.
ArgumentResult take_argument(const char* argument, nl::ToolOptions* options,
                             const char** config_path) {
  if (argument[0] != '-')
    return ArgumentResult::bad_argument;
  switch (nl::option_letter(argument)) {
  case 'q': options->quiet = 1; return ArgumentResult::taken;
  case 'c': *config_path = argument + 2; return ArgumentResult::taken;
  default: return ArgumentResult::bad_argument;
  }
}

}  // namespace

char* reduce_line(std::string_view line, char* out) {
  const char* start = line.data();
  const char* end = start + line.size();
  // The line end is set apart: it goes out as CR LF, after the field that
  // holds it when that field is kept, or not at all.
  const char* body_end = start + nl::line_text(line).size();
  bool newline = body_end != end;
  if (!line.empty() && line[0] == ';') {
    out = nl::byte_scan::copy_field(out, start, body_end, end);
    return newline ? nl::put_text(out, "\r\n") : out;
  }
  // A field runs to its comma, or to the end of the line when the comma is
  // missing; a field the line does not have is empty. Nothing after the
  // fifth field is looked at.
  const char* commas[5];
  std::size_t found = nl::byte_scan::find_commas(start, body_end, commas, 5);
  auto field_start = [&](std::size_t i) {
    return i == 0 ? start : i <= found ? commas[i - 1] + 1 : body_end;
  };
  auto field_end = [&](std::size_t i) { return i < found ? commas[i] : body_end; };
  // The field that runs to the end of the line, if any, holds its newline.
  auto line_end_of = [&](char* at, std::size_t i) {
    return newline && i == found ? nl::put_text(at, "\r\n") : at;
  };
  char* at = nl::byte_scan::copy_field(out, field_start(0), field_end(0), end);  // keyword
  at = line_end_of(at, 0);
  at = nl::put_text(at, ",");
  at = nl::byte_scan::copy_field(at, field_start(1), field_end(1), end);  // number
  at = line_end_of(at, 1);
  at = nl::put_text(at, ",-,-,");
  at = nl::byte_scan::copy_field(at, field_start(4), field_end(4), end);  // sysop name
  at = line_end_of(at, 4);
  return nl::put_text(at, ",,,\r\n");
}

void reduce_nodelist(nl::LineReader& reader) {
  std::string_view line;
  while (reader.next(&line))
    nl::out_commit(reduce_line(line, nl::out_reserve(reduced_room)));
}

void reducer_main(int argc, char** argv) {
  nl::ToolOptions options = nl::start_tool(texts, &argc, argv);
  if (argc > 2)
    nl::usage_exit();
  nl::NodelistLocation location;
  if (argc == 2 && take_argument(argv[1], &options, &location.config_path) != ArgumentResult::taken)
    nl::usage_exit();

  nl::LocationResult failed = nl::load_nl_setting(&location);
  if (!failed)
    failed = nl::find_newest_nodelist(&location, nl::BaseNamePart::used);
  if (!failed)
    failed = nl::open_nodelist(&location);
  if (failed)
    nl::location_exit(*failed, location);

  nl::PassInput& input = nl::start_pass(location.nodelist_file, nl::KeepLineEnd::as_read,
                                        location.nodelist_name, options);
  reduce_nodelist(input.reader());
  nl::end_of_pass(input);
}

}  // namespace reducer
