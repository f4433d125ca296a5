#include "common/image/stamp.h"

#include <bit>
#include <cstring>

namespace nl {

void StampChecksum::mix(std::uint64_t word) {
  state_ ^= word;
  state_ *= 0x9E3779B97F4A7C15ULL;
  state_ ^= state_ >> 29;
}

namespace {

std::uint64_t load_little_endian(const unsigned char* at) {
  std::uint64_t word;
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(&word, at, sizeof word);
  } else {
    word = 0;
    for (int i = 0; i < 8; ++i)
      word |= static_cast<std::uint64_t>(at[i]) << (8 * i);
  }
  return word;
}

}  // namespace

// A word at a time wherever the eight bytes are whole and clear of the
// stamp's value bytes; byte by byte elsewhere. Both give the same sum.
void StampChecksum::add(const unsigned char* data, std::size_t size) {
  const unsigned char* end = data + size;
  while (data != end) {
    bool clear_of_value = position_ + 8 <= value_from_ || position_ >= value_from_ + 16;
    if (pending_bytes_ == 0 && end - data >= 8 && clear_of_value) {
      mix(load_little_endian(data));
      data += 8;
      position_ += 8;
      continue;
    }
    std::uint64_t byte = *data++;
    if (position_ >= value_from_ && position_ < value_from_ + 16)
      byte = 0;
    ++position_;
    pending_ |= byte << (8 * pending_bytes_);
    if (++pending_bytes_ == 8) {
      mix(pending_);
      pending_ = 0;
      pending_bytes_ = 0;
    }
  }
}

std::uint64_t StampChecksum::finish() {
  mix(pending_);
  mix(position_);
  return state_;
}

}  // namespace nl
