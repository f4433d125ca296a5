#pragma once
// The commands of a nodediff: A (add the next lines of the diff), C (copy
// lines of the old list) or D (skip them), each with how many lines.

#include <cstdint>
#include <string_view>

#include "common/text/line_reader.h"

namespace updater {

/// A command line of a nodediff and how many lines it takes.
struct Command {
  char letter = 0;
  std::uint64_t count = 0;
};

/// Reads `line` (without its line end) as a command: a capital A, C or D
/// followed directly by a decimal number above zero and nothing else.
bool parse_command(std::string_view line, Command* command);

/// Reads the next line of a diff as a command, through a LineReader as the
/// first lines of a text are read; false when it is none, with `*at_end`
/// telling whether that is because the diff has ended.
bool next_command(nl::LineReader& diff, Command* command, bool* at_end);

}  // namespace updater
