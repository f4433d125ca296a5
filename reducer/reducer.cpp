#include "reducer/reducer.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <new>

#include "common/frame.h"
#include "common/line_reader.h"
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
  if (text.empty())
    return;
  std::memcpy(*at, text.data(), text.size());
  *at += text.size();
}

// Finds the first `wanted` commas of [p, end), eight bytes at a time: fields
// are short, and a library search per field costs more than the field.
// Returns how many were found.
std::size_t find_commas(const char* p, const char* end, const char** commas,
                        std::size_t wanted) {
  constexpr std::uint64_t ones = 0x0101010101010101u;
  constexpr std::uint64_t low7 = 0x7F7F7F7F7F7F7F7Fu;
  std::size_t found = 0;
  if constexpr (std::endian::native == std::endian::little) {
    while (found < wanted && end - p >= 8) {
      std::uint64_t word;
      std::memcpy(&word, p, 8);
      std::uint64_t x = word ^ (ones * ',');
      // The high bit of each byte that was a comma, exactly.
      std::uint64_t hits = ~(((x & low7) + low7) | x | low7);
      while (hits && found < wanted) {
        commas[found++] = p + (std::countr_zero(hits) >> 3);
        hits &= hits - 1;
      }
      p += 8;
    }
  }
  for (; found < wanted && p != end; ++p) {
    if (*p == ',')
      commas[found++] = p;
  }
  return found;
}

// Appends [from, to) at `*at`, leaving room for the `reserve` bytes of the
// format still to come.
void put_field(char** at, char* reduced, std::size_t reserve, const char* from, const char* to) {
  std::size_t room = reduced_capacity - reserve - static_cast<std::size_t>(*at - reduced);
  std::size_t size = static_cast<std::size_t>(to - from);
  put(at, std::string_view(from, size < room ? size : room));
}

}  // namespace

std::string_view reduce_line(std::string_view line, char* reduced) {
  if (!line.empty() && line[0] == ';')
    return line;
  const char* start = line.data();
  const char* end = start + line.size();
  // A field runs to its comma, or to the end of the line when the comma is
  // missing; a field the line does not have is empty. Nothing after the
  // fifth field is looked at.
  const char* commas[5];
  std::size_t found = find_commas(start, end, commas, 5);
  auto field_start = [&](std::size_t i) { return i == 0 ? start : i <= found ? commas[i - 1] + 1 : end; };
  auto field_end = [&](std::size_t i) { return i < found ? commas[i] : end; };
  char* at = reduced;
  // The three fields are parts of the line, so together they are never
  // longer than it; the room left for each only guards that.
  put_field(&at, reduced, format_size, field_start(0), field_end(0));  // keyword
  put(&at, ",");
  put_field(&at, reduced, format_size - 1, field_start(1), field_end(1));  // number
  put(&at, ",-,-,");
  put_field(&at, reduced, 4, field_start(4), field_end(4));  // sysop name
  put(&at, ",,,\n");
  return std::string_view(reduced, static_cast<std::size_t>(at - reduced));
}

void reduce_nodelist(nl::LineReader& reader) {
  std::string_view line;
  while (reader.next(&line))
    nl::out_write(reduce_line(line, reduced_line));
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
  reduce_nodelist(reader);
  if (reader.failed())
    nl::input_error_exit(nl::nodelist_name);
  nl::done_exit();
}

}  // namespace reducer
