#include "updater/commands.h"

#include <charconv>

#include "common/text/dos_text.h"

namespace updater {

bool parse_command(std::string_view line, Command* command) {
  if (line.size() < 2 || (line[0] != 'A' && line[0] != 'C' && line[0] != 'D'))
    return false;
  // Digits only: from_chars alone would take a sign.
  if (line[1] < '0' || line[1] > '9')
    return false;
  std::uint64_t count = 0;
  const char* end = line.data() + line.size();
  // No count that large can be met; one that overflows is no number.
  auto [stop, error] = std::from_chars(line.data() + 1, end, count);
  if (error != std::errc() || stop != end || count == 0)
    return false;
  command->letter = line[0];
  command->count = count;
  return true;
}

// A piece without its line end is the text's last, or a part of a longer
// line than any command.
bool next_command(nl::LineReader& diff, Command* command, bool* at_end) {
  std::string_view piece;
  if (!diff.next(&piece)) {
    *at_end = true;
    return false;
  }
  *at_end = false;
  if (piece.back() != '\n' && piece.size() >= nl::line_capacity)
    return false;
  return parse_command(nl::line_text(piece), command);
}

}  // namespace updater
