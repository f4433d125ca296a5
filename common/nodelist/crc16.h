#pragma once
// CRC-16 with the polynomial 0x1021, no reflection and no final XOR (the
// XMODEM form: "123456789" gives 0x31C3), over text whose line ends are CR LF.
//
// Every function continues `crc`, the value of the bytes before `data`; 0
// starts a text.

#include <cstddef>
#include <cstdint>

namespace nl {

/// The value after one more byte.
std::uint16_t crc16_byte(std::uint16_t crc, unsigned char byte);

/// The value after the `size` bytes at `data`.
std::uint16_t crc16(std::uint16_t crc, const char* data, std::size_t size);

/// The value after `count` more bytes that are all zero. With it two sums
/// join: the value of A then B is crc16_shift(value of A, size of B) XOR the
/// value of B begun at 0.
std::uint16_t crc16_shift(std::uint16_t crc, std::uint64_t count);

/// What crc16_crlf finds: the value over `taken` bytes, all of
/// [data, data + size) or up to the first LF that has no CR before it.
struct CrlfSpan {
  std::uint16_t crc;
  std::size_t taken;
};

/// Takes bytes from `data` as long as every LF among them has a CR just
/// before it, `after_cr` telling whether the byte before `data` was a CR.
/// Chooses, once, the fastest way the machine offers.
CrlfSpan crc16_crlf(std::uint16_t crc, const char* data, std::size_t size, bool after_cr);

/// The same, with tables eight bytes at a time: what every machine runs
/// when it has nothing faster, and the reference of the fast way.
CrlfSpan crc16_crlf_portable(std::uint16_t crc, const char* data, std::size_t size, bool after_cr);

using CrlfFunction = CrlfSpan (*)(std::uint16_t, const char*, std::size_t, bool);

/// The fastest carry-less multiplying way (common/vector/crc16_clmul), when
/// the build has one and the machine its instructions; null otherwise.
CrlfFunction crc16_crlf_fast();
/// Each of those ways by itself: 128-bit registers, and 512-bit ones.
CrlfFunction crc16_crlf_narrow();
CrlfFunction crc16_crlf_wide();

}  // namespace nl
