#include "reducer/reducer.h"

#include <cstring>
#include <new>

#include "common/frame.h"
#include "common/line_reader.h"
#include "common/next_field.h"
#include "common/nodelist_location.h"
#include "common/text_output.h"

namespace reducer {

namespace {

const nl::ToolTexts texts = {
    "VARPO - Nodelist Pointing ver. 3.6",
    nl::credit_text,
    "usage: VARPO [-Quiet] [>reduced_nodelist]",
    "SET NL=<path_of_nodelist>[;path_of_nodediff][;nodelist][;nodediff]",
    "\ndone!\n",
};

// The reduced line is built in a buffer of its own, not over the line: with
// its fields held whole it can be longer than the line it comes from.
char reduced_line[reduced_capacity];

void take_argument(const char* argument) {
  if (argument[0] != '-')
    nl::usage_exit();
  switch (argument[1]) {
  case 'Q': case 'q': nl::quiet = 1; break;
  case 'C': case 'c':
    try {
      nl::config_path = argument + 2;
    } catch (const std::bad_alloc&) {
      nl::memory_exit();
    }
    break;
  default: nl::usage_exit();
  }
}

// Appends `text` at `*at`.
void put(char** at, std::string_view text) {
  std::memcpy(*at, text.data(), text.size());
  *at += text.size();
}

// Copies the field at `source` straight into the reduced line at `*at`,
// leaving room for the `reserve` bytes of the format still to come.
const char* copy_field(char** at, char* reduced, std::size_t reserve, const char* source,
                       const char* end) {
  std::size_t used = static_cast<std::size_t>(*at - reduced);
  nl::FieldBuffer field{*at, reduced_capacity - reserve - used};
  const char* next = nl::next_field(&field, source, end, ',');
  *at += field.length;
  return next;
}

}  // namespace

std::string_view reduce_line(std::string_view line, char* reduced) {
  if (!line.empty() && line[0] == ';')
    return line;
  const char* pos = line.data();
  const char* end = pos + line.size();
  char* at = reduced;
  // The three fields are parts of the line, so together they are never
  // longer than it; the reserve only guards that.
  pos = copy_field(&at, reduced, format_size, pos, end);  // keyword
  put(&at, ",");
  pos = copy_field(&at, reduced, format_size - 1, pos, end);  // number
  put(&at, ",-,-,");
  pos = nl::next_field(nullptr, pos, end, ',');  // system name
  pos = nl::next_field(nullptr, pos, end, ',');  // location
  copy_field(&at, reduced, 4, pos, end);         // sysop name
  put(&at, ",,,\n");
  return std::string_view(reduced, static_cast<std::size_t>(at - reduced));
}

void reducer_main(int argc, char** argv) {
  nl::start_tool(texts);
  if (argc > 2)
    nl::usage_exit();
  if (argc == 2)
    take_argument(argv[1]);

  nl::load_nl_setting(nl::BaseNamePart::used);
  nl::find_newest_nodelist();
  nl::open_nodelist();

  static nl::LineReader reader(nl::nodelist_file, nl::KeepLineEnd::yes);
  std::string_view line;
  while (reader.next(&line))
    nl::out_write(reduce_line(line, reduced_line));
  if (reader.failed())
    nl::input_error_exit(nl::nodelist_name);
  nl::done_exit();
}

}  // namespace reducer
