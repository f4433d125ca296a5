/*
 * Builds small ELF files in memory and checks which parts read_program_image finds and which bytes
 * ImageChecksum counts. ElfWriter lays out the same program in either class and byte order, and
 * the tests read it back or patch single fields through put(). In sum() the image is read first,
 * since the checksum is built from it, and then the whole file is fed in order. Equal sums are
 * expected after changes a strip may make, different ones after changes the loader would see.
 */
#include "common/image/program_image.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// A small ELF file of either class and byte order: a header, three program
// headers (a code segment that maps the headers too, a note, a data
// segment), the segments' bytes, and a section table offset past them.
struct ElfShape {
  bool wide;
  bool big_endian;
  const char* why;
};

class ElfWriter {
public:
  explicit ElfWriter(const ElfShape& shape) : shape_(shape) {}

  // Writes the low `width` bytes of `value` in the shape's byte order, growing the file if needed.
  // For 0x1104 in 4 bytes, big-endian shifts of 24, 16, 8, 0 give 00 00 11 04; little-endian gives
  // 04 11 00 00.
  void put(std::vector<unsigned char>& file, std::size_t at, std::uint64_t value,
           unsigned width) const {
    if (file.size() < at + width)
      file.resize(at + width);
    for (unsigned i = 0; i < width; ++i) {
      unsigned shift = shape_.big_endian ? 8 * (width - 1 - i) : 8 * i;
      file[at + i] = static_cast<unsigned char>(value >> shift);
    }
  }

  // `gap` moves the data segment further into the file, as a strip that
  // shifts the layout does; `shoff` is where the section table is said to lie.
  std::vector<unsigned char> file(std::size_t gap, std::uint64_t shoff) const {
    bool w = shape_.wide;
    unsigned address = w ? 8 : 4;
    // The three program headers follow the file header directly, so they end at 64 + 3 * 56 = 232
    // in ELF64 and at 52 + 3 * 32 = 148 in ELF32. Both are below 0x100, where the code bytes
    // begin.
    std::size_t ehsize = w ? 64 : 52, phentsize = w ? 56 : 32, phoff = ehsize;
    std::size_t code_size = 0x200, data_at = 0x400 + gap, data_size = 0x80;
    // The extra 0x40 bytes belong to no segment, which gives the checksum test a tail to cut off.
    std::vector<unsigned char> f(data_at + data_size + 0x40, 0);
    f[0] = 0x7F, f[1] = 'E', f[2] = 'L', f[3] = 'F';
    f[4] = w ? 2 : 1;
    f[5] = shape_.big_endian ? 2 : 1;
    f[6] = 1;
    put(f, 16, 3, 2);  // a position-independent executable
    put(f, 18, 0x42, 2);
    put(f, 20, 1, 4);
    put(f, 24, 0x1100, address);
    put(f, w ? 32 : 28, phoff, address);
    put(f, w ? 40 : 32, shoff, address);
    put(f, w ? 52 : 40, ehsize, 2);
    put(f, w ? 54 : 42, phentsize, 2);
    put(f, w ? 56 : 44, 3, 2);
    // Nine sections are announced but no table is written: the offsets the tests pass as `shoff`
    // lie past the end of the file, so reading the image must not depend on the table.
    put(f, w ? 60 : 48, 9, 2);
    // Type 1 is a loadable segment and type 4 a note; flags 5 are read and execute, 6 read and
    // write. The note lies inside the code segment, so it must not become a range of its own.
    struct Segment {
      std::uint32_t type, flags;
      std::size_t offset, size;
      std::uint64_t vaddr;
    } segments[] = {
        {1, 5, 0, code_size, 0x1000},
        {4, 4, 0x100, 0x20, 0x1100},
        {1, 6, data_at, data_size, 0x3000},
    };
    for (std::size_t i = 0; i < 3; ++i) {
      const Segment& s = segments[i];
      std::size_t at = phoff + i * phentsize;
      put(f, at, s.type, 4);
      // The flags are the one field whose order differs between the classes: second in ELF64, next
      // to last in ELF32.
      put(f, at + (w ? 4 : 24), s.flags, 4);
      put(f, at + (w ? 8 : 4), s.offset, address);
      put(f, at + (w ? 16 : 8), s.vaddr, address);
      put(f, at + (w ? 24 : 12), s.vaddr, address);
      put(f, at + (w ? 32 : 16), s.size, address);
      put(f, at + (w ? 40 : 20), s.size, address);
      put(f, at + (w ? 48 : 28), 0x1000, address);
    }
    for (std::size_t i = 0x100; i < code_size; ++i)
      f[i] = static_cast<unsigned char>(i * 7);
    // The pattern depends on the place in the segment, not in the file, so a different `gap`
    // leaves the segment's contents the same.
    for (std::size_t i = 0; i < data_size; ++i)
      f[data_at + i] = static_cast<unsigned char>(i * 13 + 1);
    return f;
  }

private:
  ElfShape shape_;
};

// Returns 0 when the image cannot be read, so a caller that expects a different sum must look at
// `read` too.
std::uint64_t sum(const std::vector<unsigned char>& file, bool* read) {
  nl::ProgramImage image;
  *read = nl::read_program_image(file.data(), file.size(), &image);
  if (!*read)
    return 0;
  nl::ImageChecksum checksum(image, 0x300);
  // Fed in uneven pieces, as a reader hands them over.
  for (std::size_t at = 0; at < file.size(); at += 61)
    checksum.add(file.data() + at, std::min<std::size_t>(61, file.size() - at));
  EXPECT_TRUE(checksum.complete());
  return checksum.finish();
}

const ElfShape shapes[] = {
    {true, false, "ELF64, little-endian"},
    {true, true, "ELF64, big-endian"},
    {false, false, "ELF32, little-endian"},
    {false, true, "ELF32, big-endian"},
};

TEST(ProgramImage, ElfLoadableSegmentsInEveryClassAndByteOrder) {
  for (const auto& shape : shapes) {
    SCOPED_TRACE(shape.why);
    ElfWriter writer(shape);
    auto file = writer.file(0, 0x600);
    nl::ProgramImage image;
    ASSERT_TRUE(nl::read_program_image(file.data(), file.size(), &image));
    ASSERT_EQ(image.range_count, 2u);
    EXPECT_EQ(image.ranges[0].file_offset, 0u);
    EXPECT_EQ(image.ranges[0].size, 0x200u);
    EXPECT_TRUE(image.ranges[0].executable);
    EXPECT_EQ(image.ranges[1].file_offset, 0x400u);
    EXPECT_EQ(image.ranges[1].size, 0x80u);
    EXPECT_FALSE(image.ranges[1].executable);
    std::uint64_t position = 0;
    ASSERT_TRUE(nl::image_position(image, 0x410, 16, &position));
    // Positions count the header words first, 8 bytes each, then the ranges back to back. Offset
    // 0x410 is 0x10 into the data segment, which comes after the 0x200 bytes of code.
    EXPECT_EQ(position, 8 * image.header_word_count + 0x200 + 0x10);
    EXPECT_FALSE(nl::image_position(image, 0x300, 16, &position)) << "between the segments";
  }
}

// The section table's offset and the data segment's file offset sit in headers that the code
// segment maps. The moved file changes both, so the checksum must leave them out although they are
// loaded.
TEST(ProgramImage, ChecksumKeepsToWhatIsLoaded) {
  for (const auto& shape : shapes) {
    SCOPED_TRACE(shape.why);
    ElfWriter writer(shape);
    auto original = writer.file(0, 0x600);
    bool read = false;
    std::uint64_t expected = sum(original, &read);
    ASSERT_TRUE(read);

    // What a strip may do: rewrite the section table's place, move the
    // segments in the file, drop what follows them, change bytes no segment
    // maps.
    auto stripped = writer.file(0x1000, 0x1500);
    auto cut = original;
    // The data segment ends at 0x400 + 0x80 = 0x480, so this drops only the unmapped tail.
    cut.resize(0x480);
    auto outside = original;
    outside[0x300] ^= 0xFF;
    const struct {
      const std::vector<unsigned char>& file;
      const char* why;
    } same[] = {
        {stripped, "section table and data segment moved"},
        {cut, "nothing after the last segment"},
        {outside, "a byte between the segments"},
    };
    for (const auto& c : same) {
      SCOPED_TRACE(c.why);
      EXPECT_EQ(sum(c.file, &read), expected);
    }

    // What the loader would see differently.
    auto code = original, data = original, entry = original, vaddr = original;
    code[0x180] ^= 1;
    data[0x47F] ^= 1;
    writer.put(entry, 24, 0x1104, shape.wide ? 8 : 4);
    // This is the address in the second program header, the note's: 64 + 56 + 16 = 136 in ELF64,
    // 52 + 32 + 8 = 92 in ELF32. It must count even though the note is not a range.
    writer.put(vaddr, (shape.wide ? 64 + 56 + 16 : 52 + 32 + 8), 0x1200, shape.wide ? 8 : 4);
    const struct {
      const std::vector<unsigned char>& file;
      const char* why;
    } differ[] = {
        {code, "a byte of code"},
        {data, "the last byte of data"},
        {entry, "the entry point"},
        {vaddr, "a segment's address"},
    };
    for (const auto& c : differ) {
      SCOPED_TRACE(c.why);
      EXPECT_NE(sum(c.file, &read), expected);
      // Needed beside the inequality: a failed read returns 0, which would differ from the
      // expected sum as well.
      EXPECT_TRUE(read);
    }
  }
}

TEST(ProgramImage, RefusesWhatItCannotRead) {
  // The offsets below hold for ELF64 only, so this test relies on the first shape: 100 bytes end
  // inside the first program header (64 to 120), and the count of program headers is at 56.
  ElfWriter writer(shapes[0]);
  auto truncated = writer.file(0, 0x600);
  truncated.resize(100);  // the program headers cut off
  auto no_segments = writer.file(0, 0x600);
  writer.put(no_segments, 56, 0, 2);
  std::vector<unsigned char> text = {'#', '!', '/', 'b', 'i', 'n', '/', 's', 'h', '\n'};
  const struct {
    const std::vector<unsigned char>& file;
    const char* why;
  } cases[] = {
      {truncated, "headers beyond the bytes given"},
      {no_segments, "no program headers"},
      {text, "not a program file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    nl::ProgramImage image;
    EXPECT_FALSE(nl::read_program_image(c.file.data(), c.file.size(), &image));
  }
}

}  // namespace
