#pragma once
// Standard output as a DOS text stream: every "\n" goes out as CR LF. The
// bytes are held in one fixed buffer; a failed write ends the run through
// the frame, so a full disk is never reported as success.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace nl {

/// Appends `text` to standard output, each "\n" as CR LF.
void out_write(std::string_view text);

/// Appends a text that holds no "\n", as it stands.
void out_write_plain(std::string_view text);

/// Appends a line as read, whose only "\n" can be its last character: that
/// one goes out as CR LF.
void out_write_line(std::string_view line);

/// Room for `size` bytes (at most 64 KiB) at the end of standard output,
/// for a caller that builds its text in place, newlines already as CR LF;
/// out_commit then takes what was written.
char* out_reserve(std::size_t size);

/// Ends a write begun with out_reserve: `end` is just past its last byte.
void out_commit(const char* end);

/// Writes `value` in plain decimal at `at` (room for 20 bytes), for text
/// built in place; returns the end of the digits.
char* put_decimal(char* at, std::int64_t value);

/// Appends `value` in plain decimal.
void out_write_number(std::int64_t value);

/// Writes what is held; a failure ends the run with its message and status 1.
void out_flush();

/// Writes `text` on standard error at once, each "\n" as CR LF.
void err_write(std::string_view text);

}  // namespace nl
