#pragma once
// VARPO: writes the newest nodelist with every entry cut down to its
// keyword, its number and its sysop's name.

#include <cstddef>
#include <string_view>

#include "common/text/line_reader.h"

namespace reducer {

/// What the reduced format adds to the three fields it keeps: the comma
/// after the keyword, ",-,-," after the number, ",,," and the newline after
/// the sysop.
inline constexpr std::size_t format_size = sizeof ",,-,-,,,,\n" - 1;
/// Room for the output of any line: its three fields are never longer
/// together than the line they come from; two newlines, the format's and the
/// line's own, gain a CR each; and a field may be moved 32 or 16 bytes at a
/// time, up to 31 bytes beyond its end.
inline constexpr std::size_t reduced_room = nl::line_capacity + format_size + 2 + 31;

/// Writes at `out` (reduced_room bytes) what goes out for `line`, a piece
/// as KeepLineEnd::as_read brings it, its line end included when it has one: a comment line as it
/// stands, any other as "keyword,number,-,-,sysop,,,\n"; every newline as
/// CR LF. Returns the end of what was written.
char* reduce_line(std::string_view line, char* out);

/// The line loop: writes the reduced form of every piece `reader` brings.
void reduce_nodelist(nl::LineReader& reader);

/// The whole program: the argument, the search for the nodelist, the pass.
[[noreturn]] void reducer_main(int argc, char** argv);

}  // namespace reducer
