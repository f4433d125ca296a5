#pragma once
// Where DOS text ends: at its first Ctrl-Z, or at the end of the data when
// it has none. Nothing from the Ctrl-Z on is ever part of the text. A header
// alone, so that the byte scans below this room use the same byte.

#include <cstddef>
#include <cstring>

namespace nl {

/// The byte that ends DOS text.
inline constexpr char ctrl_z = 0x1A;

/// The size of the text in the `size` bytes at `data`: up to the first
/// Ctrl-Z, or all of them.
inline std::size_t text_size(const char* data, std::size_t size) {
  const void* z = std::memchr(data, ctrl_z, size);
  return z ? static_cast<std::size_t>(static_cast<const char*>(z) - data) : size;
}

}  // namespace nl
