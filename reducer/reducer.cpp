#include "reducer/reducer.h"

#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "common/frame.h"
#include "common/line_reader.h"
#include "common/nodelist_crc.h"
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
    "VARPO 3.6",
};

void take_argument(const char* argument) {
  if (argument[0] != '-')
    nl::usage_exit();
  switch (nl::option_letter(argument)) {
  case 'q': nl::quiet = 1; break;
  case 'c': nl::set_config_path(argument + 2); break;
  default: nl::usage_exit();
  }
}

// Finds the first `wanted` commas of [p, end), 16 bytes at a time where the
// machine has SSE2 and then eight at a time: fields are short, and a
// library search per field costs more than the field. Returns how many were
// found.
std::size_t find_commas(const char* p, const char* end, const char** commas, std::size_t wanted) {
  std::size_t found = 0;
#if defined(__SSE2__)
  const __m128i comma = _mm_set1_epi8(',');
  // Most lines have their five commas in the first 64 bytes: one mask of
  // them all, and the five taken out of it without a branch for each.
  if (wanted == 5 && end - p >= 64) {
    std::uint64_t hits = 0;
    for (int i = 0; i < 4; ++i) {
      __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p) + i);
      hits |= std::uint64_t{static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, comma)))}
              << (16 * i);
    }
    // No popcount: without a machine instruction for it, it costs a call.
    for (int i = 0; i < 4; ++i) {
      commas[i] = p + std::countr_zero(hits);
      hits &= hits - 1;
    }
    if (hits != 0) {
      commas[4] = p + std::countr_zero(hits);
      return 5;
    }
  }
  while (found < wanted && end - p >= 16) {
    __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    auto hits = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, comma)));
    while (hits && found < wanted) {
      commas[found++] = p + std::countr_zero(hits);
      hits &= hits - 1;
    }
    p += 16;
  }
#endif
  constexpr std::uint64_t ones = 0x0101010101010101u;
  constexpr std::uint64_t low7 = 0x7F7F7F7F7F7F7F7Fu;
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

// Copies [from, to), a part of the line that ends at `end`, to `at` and
// returns the end of the copy. A field of up to 32 bytes with 32 bytes of
// the line left goes in one fixed-size move, whatever its length; a longer
// one 16 bytes at a time while 16 are left. Either is a copy the compiler
// inlines, instead of a library call per field; so it may write up to 31
// bytes past the field.
char* copy_field(char* at, const char* from, const char* to, const char* end) {
  char* stop = at + (to - from);
  if (to - from <= 32 && end - from >= 32) {
    std::memcpy(at, from, 32);
    return stop;
  }
  while (from < to && end - from >= 16) {
    std::memcpy(at, from, 16);
    from += 16;
    at += 16;
  }
  if (from < to)
    std::memcpy(at, from, static_cast<std::size_t>(to - from));
  return stop;
}

char* put(char* at, std::string_view text) {
  std::memcpy(at, text.data(), text.size());
  return at + text.size();
}

}  // namespace

char* reduce_line(std::string_view line, char* out) {
  const char* start = line.data();
  const char* end = start + line.size();
  // The newline is set apart: it goes out as CR LF, after the field that
  // holds it when that field is kept, or not at all.
  bool newline = !line.empty() && line.back() == '\n';
  const char* body_end = end - newline;
  if (!line.empty() && line[0] == ';') {
    out = copy_field(out, start, body_end, end);
    return newline ? put(out, "\r\n") : out;
  }
  // A field runs to its comma, or to the end of the line when the comma is
  // missing; a field the line does not have is empty. Nothing after the
  // fifth field is looked at.
  const char* commas[5];
  std::size_t found = find_commas(start, body_end, commas, 5);
  auto field_start = [&](std::size_t i) {
    return i == 0 ? start : i <= found ? commas[i - 1] + 1 : body_end;
  };
  auto field_end = [&](std::size_t i) { return i < found ? commas[i] : body_end; };
  // The field that runs to the end of the line, if any, holds its newline.
  auto line_end_of = [&](char* at, std::size_t i) {
    return newline && i == found ? put(at, "\r\n") : at;
  };
  char* at = copy_field(out, field_start(0), field_end(0), end);  // keyword
  at = line_end_of(at, 0);
  at = put(at, ",");
  at = copy_field(at, field_start(1), field_end(1), end);  // number
  at = line_end_of(at, 1);
  at = put(at, ",-,-,");
  at = copy_field(at, field_start(4), field_end(4), end);  // sysop name
  at = line_end_of(at, 4);
  return put(at, ",,,\r\n");
}

void reduce_nodelist(nl::LineReader& reader) {
  std::string_view line;
  while (reader.next(&line))
    nl::out_commit(reduce_line(line, nl::out_reserve(reduced_room)));
}

void reducer_main(int argc, char** argv) {
  nl::start_tool(texts, &argc, argv);
  if (argc > 2)
    nl::usage_exit();
  if (argc == 2)
    take_argument(argv[1]);

  nl::load_nl_setting(nl::BaseNamePart::used);
  nl::find_newest_nodelist();
  nl::open_nodelist();

  static nl::LineReader reader(nl::nodelist_file, nl::KeepLineEnd::yes);
  static nl::NodelistCrc crc;
  if (nl::verify)
    reader.sum_into(&crc);
  reduce_nodelist(reader);
  if (reader.failed())
    nl::input_error_exit(nl::nodelist_name);
  if (nl::verify)
    nl::verified_done_exit(nl::nodelist_name, crc);
  nl::done_exit();
}

}  // namespace reducer
