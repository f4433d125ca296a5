/*
 * Checks the byte scans against plain loops written out here, taking the portable form and the one
 * this build picks side by side where both exist. For newline marks, commas, byte counts and
 * pairs, generated text is tried at every offset inside a chunk and at lengths around the chunk
 * edges, where work in blocks gives way to a tail. Where a scan must stay inside its text, the
 * text is copied into a block of exactly its size, so that AddressSanitizer sees a read beyond it.
 * The newline marks read whole chunks and get a roomier buffer instead.
 */
#include "common/vector/byte_scan.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

namespace scan = nl::byte_scan;
constexpr std::size_t chunk = scan::chunk_size;

// Random bytes in which the scanned-for bytes are common, beside their
// look-alikes with the high bit set (0x8A, 0xAC, 0x9A), NUL and 0xFF.
std::string generated(std::size_t size, unsigned seed, int special_percent) {
  static const char special[] = {'\n', '\r', 0x1A, ',', '\n', ','};
  static const char near[] = {'\x8A', '\xAC', '\x9A', '\0', '\xFF', 'x'};
  std::mt19937 random(seed);
  std::string bytes(size, '\0');
  for (char& c : bytes) {
    // With 20 percent, rolls 0 to 19 give a scanned-for byte, 20 to 29 a look-alike and 30 to 99
    // any byte at all, which may by chance be a scanned-for one too.
    unsigned roll = random() % 100;
    if (roll < static_cast<unsigned>(special_percent))
      c = special[random() % sizeof special];
    else if (roll < static_cast<unsigned>(special_percent) + 10)
      c = near[random() % sizeof near];
    else
      c = static_cast<char>(random());
  }
  return bytes;
}

struct Input {
  unsigned seed;
  int special_percent;
  const char* why;
};
const Input inputs[] = {
    {1, 90, "almost every byte an LF, CR, Ctrl-Z or comma"},
    {2, 20, "a scanned-for byte every few bytes"},
    {3, 2, "sparse ones, as in a nodelist"},
    {4, 0, "only their look-alikes and random bytes"},
};

// The lengths around the edges of one to four chunks.
std::vector<std::size_t> lengths_around_chunks() {
  // With chunks of 64 bytes: 0 to 17, 47 to 81, 111 to 145, 175 to 209 and 239 to 273. The first
  // edge starts at 0 since 0 - 17 would wrap, and the check against the last length keeps the list
  // rising without repeats.
  std::vector<std::size_t> lengths;
  for (std::size_t edge = 0; edge <= 4 * chunk; edge += chunk)
    for (std::size_t size = edge < 17 ? 0 : edge - 17; size <= edge + 17; ++size)
      if (lengths.empty() || size > lengths.back())
        lengths.push_back(size);
  return lengths;
}

// The marks and the Ctrl-Z answer, one byte at a time.
bool plain_mark_newlines(const char* begin, const char* end, std::vector<std::uint64_t>* words) {
  bool ctrl_z = false;
  // Steps by whole chunks and reads all of the last one: 65 bytes give two words, and an LF or
  // Ctrl-Z behind `end` in the second chunk counts too. The caller must have those bytes readable.
  for (const char* c = begin; c < end; c += chunk) {
    std::uint64_t bits = 0;
    for (std::size_t i = 0; i < chunk; ++i) {
      if (c[i] == '\n')
        bits |= std::uint64_t{1} << i;
      ctrl_z = ctrl_z || c[i] == 0x1A;
    }
    words->push_back(bits);
  }
  return ctrl_z;
}

TEST(ByteScan, NewlineMarksAgreeWithAPlainLoopAtEveryAlignmentAndLength) {
  SCOPED_TRACE(std::string("this build scans with ") + scan::scan_kind);
  for (const Input& input : inputs) {
    SCOPED_TRACE(input.why);
    // Room for the largest length at the last alignment, rounded up to whole
    // chunks, since whole chunks are read.
    const std::string bytes = generated(7 * chunk, input.seed, input.special_percent);
    // The furthest read ends 63 + 320 = 383 bytes in, for 273 bytes rounded up to five chunks; the
    // 448 generated cover it.
    for (std::size_t offset = 0; offset < chunk; ++offset) {
      for (std::size_t size : lengths_around_chunks()) {
        SCOPED_TRACE("offset " + std::to_string(offset) + ", " + std::to_string(size) + " bytes");
        const char* begin = bytes.data() + offset;
        const char* end = begin + size;
        std::vector<std::uint64_t> expected;
        bool expected_z = plain_mark_newlines(begin, end, &expected);
        std::vector<std::uint64_t> portable(expected.size() + 1, 0xDEAD);
        std::vector<std::uint64_t> fast(expected.size() + 1, 0xDEAD);
        EXPECT_EQ(scan::mark_newlines_portable(begin, end, portable.data()), expected_z);
        EXPECT_EQ(scan::mark_newlines(begin, end, fast.data()), expected_z);
        // The word after the last chunk is left alone.
        expected.push_back(0xDEAD);
        ASSERT_EQ(portable, expected);
        ASSERT_EQ(fast, portable);
      }
    }
  }
}

TEST(ByteScan, NextMarkFindsTheFirstMarkInItsRange) {
  std::vector<std::uint64_t> words(4, 0);
  std::vector<std::size_t> marks;
  // Marks at both edges of a word and inside it. 200 and 255 are in the last word, so the third
  // (128 to 191) is empty and has to be crossed.
  for (std::size_t at : {0, 1, 63, 64, 100, 127, 200, 255}) {
    words[at / chunk] |= std::uint64_t{1} << (at % chunk);
    marks.push_back(at);
  }
  for (std::size_t from = 0; from <= 4 * chunk; ++from) {
    for (std::size_t to = from; to <= 4 * chunk; ++to) {
      // `to` itself stands for no mark found, as for an empty range: from 128 to 190 gives 190,
      // from 128 to 201 gives 200.
      std::size_t expected = to;
      for (std::size_t mark : marks) {
        if (mark >= from && mark < to) {
          expected = mark;
          break;
        }
      }
      ASSERT_EQ(scan::next_mark(words.data(), from, to), expected)
          << "from " << from << " to " << to;
    }
  }
}

TEST(ByteScan, CommasAgreeWithAPlainLoopAtEveryAlignmentAndLength) {
  SCOPED_TRACE(std::string("this build scans with ") + scan::scan_kind);
  for (const Input& input : inputs) {
    SCOPED_TRACE(input.why);
    const std::string bytes = generated(6 * chunk, input.seed + 10, input.special_percent);
    for (std::size_t offset = 0; offset < chunk; ++offset) {
      for (std::size_t size : lengths_around_chunks()) {
        // The text alone in a block of its own, so that a read past its end
        // is a finding under AddressSanitizer.
        auto block = std::make_unique<char[]>(offset + size);
        std::copy_n(bytes.data(), offset + size, block.get());
        const char* p = block.get() + offset;
        const char* end = p + size;
        // Numbers that a short text cannot supply and a long one exceeds; 9 is the largest and
        // sets the size of the arrays below.
        for (std::size_t wanted : {1, 2, 4, 5, 6, 9}) {
          SCOPED_TRACE("offset " + std::to_string(offset) + ", " + std::to_string(size) +
                       " bytes, " + std::to_string(wanted) + " commas wanted");
          std::vector<const char*> expected;
          for (const char* c = p; c < end && expected.size() < wanted; ++c)
            if (*c == ',')
              expected.push_back(c);
          const char* portable[9];
          const char* fast[9];
          std::size_t portable_found = scan::find_commas_portable(p, end, portable, wanted);
          std::size_t fast_found = scan::find_commas(p, end, fast, wanted);
          ASSERT_EQ(std::vector<const char*>(portable, portable + portable_found), expected);
          ASSERT_EQ(std::vector<const char*>(fast, fast + fast_found), expected);
        }
      }
    }
  }
}

// The first `count` bytes in a block of their own, so that a read past
// their end is a finding under AddressSanitizer.
std::unique_ptr<char[]> alone(const std::string& bytes, std::size_t count) {
  auto block = std::make_unique<char[]>(count);
  bytes.copy(block.get(), count);
  return block;
}

TEST(ByteScan, ByteCountAgreesWithAPlainLoopAtEveryAlignmentAndLength) {
  SCOPED_TRACE(std::string("this build scans with ") + scan::scan_kind);
  // Over 255 blocks of 16, so that the byte counters are summed on the way.
  const std::string many(16 * 300 + 7, '\n');
  // 300 blocks with an LF in every byte would take a one-byte counter past 255 and leave 300 - 256
  // = 44 if it was not emptied in time; the 7 bytes over make a tail.
  EXPECT_EQ(scan::count_byte(many.data(), many.size(), '\n'), many.size());
  for (const Input& input : inputs) {
    SCOPED_TRACE(input.why);
    const std::string bytes = generated(6 * chunk, input.seed + 20, input.special_percent);
    for (std::size_t offset = 0; offset < chunk; ++offset) {
      for (std::size_t size : lengths_around_chunks()) {
        auto block = alone(bytes, offset + size);
        const char* p = block.get() + offset;
        std::uint64_t expected = 0;
        for (std::size_t i = 0; i < size; ++i)
          expected += p[i] == '\n';
        ASSERT_EQ(scan::count_byte_portable(p, size, '\n'), expected) << offset << " " << size;
        ASSERT_EQ(scan::count_byte(p, size, '\n'), expected) << offset << " " << size;
      }
    }
  }
}

TEST(ByteScan, PairSearchAgreesWithAPlainLoopAtEveryAlignmentAndLength) {
  SCOPED_TRACE(std::string("this build scans with ") + scan::scan_kind);
  // A comma in either of its "cases" (0x2C, 0x0C) before an LF; an LF
  // exactly; and a comma exactly beside itself.
  const struct {
    // A byte matches when byte | mask equals value: mask 0x20 turns both 0x2C and 0x0C into 0x2C,
    // mask 0 asks for the exact byte.
    scan::FoldedByte first, second;
    // How far the second byte lies behind the first; at 0 both tests fall on the same byte, so
    // that row finds the first LF.
    std::size_t distance;
  } pairs[] = {
      {{0x20, ','}, {0, '\n'}, 1},
      {{0, '\n'}, {0, '\n'}, 0},
      {{0, ','}, {0x20, ','}, 3},
  };
  for (const Input& input : inputs) {
    SCOPED_TRACE(input.why);
    const std::string bytes = generated(6 * chunk, input.seed + 30, input.special_percent);
    for (std::size_t offset = 0; offset < chunk; ++offset) {
      for (std::size_t size : lengths_around_chunks()) {
        auto block = alone(bytes, offset + size);
        // Unsigned, so that a byte such as 0xAC is compared as 172 and not as a negative number.
        const auto* p = reinterpret_cast<const unsigned char*>(block.get() + offset);
        for (const auto& pair : pairs) {
          std::size_t expected = size;
          // The second byte has to lie inside the text as well: at distance 3 a text of 3 bytes
          // has no pair, and the answer is the size.
          for (std::size_t i = 0; i + pair.distance < size; ++i) {
            if ((p[i] | pair.first.mask) == pair.first.value &&
                (p[i + pair.distance] | pair.second.mask) == pair.second.value) {
              expected = i;
              break;
            }
          }
          const char* text = block.get() + offset;
          ASSERT_EQ(scan::find_pair_portable(text, size, pair.first, pair.second, pair.distance),
                    expected)
              << offset << " " << size;
          ASSERT_EQ(scan::find_pair(text, size, pair.first, pair.second, pair.distance), expected)
              << offset << " " << size;
        }
      }
    }
  }
}

TEST(ByteScan, CopyFieldCopiesTheFieldAndWritesNoFurtherThanItPromises) {
  constexpr char untouched = '#';
  for (std::size_t size = 0; size <= 80; ++size) {
    for (std::size_t after = 0; after <= 40; ++after) {
      SCOPED_TRACE(std::to_string(size) + " bytes, " + std::to_string(after) + " after them");
      // The text ends at the end of its block, so that a read past it is a
      // finding under AddressSanitizer.
      std::string text = generated(size + after, static_cast<unsigned>(size * 41 + after), 20);
      auto source = std::make_unique<char[]>(size + after);
      std::copy(text.begin(), text.end(), source.get());
      std::string out(size + 64, untouched);
      char* stop = scan::copy_field(out.data(), source.get(), source.get() + size,
                                    source.get() + size + after);
      // The return value is the end of the copied field, not of what was written.
      ASSERT_EQ(stop, out.data() + size);
      ASSERT_EQ(out.substr(0, size), text.substr(0, size));
      // The copy may spill over the field's end, up to 32 bytes in all for a short field and 15
      // beyond a longer one: 17 bytes allow 32, 18 allow 33, and everything from there on must be
      // untouched.
      std::size_t written_to = std::max<std::size_t>(32, size + 15);
      ASSERT_EQ(out.find_first_not_of(untouched, written_to), std::string::npos);
    }
  }
}

}  // namespace
