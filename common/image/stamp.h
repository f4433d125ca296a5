#pragma once
// The stamp a program file carries for its self-check: a marker the stamping
// step finds in the file, then the place of the marker in the summed stream
// (not in the file, whose layout a strip may shift) and the checksum, both
// little-endian; and that checksum.

#include <cstddef>
#include <cstdint>

namespace nl {

inline constexpr std::size_t stamp_marker_size = 16;
inline constexpr std::size_t stamp_size = stamp_marker_size + 16;
inline constexpr unsigned char stamp_marker[stamp_marker_size] = {
    'N', 'L', '-', 'S', 'T', 'A', 'M', 'P', 0xA5, 0x5A, 0xC3, 0x3C, 0x0F, 0xF0, 0x96, 0x69};

/// The checksum of a stream of bytes, the 16 value bytes of the stamp (at
/// `stamp_offset` + `stamp_marker_size`) counted as zero. Fed block by block.
class StampChecksum {
public:
  explicit StampChecksum(std::uint64_t stamp_offset)
      : value_from_(stamp_offset + stamp_marker_size) {}
  void add(const unsigned char* data, std::size_t size);
  std::uint64_t finish();

private:
  void mix(std::uint64_t word);

  std::uint64_t value_from_;
  std::uint64_t position_ = 0;
  std::uint64_t state_ = 0x6e6f64656c697374ULL;
  std::uint64_t pending_ = 0;
  unsigned pending_bytes_ = 0;
};

}  // namespace nl
