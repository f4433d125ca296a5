#include "common/image/stamp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// The checksum as defined: the bytes taken one at a time into little-endian
// words, the 16 value bytes of the stamp counted as zero, then the length.
std::uint64_t reference_checksum(const std::vector<unsigned char>& bytes,
                                 std::uint64_t stamp_offset) {
  std::uint64_t state = 0x6e6f64656c697374ULL;
  auto mix = [&](std::uint64_t word) {
    state ^= word;
    state *= 0x9E3779B97F4A7C15ULL;
    state ^= state >> 29;
  };
  std::uint64_t value_from = stamp_offset + nl::stamp_marker_size;
  std::uint64_t word = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    std::uint64_t byte = (i >= value_from && i < value_from + 16) ? 0 : bytes[i];
    word |= byte << (8 * (i % 8));
    if (i % 8 == 7) {
      mix(word);
      word = 0;
    }
  }
  mix(word);
  mix(bytes.size());
  return state;
}

TEST(StampChecksum, SameWhateverTheFeedAndTheStampPlace) {
  std::vector<unsigned char> bytes(1000);
  for (std::size_t i = 0; i < bytes.size(); ++i)
    bytes[i] = static_cast<unsigned char>(i * 37 + 11);
  // Stamps at a word boundary, off one, and near both ends; pieces of one
  // byte, of odd sizes and whole.
  for (std::uint64_t offset : {0u, 8u, 13u, 500u, 963u}) {
    std::uint64_t expected = reference_checksum(bytes, offset);
    for (std::size_t piece : {1u, 3u, 7u, 8u, 9u, 64u, 1000u}) {
      SCOPED_TRACE("stamp at " + std::to_string(offset) + ", pieces of " + std::to_string(piece));
      nl::StampChecksum checksum(offset);
      for (std::size_t at = 0; at < bytes.size(); at += piece)
        checksum.add(bytes.data() + at, std::min(piece, bytes.size() - at));
      EXPECT_EQ(checksum.finish(), expected);
    }
  }
}

TEST(StampChecksum, TheValueBytesDoNotCount) {
  std::vector<unsigned char> bytes(100, 0x5A);
  nl::StampChecksum a(40), b(40);
  a.add(bytes.data(), bytes.size());
  for (std::size_t i = 56; i < 72; ++i)
    bytes[i] = 0xFF;
  b.add(bytes.data(), bytes.size());
  EXPECT_EQ(a.finish(), b.finish());
}

}  // namespace
