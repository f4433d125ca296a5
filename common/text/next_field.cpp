/*
 * Cuts one field off the text per call, the returned pointer being the next call's `source`.
 */
#include "common/text/next_field.h"

#include <cstring>

namespace nl {

const char* next_field(FieldBuffer* destination, const char* source, const char* end,
                       char separator) {
  const void* found = std::memchr(source, separator, static_cast<std::size_t>(end - source));
  const char* stop = found ? static_cast<const char*>(found) : end;
  if (destination) {
    std::size_t length = static_cast<std::size_t>(stop - source);
    // Only the copy is cut: with capacity 3, "ABCDE,F" stores ABC and still returns the F.
    if (length > destination->capacity)
      length = destination->capacity;
    if (length > 0)
      std::memcpy(destination->data, source, length);
    destination->length = length;
  }
  // A separator as the last byte gives `end` too.
  return found ? stop + 1 : end;
}

}  // namespace nl
