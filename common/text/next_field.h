#pragma once
// The comma-field splitter: SELDE takes the number of its headings with it,
// KRUNE the keyword and number of its header lines. VARPO finds its commas
// with byte_scan::find_commas instead.

#include <cstddef>
#include <string_view>

namespace nl {

/// Storage that receives one field: `capacity` characters at `data`;
/// `length` tells how many the last copy put there.
struct FieldBuffer {
  char* data;
  std::size_t capacity;
  std::size_t length = 0;

  std::string_view view() const { return {data, length}; }
};

/// Takes the field that starts at `source` and runs up to the next
/// `separator` or to `end`, and returns where the next field begins (just
/// after the separator), or `end` when the field ran to the end of the text.
/// The field is copied into `destination`, at most its capacity, or passed
/// over when `destination` is null. Every byte but the separator belongs to
/// the field, NUL included.
const char* next_field(FieldBuffer* destination, const char* source, const char* end,
                       char separator);

}  // namespace nl
