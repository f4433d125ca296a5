#include "updater/archive/packed_format.h"

#include <cstring>

namespace updater {

namespace {

bool starts_with(const char* bytes, std::size_t size, std::string_view signature) {
  return size >= signature.size() && std::memcmp(bytes, signature.data(), signature.size()) == 0;
}

bool is_lower_or_digit(unsigned char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z'); }

// An LHA header starts with its size and a checksum, then the method in
// five characters such as "-lh5-", "-lhd-" (a directory) or "-lz4-"; at
// offset 20 every level of the header has its level, 0 to 3, where a text
// that happens to hold such letters has a character.
bool is_lha(const char* bytes, std::size_t size) {
  if (size < 7)
    return false;
  const auto* b = reinterpret_cast<const unsigned char*>(bytes);
  return b[2] == '-' && b[3] == 'l' && (b[4] == 'h' || b[4] == 'z') && is_lower_or_digit(b[5]) &&
         b[6] == '-' && (size <= 20 || b[20] <= 3);
}

// An ARC member begins with Ctrl-Z, its method (1 to 0x14 over the
// versions of the format; 0 marks the archive's end) and a name of up to
// 12 characters ended by a NUL in a field of 13 bytes. Ctrl-Z is also what
// ends a DOS text, so a file that begins with it is an empty text too: only
// Ctrl-Z (or Ctrl-Z NUL, the end mark of an ARC with no members, which
// holds nothing either way) stays a text. With a method byte in range the
// name must start with a printable character and, where the whole field
// is there, end within it, or the bytes after the Ctrl-Z are taken for
// what follows the end of a text.
bool is_arc(const char* bytes, std::size_t size) {
  const auto* b = reinterpret_cast<const unsigned char*>(bytes);
  if (size < 3 || b[0] != 0x1A || b[1] < 1 || b[1] > 0x14)
    return false;
  if (b[2] <= ' ' || b[2] >= 0x7F)
    return false;
  constexpr std::size_t name_field_end = 2 + 13;
  std::size_t end = size < name_field_end ? size : name_field_end;
  for (std::size_t i = 2; i < end; ++i) {
    if (b[i] == 0)
      return true;
    if (b[i] <= ' ' || b[i] >= 0x7F)
      return false;
  }
  return size < name_field_end;
}

}  // namespace

PackedFormat packed_format(const char* bytes, std::size_t size) {
  using namespace std::string_view_literals;
  // "PK\5\6" alone is a zip with no members; "PK\7\8" starts a zip that
  // was written in parts.
  if (starts_with(bytes, size, "PK\x03\x04"sv) || starts_with(bytes, size, "PK\x05\x06"sv) ||
      starts_with(bytes, size, "PK\x07\x08"sv))
    return PackedFormat::zip;
  // RAR up to version 4, then RAR5.
  if (starts_with(bytes, size, "Rar!\x1A\x07\x00"sv) ||
      starts_with(bytes, size, "Rar!\x1A\x07\x01\x00"sv))
    return PackedFormat::rar;
  if (starts_with(bytes, size, "7z\xBC\xAF\x27\x1C"sv))
    return PackedFormat::seven_zip;
  if (starts_with(bytes, size, "\x60\xEA"sv))
    return PackedFormat::arj;
  if (is_lha(bytes, size))
    return PackedFormat::lha;
  if (is_arc(bytes, size))
    return PackedFormat::arc;
  return PackedFormat::none;
}

std::string_view packed_format_name(PackedFormat format) {
  switch (format) {
  case PackedFormat::zip: return "zip";
  case PackedFormat::lha: return "LHA";
  case PackedFormat::rar: return "RAR";
  case PackedFormat::seven_zip: return "7z";
  case PackedFormat::arc: return "ARC";
  case PackedFormat::arj: return "ARJ";
  case PackedFormat::none: break;
  }
  return {};
}

}  // namespace updater
