#include "common/nodelist/crc16.h"

#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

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

#if defined(__x86_64__)

namespace {

// x^k mod the polynomial: what a bit k places ahead of the end adds.
constexpr std::uint64_t x_power(unsigned k) {
  std::uint32_t r = 1;
  for (unsigned i = 0; i < k; ++i) {
    r <<= 1;
    if (r & 0x10000)
      r ^= polynomial;
  }
  return r;
}

#define NL_CLMUL __attribute__((target("pclmul,ssse3,sse4.1")))

// The bytes of a 16-byte group in reverse, so that the first byte's first
// bit becomes the highest of the register, as it is the highest power of x.
NL_CLMUL inline __m128i load_group(const unsigned char* p) {
  const __m128i reverse = _mm_set_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
  return _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), reverse);
}

// `a` times x^(128 + 64) and x^128 (or whatever `k` holds for its two
// halves), reduced far enough to fit 128 bits again; the same remainder.
NL_CLMUL inline __m128i fold(__m128i a, __m128i k) {
  return _mm_xor_si128(_mm_clmulepi64_si128(a, k, 0x11), _mm_clmulepi64_si128(a, k, 0x00));
}

// Whether the 64 bytes at `p` hold an LF without a CR before it; p[-1] is
// read too.
NL_CLMUL inline bool lone_lf(const unsigned char* p) {
  const __m128i lf = _mm_set1_epi8('\n');
  const __m128i cr = _mm_set1_epi8('\r');
  __m128i found = _mm_setzero_si128();
  for (int i = 0; i < 4; ++i) {
    __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i));
    __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i - 1));
    found = _mm_or_si128(found,
                         _mm_andnot_si128(_mm_cmpeq_epi8(before, cr), _mm_cmpeq_epi8(bytes, lf)));
  }
  return !_mm_testz_si128(found, found);
}

// Four lanes of 16 bytes, each folded 64 bytes ahead at a time, so that the
// multiplies of one lane do not wait for another's. The lanes are joined at
// the end of the span, and its last 16 bytes of remainder summed by table.
NL_CLMUL CrlfSpan crc16_crlf_clmul(std::uint16_t crc, const char* data, std::size_t size,
                                   bool after_cr) {
  constexpr std::size_t step = 64;
  const auto* begin = reinterpret_cast<const unsigned char*>(data);
  if (size < 1 + 2 * step)
    return crc16_crlf_portable(crc, data, size, after_cr);
  // The first byte alone, so that every group has its byte before it.
  if (begin[0] == '\n' && !after_cr)
    return {crc, 0};
  crc = crc16_byte(crc, begin[0]);
  const unsigned char* p = begin + 1;
  const unsigned char* end = begin + size;
  if (lone_lf(p)) {
    CrlfSpan rest = crc16_crlf_portable(crc, data + 1, size - 1, begin[0] == '\r');
    return {rest.crc, rest.taken + 1};
  }
  const __m128i ahead_512 = _mm_set_epi64x(static_cast<long long>(x_power(512 + 64)),
                                           static_cast<long long>(x_power(512)));
  const __m128i ahead_128 = _mm_set_epi64x(static_cast<long long>(x_power(128 + 64)),
                                           static_cast<long long>(x_power(128)));
  // The value so far goes into the first 16 bits of the first group.
  __m128i a0 = _mm_xor_si128(load_group(p), _mm_set_epi64x(static_cast<long long>(crc) << 48, 0));
  __m128i a1 = load_group(p + 16);
  __m128i a2 = load_group(p + 32);
  __m128i a3 = load_group(p + 48);
  p += step;
  while (end - p >= static_cast<std::ptrdiff_t>(step) && !lone_lf(p)) {
    a0 = _mm_xor_si128(fold(a0, ahead_512), load_group(p));
    a1 = _mm_xor_si128(fold(a1, ahead_512), load_group(p + 16));
    a2 = _mm_xor_si128(fold(a2, ahead_512), load_group(p + 32));
    a3 = _mm_xor_si128(fold(a3, ahead_512), load_group(p + 48));
    p += step;
  }
  a1 = _mm_xor_si128(a1, fold(a0, ahead_128));
  a2 = _mm_xor_si128(a2, fold(a1, ahead_128));
  a3 = _mm_xor_si128(a3, fold(a2, ahead_128));
  const __m128i reverse = _mm_set_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
  alignas(16) char remainder[16];
  _mm_store_si128(reinterpret_cast<__m128i*>(remainder), _mm_shuffle_epi8(a3, reverse));
  crc = crc16(0, remainder, sizeof remainder);
  auto taken = static_cast<std::size_t>(p - begin);
  CrlfSpan rest = crc16_crlf_portable(crc, data + taken, size - taken, p[-1] == '\r');
  return {rest.crc, taken + rest.taken};
}

}  // namespace

CrlfFunction crc16_crlf_fast() {
  __builtin_cpu_init();
  if (__builtin_cpu_supports("pclmul") && __builtin_cpu_supports("ssse3") &&
      __builtin_cpu_supports("sse4.1"))
    return crc16_crlf_clmul;
  return nullptr;
}

#else

CrlfFunction crc16_crlf_fast() { return nullptr; }

#endif

CrlfSpan crc16_crlf(std::uint16_t crc, const char* data, std::size_t size, bool after_cr) {
  static const CrlfFunction chosen = [] {
    CrlfFunction fast = crc16_crlf_fast();
    return fast ? fast : crc16_crlf_portable;
  }();
  return chosen(crc, data, size, after_cr);
}

}  // namespace nl
