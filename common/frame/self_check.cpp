#include "common/frame/self_check.h"

#include <cstddef>
#include <cstdint>

#include "common/image/program_image.h"
#include "common/image/stamp.h"
#include "platform/own_program.h"

namespace nl {

// The stamp of this program. The stamping step finds the marker in the file
// and fills in the offset and checksum; an unstamped program has zeros there.
// volatile keeps the compiler from folding the zeros into the check.
extern "C" {
extern const volatile unsigned char nl_program_stamp[stamp_size];
const volatile unsigned char nl_program_stamp[stamp_size] = {
    stamp_marker[0],  stamp_marker[1],  stamp_marker[2],  stamp_marker[3],
    stamp_marker[4],  stamp_marker[5],  stamp_marker[6],  stamp_marker[7],
    stamp_marker[8],  stamp_marker[9],  stamp_marker[10], stamp_marker[11],
    stamp_marker[12], stamp_marker[13], stamp_marker[14], stamp_marker[15]};
}

namespace {

std::uint64_t stamp_value(std::size_t at) {
  std::uint64_t value = 0;
  for (std::size_t i = 0; i < 8; ++i)
    value |= static_cast<std::uint64_t>(nl_program_stamp[at + i]) << (8 * i);
  return value;
}

}  // namespace

bool own_program_intact() {
  std::uint64_t position = stamp_value(stamp_marker_size);
  std::uint64_t expected = stamp_value(stamp_marker_size + 8);
  if (position == 0 && expected == 0)
    return false;
  platform::File file;
  if (!platform::open_own_program(&file))
    return false;
  static unsigned char block[program_head_size];
  static ProgramImage image;
  // The headers first, from a block filled as far as the file goes.
  std::size_t head = 0;
  bool ok = true;
  while (head < sizeof block) {
    std::ptrdiff_t n =
        platform::read_some(file, reinterpret_cast<char*>(block) + head, sizeof block - head);
    if (n < 0)
      ok = false;
    if (n <= 0)
      break;
    head += static_cast<std::size_t>(n);
  }
  ok = ok && read_program_image(block, head, &image);
  if (ok) {
    ImageChecksum checksum(image, position);
    checksum.add(block, head);
    std::uint64_t read = head;
    // What follows the last loaded range (debug information, the symbol
    // table) is never read.
    while (read < image.end()) {
      std::ptrdiff_t n = platform::read_some(file, reinterpret_cast<char*>(block), sizeof block);
      if (n <= 0)
        break;
      checksum.add(block, static_cast<std::size_t>(n));
      read += static_cast<std::uint64_t>(n);
    }
    ok = checksum.complete() && checksum.finish() == expected;
  }
  platform::close_file(file);
  return ok;
}

}  // namespace nl
