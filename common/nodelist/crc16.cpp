#include "common/nodelist/crc16.h"

#include <cstring>

#include "common/vector/crc16_clmul.h"

namespace nl {

namespace {

constexpr std::uint32_t polynomial = 0x11021;  // x^16 + x^12 + x^5 + 1

// table[k][b]: the byte b followed by k zero bytes, summed from 0.
struct Tables {
  std::uint16_t table[8][256];
};

constexpr Tables make_tables() {
  Tables t{};
  for (std::uint32_t b = 0; b < 256; ++b) {
    std::uint32_t crc = b << 8;
    for (int bit = 0; bit < 8; ++bit)
      crc = (crc << 1) ^ ((crc & 0x8000) ? polynomial : 0);
    t.table[0][b] = static_cast<std::uint16_t>(crc);
  }
  for (int k = 1; k < 8; ++k)
    for (int b = 0; b < 256; ++b) {
      std::uint16_t before = t.table[k - 1][b];
      t.table[k][b] = static_cast<std::uint16_t>((before << 8) ^ t.table[0][before >> 8]);
    }
  return t;
}

constexpr Tables tables = make_tables();

// Eight bytes in one step: the value goes into the first two, and each byte
// then adds its own table entry, by how many bytes follow it.
std::uint16_t crc16_eight(std::uint16_t crc, const unsigned char* p) {
  const auto& t = tables.table;
  return static_cast<std::uint16_t>(t[7][p[0] ^ (crc >> 8)] ^ t[6][p[1] ^ (crc & 0xFF)] ^
                                    t[5][p[2]] ^ t[4][p[3]] ^ t[3][p[4]] ^ t[2][p[5]] ^ t[1][p[6]] ^
                                    t[0][p[7]]);
}

// Whether one of the eight bytes of `word` is an LF, whatever the byte order.
bool holds_lf(std::uint64_t word) {
  constexpr std::uint64_t ones = 0x0101010101010101u;
  std::uint64_t x = word ^ (ones * '\n');
  return ((x - ones) & ~x & (ones * 0x80)) != 0;
}

}  // namespace

std::uint16_t crc16_byte(std::uint16_t crc, unsigned char byte) {
  return static_cast<std::uint16_t>((crc << 8) ^ tables.table[0][(crc >> 8) ^ byte]);
}

namespace {

// a times b, modulo the polynomial: Horner's rule over the bits of b.
std::uint16_t multiply_mod(std::uint16_t a, std::uint16_t b) {
  std::uint32_t r = 0;
  for (int bit = 15; bit >= 0; --bit) {
    r <<= 1;
    if (r & 0x10000)
      r ^= polynomial;
    if ((b >> bit) & 1)
      r ^= a;
  }
  return static_cast<std::uint16_t>(r);
}

}  // namespace

// A zero byte multiplies the value by x^8: `count` of them by x^(8 count),
// taken by squaring.
std::uint16_t crc16_shift(std::uint16_t crc, std::uint64_t count) {
  std::uint16_t power = 0x100;  // x^8
  for (; count > 0; count >>= 1) {
    if (count & 1)
      crc = multiply_mod(crc, power);
    power = multiply_mod(power, power);
  }
  return crc;
}

std::uint16_t crc16(std::uint16_t crc, const char* data, std::size_t size) {
  const auto* p = reinterpret_cast<const unsigned char*>(data);
  for (; size >= 8; size -= 8, p += 8)
    crc = crc16_eight(crc, p);
  for (; size > 0; --size)
    crc = crc16_byte(crc, *p++);
  return crc;
}

CrlfSpan crc16_crlf_portable(std::uint16_t crc, const char* data, std::size_t size, bool after_cr) {
  const auto* begin = reinterpret_cast<const unsigned char*>(data);
  const auto* p = begin;
  const auto* end = begin + size;
  bool cr = after_cr;
  while (p < end) {
    if (end - p >= 8) {
      std::uint64_t word;
      std::memcpy(&word, p, 8);
      if (!holds_lf(word)) {
        crc = crc16_eight(crc, p);
        p += 8;
        cr = p[-1] == '\r';
        continue;
      }
    }
    // Byte by byte up to the end of this group of eight, or of the span.
    const auto* stop = end - p >= 8 ? p + 8 : end;
    for (; p < stop; ++p) {
      if (*p == '\n' && !cr)
        return {crc, static_cast<std::size_t>(p - begin)};
      crc = crc16_byte(crc, *p);
      cr = *p == '\r';
    }
  }
  return {crc, size};
}

namespace {

// The carry-less multiplying way: the first byte by table, so that every
// step folded has its byte before it, then the folded bytes, then the rest
// by table from their remainder.
template <std::size_t (*fold)(std::uint16_t, const char*, std::size_t, char*)>
CrlfSpan crc16_crlf_folded(std::uint16_t crc, const char* data, std::size_t size, bool after_cr) {
  if (size < 1 + 2 * crc16_clmul::step)
    return crc16_crlf_portable(crc, data, size, after_cr);
  if (data[0] == '\n' && !after_cr)
    return {crc, 0};
  crc = crc16_byte(crc, static_cast<unsigned char>(data[0]));
  char remainder[16];
  std::size_t taken = 1 + fold(crc, data + 1, size - 1, remainder);
  if (taken > 1)
    crc = crc16(0, remainder, sizeof remainder);
  CrlfSpan rest = crc16_crlf_portable(crc, data + taken, size - taken, data[taken - 1] == '\r');
  return {rest.crc, taken + rest.taken};
}

}  // namespace

CrlfFunction crc16_crlf_narrow() {
  return crc16_clmul::available() ? crc16_crlf_folded<crc16_clmul::fold> : nullptr;
}

CrlfFunction crc16_crlf_wide() {
  return crc16_clmul::wide_available() ? crc16_crlf_folded<crc16_clmul::fold_wide> : nullptr;
}

CrlfFunction crc16_crlf_fast() {
  CrlfFunction wide = crc16_crlf_wide();
  return wide ? wide : crc16_crlf_narrow();
}

CrlfSpan crc16_crlf(std::uint16_t crc, const char* data, std::size_t size, bool after_cr) {
  static const CrlfFunction chosen = [] {
    CrlfFunction fast = crc16_crlf_fast();
    return fast ? fast : crc16_crlf_portable;
  }();
  return chosen(crc, data, size, after_cr);
}

}  // namespace nl
