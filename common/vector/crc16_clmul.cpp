#include "common/vector/crc16_clmul.h"

// NL_PORTABLE_CODE leaves the carry-less multiply out of an x86-64 build, so
// that a whole test run can go through the table way.
#if defined(__x86_64__) && !defined(NL_PORTABLE_CODE)
#define NL_CRC_CLMUL 1
#include <immintrin.h>
#endif

namespace nl::crc16_clmul {

#if defined(NL_CRC_CLMUL)

namespace {

constexpr std::uint32_t polynomial = 0x11021;  // x^16 + x^12 + x^5 + 1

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
NL_CLMUL inline __m128i fold_by(__m128i a, __m128i k) {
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

// Four lanes of 16 bytes, each folded a step ahead at a time, so that the
// multiplies of one lane do not wait for another's. The lanes are joined at
// the end, into the 16 bytes of remainder.
NL_CLMUL std::size_t fold_lanes(std::uint16_t crc, const char* data, std::size_t size,
                                char remainder[16]) {
  const auto* begin = reinterpret_cast<const unsigned char*>(data);
  const unsigned char* p = begin;
  const unsigned char* end = begin + size;
  if (size < step || lone_lf(p))
    return 0;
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
    a0 = _mm_xor_si128(fold_by(a0, ahead_512), load_group(p));
    a1 = _mm_xor_si128(fold_by(a1, ahead_512), load_group(p + 16));
    a2 = _mm_xor_si128(fold_by(a2, ahead_512), load_group(p + 32));
    a3 = _mm_xor_si128(fold_by(a3, ahead_512), load_group(p + 48));
    p += step;
  }
  a1 = _mm_xor_si128(a1, fold_by(a0, ahead_128));
  a2 = _mm_xor_si128(a2, fold_by(a1, ahead_128));
  a3 = _mm_xor_si128(a3, fold_by(a2, ahead_128));
  const __m128i reverse = _mm_set_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(remainder), _mm_shuffle_epi8(a3, reverse));
  return static_cast<std::size_t>(p - begin);
}

}  // namespace

bool available() {
  static const bool has = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("ssse3") &&
           __builtin_cpu_supports("sse4.1");
  }();
  return has;
}

std::size_t fold(std::uint16_t crc, const char* data, std::size_t size, char remainder[16]) {
  return fold_lanes(crc, data, size, remainder);
}

#else

bool available() { return false; }

std::size_t fold(std::uint16_t, const char*, std::size_t, char*) { return 0; }

#endif

}  // namespace nl::crc16_clmul
