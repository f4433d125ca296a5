// Stamps a program file for its integrity self-check: finds the stamp
// marker, writes the marker's offset and the file's checksum behind it.
//
//   nl_stamp PROGRAM

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "common/self_check.h"

namespace {

int fail(const char* what, const char* path) {
  std::fprintf(stderr, "nl_stamp: %s: %s\n", path, what);
  return 1;
}

void put_le(unsigned char* at, std::uint64_t value) {
  for (int i = 0; i < 8; ++i)
    at[i] = static_cast<unsigned char>(value >> (8 * i));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: nl_stamp PROGRAM\n");
    return 1;
  }
  const char* path = argv[1];
  std::FILE* in = std::fopen(path, "rb");
  if (!in)
    return fail("cannot open", path);
  std::vector<unsigned char> bytes;
  unsigned char block[65536];
  std::size_t n;
  while ((n = std::fread(block, 1, sizeof block, in)) > 0)
    bytes.insert(bytes.end(), block, block + n);
  std::fclose(in);

  std::size_t found = 0, count = 0;
  for (std::size_t i = 0; i + nl::stamp_size <= bytes.size(); ++i) {
    if (std::memcmp(&bytes[i], nl::stamp_marker, nl::stamp_marker_size) == 0) {
      found = i;
      ++count;
    }
  }
  if (count != 1)
    return fail(count == 0 ? "no stamp marker" : "stamp marker found more than once", path);

  unsigned char* value = &bytes[found + nl::stamp_marker_size];
  put_le(value, found);
  nl::StampChecksum checksum(found);
  checksum.add(bytes.data(), bytes.size());
  put_le(value + 8, checksum.finish());

  std::FILE* out = std::fopen(path, "r+b");
  if (!out)
    return fail("cannot write", path);
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
  ok = std::fclose(out) == 0 && ok;
  return ok ? 0 : fail("cannot write", path);
}
