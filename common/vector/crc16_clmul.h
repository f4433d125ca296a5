#pragma once
// The CRC-16 of the nodelist (polynomial 0x1021) folded with the carry-less
// multiply of x86-64 (PCLMULQDQ, and VPCLMULQDQ where the machine has
// AVX-512), chosen at run time: common/nodelist/crc16
// sums the bytes before and after the folded ones by table, and its table
// way is the portable twin of this one.

#include <cstddef>
#include <cstdint>

namespace nl::crc16_clmul {

/// The bytes folded in one step.
inline constexpr std::size_t step = 64;

/// Whether this build and this machine fold with the carry-less multiply.
bool available();

/// Folds the bytes of `data` a step at a time, from the first, while a whole
/// step is left and holds no LF without a CR just before it (data[-1] is read
/// as the byte before the first), `crc` being the value of the bytes before
/// `data`. Returns how many bytes it folded, a multiple of `step`, and leaves
/// in `remainder` 16 bytes whose CRC-16 from 0 is the value after them; 0
/// when the first step holds such an LF or `size` is less than a step. Only
/// when available().
std::size_t fold(std::uint16_t crc, const char* data, std::size_t size, char remainder[16]);

/// Whether this build and this machine also fold four times as many bytes
/// at once, in 512-bit registers (AVX-512 with its carry-less multiply).
bool wide_available();

/// What fold() does, in the 512-bit registers. Only when wide_available().
std::size_t fold_wide(std::uint16_t crc, const char* data, std::size_t size, char remainder[16]);

}  // namespace nl::crc16_clmul
