#pragma once
// What the host's loader maps from a program file (the loadable segments of
// an ELF file, the section data of a PE file), read from the file's headers,
// and the stamp checksum over it. Header fields that strip tools rewrite (where
// the section table lies, how many sections there are, a segment's offset in
// the file) stay out, so a stripped copy sums as the program it came from.

#include <cstddef>
#include <cstdint>

#include "common/image/stamp.h"

namespace nl {

/// One stretch of the file that the loader maps.
struct LoadedRange {
  std::uint64_t file_offset = 0;
  std::uint64_t size = 0;
  bool executable = false;
};

struct ProgramImage {
  static constexpr std::size_t max_ranges = 48;
  static constexpr std::size_t max_header_words = 8 + 8 * max_ranges;

  /// The mapped stretches in file order, none overlapping another.
  LoadedRange ranges[max_ranges];
  std::size_t range_count = 0;
  /// Stretches inside the ranges that count as zero: on ELF the file header
  /// and the program header table, which the first segment maps and strip
  /// rewrites in part.
  LoadedRange blanks[2];
  std::size_t blank_count = 0;
  /// The header fields the loader acts on (the machine, the entry point, each
  /// segment's or section's address, sizes and flags), summed ahead of the
  /// ranges' bytes.
  std::uint64_t header_words[max_header_words];
  std::size_t header_word_count = 0;

  /// The file offset just past the last range: the file is read up to here.
  std::uint64_t end() const;
};

/// The bytes every header read needs: a program's headers lie in its first
/// block of this size.
inline constexpr std::size_t program_head_size = 64 * 1024;

/// Reads the image from `head`, the first bytes of the file (all of it when
/// the file is shorter than program_head_size). ELF32 and ELF64 in either
/// byte order, PE32 and PE32+. False for any other file, for headers that do
/// not fit in `head`, and for ranges out of file order or too many.
bool read_program_image(const unsigned char* head, std::size_t head_size, ProgramImage* image);

/// The place of `file_offset` in the summed stream (header words first, then
/// the ranges one after another), or false when no range holds the `size`
/// bytes from there.
bool image_position(const ProgramImage& image, std::uint64_t file_offset, std::uint64_t size,
                    std::uint64_t* position);

/// The stamp checksum of an image, fed with the file's bytes in order from
/// offset 0, in blocks of any size; bytes past end() may come or not.
/// `stamp_position` is the marker's place in the summed stream.
class ImageChecksum {
public:
  ImageChecksum(const ProgramImage& image, std::uint64_t stamp_position);
  void add(const unsigned char* data, std::size_t size);
  /// True when every range has been fed whole.
  bool complete() const { return next_range_ == image_.range_count; }
  std::uint64_t finish() { return checksum_.finish(); }

private:
  void add_range_bytes(const unsigned char* data, std::size_t size);

  const ProgramImage& image_;
  StampChecksum checksum_;
  std::uint64_t file_position_ = 0;
  std::size_t next_range_ = 0;
};

}  // namespace nl
