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

#define NL_CLMUL_WIDE __attribute__((target("pclmul,ssse3,sse4.1,avx512f,avx512bw,vpclmulqdq")))

// The same fold four groups to a register, each of its 128-bit lanes a lane
// of its own, on machines with 512-bit registers and the carry-less multiply
// for them: 64 bytes a step, four registers (256 bytes) at a time while the
// bytes go on.

// `high` and `low` in each 128-bit lane: set as four pairs rather than
// broadcast, whose intrinsic GCC 12 warns about.
NL_CLMUL_WIDE inline __m512i broadcast_pair(std::uint64_t high, std::uint64_t low) {
  return _mm512_set4_epi64(static_cast<long long>(high), static_cast<long long>(low),
                           static_cast<long long>(high), static_cast<long long>(low));
}

// `a` folded ahead by what `k` holds, and the next bytes added.
NL_CLMUL_WIDE inline __m512i fold_wide_by(__m512i a, __m512i k, __m512i next) {
  return _mm512_ternarylogic_epi64(_mm512_clmulepi64_epi128(a, k, 0x11),
                                   _mm512_clmulepi64_epi128(a, k, 0x00), next, 0x96);
}

// The 64 bytes of `bytes` as four groups, each with its bytes in reverse.
NL_CLMUL_WIDE inline __m512i groups(__m512i bytes) {
  const __m512i reverse = broadcast_pair(0x0001020304050607, 0x08090a0b0c0d0e0f);
  return _mm512_shuffle_epi8(bytes, reverse);
}

// Loads `count` registers of the 64 bytes each from `p` on into `bytes`.
// True when they hold no LF without a CR before it; p[-1] is read too. Each
// register is looked at beside the bytes one before it, so that none waits
// for the look at another.
template <int count> NL_CLMUL_WIDE inline bool plain(const unsigned char* p, __m512i* bytes) {
  const __m512i lf = _mm512_set1_epi8('\n');
  const __m512i cr = _mm512_set1_epi8('\r');
  __mmask64 lone = 0;
#pragma GCC unroll 4
  for (int i = 0; i < count; ++i) {
    bytes[i] = _mm512_loadu_si512(p + i * step);
    __m512i before = _mm512_loadu_si512(p + i * step - 1);
    lone |= _mm512_mask_cmpneq_epi8_mask(_mm512_cmpeq_epi8_mask(bytes[i], lf), before, cr);
  }
  return lone == 0;
}

NL_CLMUL_WIDE std::size_t fold_registers(std::uint16_t crc, const char* data, std::size_t size,
                                         char remainder[16]) {
  const auto* begin = reinterpret_cast<const unsigned char*>(data);
  const unsigned char* p = begin;
  const unsigned char* end = begin + size;
  auto left = [&p, end](std::size_t steps) {
    return end - p >= static_cast<std::ptrdiff_t>(steps * step);
  };
  __m512i bytes[4];
  if (!left(1) || !plain<1>(p, bytes))
    return 0;
  const __m512i ahead_2048 = broadcast_pair(x_power(2048 + 64), x_power(2048));
  const __m512i ahead_512 = broadcast_pair(x_power(512 + 64), x_power(512));
  // The value so far goes into the first 16 bits of the first group.
  __m512i a0 = _mm512_xor_si512(
      groups(bytes[0]), _mm512_set_epi64(0, 0, 0, 0, 0, 0, static_cast<long long>(crc) << 48, 0));
  p += step;
  // Three registers more, then the four 256 bytes ahead at a time, then
  // joined into the first.
  if (left(3) && plain<3>(p, bytes)) {
    __m512i a1 = groups(bytes[0]);
    __m512i a2 = groups(bytes[1]);
    __m512i a3 = groups(bytes[2]);
    p += 3 * step;
    while (left(4) && plain<4>(p, bytes)) {
      a0 = fold_wide_by(a0, ahead_2048, groups(bytes[0]));
      a1 = fold_wide_by(a1, ahead_2048, groups(bytes[1]));
      a2 = fold_wide_by(a2, ahead_2048, groups(bytes[2]));
      a3 = fold_wide_by(a3, ahead_2048, groups(bytes[3]));
      p += 4 * step;
    }
    a0 = fold_wide_by(a0, ahead_512, a1);
    a0 = fold_wide_by(a0, ahead_512, a2);
    a0 = fold_wide_by(a0, ahead_512, a3);
  }
  while (left(1) && plain<1>(p, bytes)) {
    a0 = fold_wide_by(a0, ahead_512, groups(bytes[0]));
    p += step;
  }
  // The four lanes joined, 128 bits apart.
  const __m128i ahead_128 = _mm_set_epi64x(static_cast<long long>(x_power(128 + 64)),
                                           static_cast<long long>(x_power(128)));
  __m128i lanes[4];
  _mm512_storeu_si512(lanes, a0);
  __m128i a = lanes[0];
  for (int i = 1; i < 4; ++i)
    a = _mm_xor_si128(lanes[i], fold_by(a, ahead_128));
  const __m128i reverse = _mm_set_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(remainder), _mm_shuffle_epi8(a, reverse));
  return static_cast<std::size_t>(p - begin);
}

}  // namespace

bool wide_available() {
  static const bool has = [] {
    __builtin_cpu_init();
    return available() && __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
           __builtin_cpu_supports("vpclmulqdq");
  }();
  return has;
}

std::size_t fold_wide(std::uint16_t crc, const char* data, std::size_t size, char remainder[16]) {
  return fold_registers(crc, data, size, remainder);
}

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

bool wide_available() { return false; }

std::size_t fold_wide(std::uint16_t, const char*, std::size_t, char*) { return 0; }

std::size_t fold(std::uint16_t, const char*, std::size_t, char*) { return 0; }

#endif

}  // namespace nl::crc16_clmul
