/*
 * Turns the first bytes of an ELF or PE file into a table of header words and file ranges, then
 * sums those words and the ranges' bytes. The format readers fill the table through two bounded
 * helpers, and a full table makes the whole read fail. The checksum then walks the file once,
 * front to back, which works because ranges are kept only in file order. The summed stream is all
 * header words, then the ranges without the gaps between them; the checksum and the position
 * lookup must agree on that layout.
 */
#include "common/image/program_image.h"

#include <algorithm>

namespace nl {

namespace {

enum class ByteOrder { little, big };

// A bounded reader of the header bytes, in the file's own byte order: the
// stamping step reads a program of another machine on the build machine.
class HeaderBytes {
public:
  HeaderBytes(const unsigned char* head, std::size_t size, ByteOrder order)
      : head_(head), size_(size), order_(order) {}

  // Testing `at` first keeps `size_ - at` from wrapping. With 65536 bytes held, 8 bytes at 65530
  // are refused, since only 6 remain.
  bool holds(std::uint64_t at, std::uint64_t size) const {
    return at <= size_ && size <= size_ - at;
  }
  /// The `width`-byte unsigned field at `at`; 0 when it lies outside, which
  /// the callers have ruled out with holds().
  std::uint64_t field(std::uint64_t at, unsigned width) const {
    if (!holds(at, width))
      return 0;
    std::uint64_t value = 0;
    for (unsigned i = 0; i < width; ++i) {
      // The bytes 01 02 give 0x0201 in little order (shifts 0, 8) and 0x0102 in big order (shifts
      // 8, 0).
      unsigned shift = order_ == ByteOrder::little ? 8 * i : 8 * (width - 1 - i);
      value |= static_cast<std::uint64_t>(head_[at + i]) << shift;
    }
    return value;
  }

private:
  const unsigned char* head_;
  std::size_t size_;
  ByteOrder order_;
};

bool add_word(ProgramImage* image, std::uint64_t word) {
  if (image->header_word_count == ProgramImage::max_header_words)
    return false;
  image->header_words[image->header_word_count++] = word;
  return true;
}

bool add_range(ProgramImage* image, std::uint64_t file_offset, std::uint64_t size,
               bool executable) {
  // An empty range is no failure: it takes no slot, while the caller's header words still record
  // the segment or section.
  if (size == 0)
    return true;
  if (image->range_count == ProgramImage::max_ranges)
    return false;
  // A range may start exactly where the last one ended, but not before: after one at 0x400 of size
  // 0x200, 0x600 is accepted and 0x5FF refused.
  if (image->range_count > 0) {
    const LoadedRange& last = image->ranges[image->range_count - 1];
    if (file_offset < last.file_offset + last.size)
      return false;
  }
  // An unsigned sum smaller than its operand has wrapped. Refusing it here lets later code add
  // offset and size of a kept range without a check.
  if (file_offset + size < file_offset)
    return false;
  image->ranges[image->range_count++] = LoadedRange{file_offset, size, executable};
  return true;
}

constexpr std::uint32_t pt_load = 1;
constexpr std::uint32_t pf_x = 1;

bool read_elf(const unsigned char* head, std::size_t head_size, ProgramImage* image) {
  if (head_size < 16)
    return false;
  unsigned elf_class = head[4], data = head[5];
  if ((elf_class != 1 && elf_class != 2) || (data != 1 && data != 2))
    return false;
  bool wide = elf_class == 2;
  HeaderBytes h(head, head_size, data == 1 ? ByteOrder::little : ByteOrder::big);
  unsigned address = wide ? 8 : 4;
  std::uint64_t header_size = wide ? 64 : 52;
  if (!h.holds(0, header_size))
    return false;

  // Three address-sized fields start at 24, so what follows them lies at 24 + 3 * 4 = 36 in the
  // 32-bit form and 24 + 3 * 8 = 48 in the 64-bit one.
  std::uint64_t entry = h.field(24, address);
  std::uint64_t phoff = h.field(wide ? 32 : 28, address);
  std::uint64_t flags = h.field(wide ? 48 : 36, 4);
  std::uint64_t ehsize = h.field(wide ? 52 : 40, 2);
  std::uint64_t phentsize = h.field(wide ? 54 : 42, 2);
  std::uint64_t phnum = h.field(wide ? 56 : 44, 2);
  std::uint64_t min_phentsize = wide ? 56 : 32;
  // Holding the whole table here covers every field read in the loop below, because each entry is
  // at least as long as the fields taken from it.
  if (phentsize < min_phentsize || phnum == 0 || phnum > ProgramImage::max_ranges ||
      !h.holds(phoff, phentsize * phnum))
    return false;

  // What the loader acts on: the identification, type, machine and flags,
  // the entry point, and every program header but its file offset.
  add_word(image, elf_class | data << 8 | h.field(16, 2) << 16 | h.field(18, 2) << 32);
  add_word(image, flags);
  add_word(image, entry);
  for (std::uint64_t i = 0; i < phnum; ++i) {
    std::uint64_t at = phoff + i * phentsize;
    std::uint64_t type = h.field(at, 4);
    // The 64-bit entry has its flags right after the type, the 32-bit one near its end.
    std::uint64_t segment_flags = h.field(at + (wide ? 4 : 24), 4);
    std::uint64_t offset = h.field(at + (wide ? 8 : 4), address);
    std::uint64_t vaddr = h.field(at + (wide ? 16 : 8), address);
    std::uint64_t paddr = h.field(at + (wide ? 24 : 12), address);
    std::uint64_t filesz = h.field(at + (wide ? 32 : 16), address);
    std::uint64_t memsz = h.field(at + (wide ? 40 : 20), address);
    std::uint64_t align = h.field(at + (wide ? 48 : 28), address);
    // Six words an entry, type and flags sharing one: at most 3 + 6 * 48 = 291 of the 392 slots.
    // The offset is left out and serves only to find the bytes.
    for (std::uint64_t word : {type | segment_flags << 32, vaddr, paddr, filesz, memsz, align})
      if (!add_word(image, word))
        return false;
    if (type == pt_load && !add_range(image, offset, filesz, (segment_flags & pf_x) != 0))
      return false;
  }
  image->blanks[0] = LoadedRange{0, ehsize, false};
  image->blanks[1] = LoadedRange{phoff, phentsize * phnum, false};
  image->blank_count = 2;
  return image->range_count > 0;
}

constexpr std::uint32_t scn_cnt_code = 0x00000020;
constexpr std::uint32_t scn_mem_discardable = 0x02000000;
constexpr std::uint32_t scn_mem_execute = 0x20000000;

bool read_pe(const unsigned char* head, std::size_t head_size, ProgramImage* image) {
  HeaderBytes h(head, head_size, ByteOrder::little);
  // In a head too short for this field it reads as 0, and the signature test then meets "MZ" and
  // fails.
  std::uint64_t pe = h.field(0x3C, 4);
  if (!h.holds(pe, 24) || h.field(pe, 4) != 0x00004550)  // "PE\0\0"
    return false;
  std::uint64_t machine = h.field(pe + 4, 2);
  std::uint64_t section_count = h.field(pe + 6, 2);
  std::uint64_t optional_size = h.field(pe + 20, 2);
  std::uint64_t optional = pe + 24;
  std::uint64_t magic = h.field(optional, 2);
  // Both forms need 32 bytes here, as the image base ends at 32 in each: 24 + 8 or 28 + 4.
  if ((magic != 0x10B && magic != 0x20B) ||
      !h.holds(optional, std::max<std::uint64_t>(optional_size, 32)))
    return false;
  std::uint64_t entry = h.field(optional + 16, 4);
  std::uint64_t image_base = magic == 0x20B ? h.field(optional + 24, 8) : h.field(optional + 28, 4);
  std::uint64_t sections = optional + optional_size;
  if (!h.holds(sections, 40 * section_count))
    return false;

  // What the loader maps: each section that stays in memory, its name,
  // address, sizes and flags, and its data. The sections a strip removes
  // (debug information, the symbol table) are all discardable.
  add_word(image, machine | magic << 16);
  add_word(image, entry);
  add_word(image, image_base);
  for (std::uint64_t i = 0; i < section_count; ++i) {
    std::uint64_t at = sections + 40 * i;
    std::uint64_t characteristics = h.field(at + 36, 4);
    if (characteristics & scn_mem_discardable)
      continue;
    // A virtual size of 0x1234 with 0x1400 raw bytes counts 0x1234; one of 0x3000 with 0x200 raw
    // counts 0x200, all that the file has.
    std::uint64_t virtual_size = h.field(at + 8, 4);
    std::uint64_t raw_size = h.field(at + 16, 4);
    // The raw data is padded to the file alignment; only what the section
    // holds counts, the padding being the tools' own.
    std::uint64_t size = virtual_size != 0 ? std::min(virtual_size, raw_size) : raw_size;
    bool ok = add_word(image, h.field(at, 8)) &&
              add_word(image, h.field(at + 12, 4) | virtual_size << 32) &&
              add_word(image, characteristics | size << 32) &&
              add_range(image, h.field(at + 20, 4), size,
                        (characteristics & (scn_cnt_code | scn_mem_execute)) != 0);
    if (!ok)
      return false;
  }
  return image->range_count > 0;
}

}  // namespace

std::uint64_t ProgramImage::end() const {
  if (range_count == 0)
    return 0;
  // File order makes the last range the one that ends furthest.
  return ranges[range_count - 1].file_offset + ranges[range_count - 1].size;
}

// The image is reset first, since the helpers append to it. After false it may be partly filled,
// so use it only after true.
bool read_program_image(const unsigned char* head, std::size_t head_size, ProgramImage* image) {
  *image = ProgramImage{};
  if (head_size >= 4 && head[0] == 0x7F && head[1] == 'E' && head[2] == 'L' && head[3] == 'F')
    return read_elf(head, head_size, image);
  if (head_size >= 2 && head[0] == 'M' && head[1] == 'Z')
    return read_pe(head, head_size, image);
  return false;
}

// With 10 header words and ranges of 1000 bytes at 0 and 500 at 4096, offset 4100 lies at 80 +
// 1000 + 4 = 1084. Bytes that straddle two ranges are not found, and `position` is then left
// unset.
bool image_position(const ProgramImage& image, std::uint64_t file_offset, std::uint64_t size,
                    std::uint64_t* position) {
  std::uint64_t at = 8 * image.header_word_count;
  for (std::size_t i = 0; i < image.range_count; ++i) {
    const LoadedRange& range = image.ranges[i];
    if (file_offset >= range.file_offset && size <= range.size &&
        file_offset - range.file_offset <= range.size - size) {
      *position = at + (file_offset - range.file_offset);
      return true;
    }
    at += range.size;
  }
  return false;
}

ImageChecksum::ImageChecksum(const ProgramImage& image, std::uint64_t stamp_position)
    : image_(image), checksum_(stamp_position) {
  for (std::size_t i = 0; i < image.header_word_count; ++i) {
    // Each word is fed low byte first whatever the host, so the building machine and the running
    // one get the same sum.
    unsigned char word[8];
    for (int b = 0; b < 8; ++b)
      word[b] = static_cast<unsigned char>(image.header_words[i] >> (8 * b));
    checksum_.add(word, sizeof word);
  }
}

// `file_position_` and `next_range_` carry over between calls, so a range may span blocks. With
// one range at 100 of size 50 and blocks of 64, the first block is skipped, the second gives 28
// bytes and the third 22, which completes the range.
void ImageChecksum::add(const unsigned char* data, std::size_t size) {
  while (size > 0 && next_range_ < image_.range_count) {
    const LoadedRange& range = image_.ranges[next_range_];
    if (file_position_ < range.file_offset) {
      std::uint64_t skip = std::min<std::uint64_t>(size, range.file_offset - file_position_);
      data += skip;
      size -= skip;
      file_position_ += skip;
      continue;
    }
    std::uint64_t range_end = range.file_offset + range.size;
    std::size_t take =
        static_cast<std::size_t>(std::min<std::uint64_t>(size, range_end - file_position_));
    // This call also advances `file_position_`, so only `data` and `size` are moved here, and the
    // test for the range's end sees the new position.
    add_range_bytes(data, take);
    data += take;
    size -= take;
    if (file_position_ == range_end)
      ++next_range_;
  }
  file_position_ += size;
}

// Bytes of a range, those inside a blank counted as zero.
void ImageChecksum::add_range_bytes(const unsigned char* data, std::size_t size) {
  static const unsigned char zeros[256] = {};
  while (size > 0) {
    std::uint64_t n = size;
    bool blank = false;
    // Cuts `n` to a stretch wholly inside or wholly outside the blanks. With blanks at 0 to 64 and
    // 64 to 792, a 4096-byte block gives 64 zeros, then 728 in pieces of 256, 256 and 216, then
    // 3304 real bytes.
    for (std::size_t i = 0; i < image_.blank_count; ++i) {
      const LoadedRange& b = image_.blanks[i];
      std::uint64_t b_end = b.file_offset + b.size;
      if (b_end <= file_position_)
        continue;
      if (b.file_offset <= file_position_) {
        blank = true;
        n = std::min(n, b_end - file_position_);
      } else {
        n = std::min(n, b.file_offset - file_position_);
      }
    }
    if (blank) {
      n = std::min<std::uint64_t>(n, sizeof zeros);
      // Zeros are fed rather than nothing, so that later bytes keep the places image_position
      // gives them.
      checksum_.add(zeros, static_cast<std::size_t>(n));
    } else {
      checksum_.add(data, static_cast<std::size_t>(n));
    }
    data += n;
    size -= static_cast<std::size_t>(n);
    file_position_ += n;
  }
}

}  // namespace nl
