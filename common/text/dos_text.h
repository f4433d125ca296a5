#pragma once
// Where DOS text ends: at its first Ctrl-Z, or at the end of the data when
// it has none. Nothing from the Ctrl-Z on is ever part of the text. And where
// a line ends: at an LF, a CR just before it belonging to the line end; a CR
// anywhere else is text. A header alone, so that the byte scans below this
// room use the same bytes.

#include <cstddef>
#include <cstring>
#include <string_view>

namespace nl {

/// The byte that ends DOS text.
inline constexpr char ctrl_z = 0x1A;

/// The size of the text in the `size` bytes at `data`: up to the first
/// Ctrl-Z, or all of them.
inline std::size_t text_size(const char* data, std::size_t size) {
  const void* z = std::memchr(data, ctrl_z, size);
  return z ? static_cast<std::size_t>(static_cast<const char*>(z) - data) : size;
}

/// Whether the LF at `lf` ends a line with CR LF: the one place a CR is no
/// text. The byte before `lf` must be readable.
inline bool crlf_at(const char* lf) { return lf[-1] == '\r'; }

/// The size of the line end that ends `line`: 2 for CR LF, 1 for an LF
/// alone, 0 when it ends in no LF (the text's last line, or a piece of a
/// longer one).
inline std::size_t line_end_size(std::string_view line) {
  if (line.empty() || line.back() != '\n')
    return 0;
  return line.size() >= 2 && crlf_at(line.data() + line.size() - 1) ? 2 : 1;
}

/// The text of `line`, its line end left out.
inline std::string_view line_text(std::string_view line) {
  return line.substr(0, line.size() - line_end_size(line));
}

}  // namespace nl
