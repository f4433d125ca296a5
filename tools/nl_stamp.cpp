// Stamps a program file for its integrity self-check: finds the stamp
// marker in what the loader maps, writes the marker's place in the summed
// stream and the checksum of the mapped contents behind it.
//
//   nl_stamp PROGRAM

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "common/image/program_image.h"
#include "common/image/stamp.h"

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

  nl::ProgramImage image;
  // The headers as the self-check reads them: from the first block alone.
  std::size_t head = std::min(bytes.size(), nl::program_head_size);
  if (!nl::read_program_image(bytes.data(), head, &image))
    return fail("not an ELF or PE program this stamp knows", path);
  std::uint64_t position;
  if (!nl::image_position(image, found, nl::stamp_size, &position))
    return fail("stamp marker outside the loaded contents", path);
  if (image.end() > bytes.size())
    return fail("loaded contents beyond the end of the file", path);

  unsigned char* value = &bytes[found + nl::stamp_marker_size];
  put_le(value, position);
  nl::ImageChecksum checksum(image, position);
  checksum.add(bytes.data(), bytes.size());
  put_le(value + 8, checksum.finish());

  std::FILE* out = std::fopen(path, "r+b");
  if (!out)
    return fail("cannot write", path);
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
  ok = std::fclose(out) == 0 && ok;
  return ok ? 0 : fail("cannot write", path);
}
