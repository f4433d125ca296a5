// Changes one byte of a program file in place, its lowest bit flipped: the
// first byte of the credit line every tool shows under its title (read-only
// data), the last byte of the program's first executable range (code), or a
// byte of the checksum in its stamp. The last byte, not one in the middle: on some machines the
// middle of the range is the checksum code itself, which a changed byte
// makes crash before it can refuse the program.
//
//   alter_program PROGRAM {--credit | --code | --stamp}

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "common/image/program_image.h"
#include "common/image/stamp.h"
#include "tests/support/tool_texts.h"

namespace {

int fail(const char* path, const char* what) {
  std::fprintf(stderr, "alter_program: %s: %s\n", path, what);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (!(argc == 3 &&
        (std::strcmp(argv[2], "--credit") == 0 || std::strcmp(argv[2], "--code") == 0 ||
         std::strcmp(argv[2], "--stamp") == 0))) {
    std::fprintf(stderr, "usage: alter_program PROGRAM {--credit | --code | --stamp}\n");
    return 1;
  }
  const char* path = argv[1];
  std::string bytes;
  {
    std::ifstream in(path, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  std::size_t at = std::string::npos;
  if (std::strcmp(argv[2], "--credit") == 0) {
    at = bytes.find(testing_support::credit_line);
  } else if (std::strcmp(argv[2], "--stamp") == 0) {
    auto marker = bytes.find(
        std::string(reinterpret_cast<const char*>(nl::stamp_marker), nl::stamp_marker_size));
    if (marker != std::string::npos)
      at = marker + nl::stamp_marker_size + 8;
  } else {
    static nl::ProgramImage image;
    const auto* head = reinterpret_cast<const unsigned char*>(bytes.data());
    if (nl::read_program_image(head, std::min(bytes.size(), nl::program_head_size), &image))
      for (std::size_t i = 0; i < image.range_count && at == std::string::npos; ++i)
        if (image.ranges[i].executable)
          at = image.ranges[i].file_offset + image.ranges[i].size - 1;
  }
  if (at == std::string::npos || at >= bytes.size())
    return fail(path, "nothing to alter found");
  bytes[at] = static_cast<char>(bytes[at] ^ 1);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return out.good() ? 0 : fail(path, "cannot write");
}
