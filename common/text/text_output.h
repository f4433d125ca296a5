#pragma once
// Standard output as a DOS text stream: every "\n" goes out as CR LF. The
// bytes are held in one fixed buffer. A write that cannot wait (the buffer
// is full) and fails ends the run at once through the failure handler, so
// a full disk is never reported as success and nothing reads on after it.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace nl {

/// Ends the run when standard output refuses a write that cannot wait; it
/// does not return. The frame sets it at the start of every tool.
using OutputFailureHandler = void (*)();
void set_output_failure_handler(OutputFailureHandler handler);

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

/// Copies `text` to `at`, for text built in place; returns the end of the copy.
inline char* put_text(char* at, std::string_view text) {
  // An empty view may hold no pointer at all, which memcpy must not be given.
  if (text.empty())
    return at;
  std::memcpy(at, text.data(), text.size());
  return at + text.size();
}

/// Writes what is held and empties the buffer; false when standard output
/// refused it.
[[nodiscard]] bool out_flush();

/// Writes `text` on standard error at once, each "\n" as CR LF.
void err_write(std::string_view text);

}  // namespace nl
