#include "common/vector/byte_scan.h"

#include <bit>
#include <cstring>

#include "common/text/dos_text.h"

// SSE2 is part of every x86-64 machine. NL_PORTABLE_CODE forces the portable
// code on one too, so that a whole test run can go through it.
#if defined(__SSE2__) && !defined(NL_PORTABLE_CODE)
#define NL_SCAN_SSE2 1
#include <emmintrin.h>
#endif

namespace nl::byte_scan {

bool mark_newlines_portable(const char* begin, const char* end, std::uint64_t* words) {
  bool seen = false;
  for (; begin < end; begin += chunk_size) {
    std::uint64_t bits = 0;
    for (std::size_t i = 0; i < chunk_size; ++i) {
      bits |= static_cast<std::uint64_t>(begin[i] == '\n') << i;
      seen |= begin[i] == ctrl_z;
    }
    *words++ = bits;
  }
  return seen;
}

// Eight bytes at a time, then one by one. The test for a comma is exact in
// each byte (no carry crosses into the next), so the marks stand in the byte
// they belong to whatever the byte order; only which end of the word holds
// the first byte differs.
std::size_t find_commas_portable(const char* p, const char* end, const char** commas,
                                 std::size_t wanted) {
  constexpr std::uint64_t ones = 0x0101010101010101u;
  constexpr std::uint64_t low7 = 0x7F7F7F7F7F7F7F7Fu;
  constexpr bool little = std::endian::native == std::endian::little;
  std::size_t found = 0;
  while (found < wanted && end - p >= 8) {
    std::uint64_t word;
    std::memcpy(&word, p, 8);
    std::uint64_t x = word ^ (ones * ',');
    // The high bit of each byte that was a comma, exactly.
    std::uint64_t hits = ~(((x & low7) + low7) | x | low7);
    while (hits && found < wanted) {
      if constexpr (little) {
        commas[found++] = p + (std::countr_zero(hits) >> 3);
        hits &= hits - 1;
      } else {
        int first = std::countl_zero(hits);
        commas[found++] = p + (first >> 3);
        hits &= ~(std::uint64_t{1} << (63 - first));
      }
    }
    p += 8;
  }
  for (; found < wanted && p != end; ++p) {
    if (*p == ',')
      commas[found++] = p;
  }
  return found;
}

std::uint64_t count_byte_portable(const char* p, std::size_t size, char byte) {
  std::uint64_t count = 0;
  for (std::size_t i = 0; i < size; ++i)
    count += p[i] == byte;
  return count;
}

std::size_t find_pair_portable(const char* p, std::size_t size, FoldedByte first, FoldedByte second,
                               std::size_t distance) {
  if (size <= distance)
    return size;
  const auto* u = reinterpret_cast<const unsigned char*>(p);
  for (std::size_t i = 0; i + distance < size; ++i)
    if ((u[i] | first.mask) == first.value && (u[i + distance] | second.mask) == second.value)
      return i;
  return size;
}

#if defined(NL_SCAN_SSE2)

const char* const scan_kind = "SSE2";

// 16 bytes at a time into byte counters, summed before they can wrap.
std::uint64_t count_byte(const char* p, std::size_t size, char byte) {
  const __m128i wanted = _mm_set1_epi8(byte);
  const __m128i zero = _mm_setzero_si128();
  std::uint64_t count = 0;
  std::size_t i = 0;
  while (size - i >= 16) {
    __m128i counters = zero;
    for (int k = 0; k < 255 && size - i >= 16; ++k, i += 16) {
      __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
      counters = _mm_sub_epi8(counters, _mm_cmpeq_epi8(bytes, wanted));
    }
    __m128i sums = _mm_sad_epu8(counters, zero);
    count += static_cast<std::uint64_t>(_mm_cvtsi128_si32(sums)) +
             static_cast<std::uint64_t>(_mm_cvtsi128_si32(_mm_srli_si128(sums, 8)));
  }
  return count + count_byte_portable(p + i, size - i, byte);
}

std::size_t find_pair(const char* p, std::size_t size, FoldedByte first, FoldedByte second,
                      std::size_t distance) {
  if (size <= distance)
    return size;
  const __m128i m1 = _mm_set1_epi8(static_cast<char>(first.mask));
  const __m128i v1 = _mm_set1_epi8(static_cast<char>(first.value));
  const __m128i m2 = _mm_set1_epi8(static_cast<char>(second.mask));
  const __m128i v2 = _mm_set1_epi8(static_cast<char>(second.value));
  // The offsets that have a byte `distance` after them: both loads stay
  // inside the text.
  const std::size_t candidates = size - distance;
  auto pairs_at = [&](std::size_t at) {
    __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at));
    __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at + distance));
    return _mm_and_si128(_mm_cmpeq_epi8(_mm_or_si128(a, m1), v1),
                         _mm_cmpeq_epi8(_mm_or_si128(b, m2), v2));
  };
  std::size_t i = 0;
  // Four vectors a round, one test of them all: a pair is rare in the texts
  // searched.
  for (; candidates - i >= 64; i += 64) {
    __m128i q0 = pairs_at(i), q1 = pairs_at(i + 16), q2 = pairs_at(i + 32), q3 = pairs_at(i + 48);
    if (_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(q0, q1), _mm_or_si128(q2, q3))) == 0)
      continue;
    auto bits = [](__m128i q) {
      return static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(q)));
    };
    const std::uint64_t hits = bits(q0) | bits(q1) << 16 | bits(q2) << 32 | bits(q3) << 48;
    return i + static_cast<std::size_t>(std::countr_zero(hits));
  }
  for (; candidates - i >= 16; i += 16) {
    if (auto hits = static_cast<unsigned>(_mm_movemask_epi8(pairs_at(i))))
      return i + static_cast<std::size_t>(std::countr_zero(hits));
  }
  return i + find_pair_portable(p + i, size - i, first, second, distance);
}

bool mark_newlines(const char* begin, const char* end, std::uint64_t* words) {
  const __m128i lf = _mm_set1_epi8('\n');
  const __m128i z = _mm_set1_epi8(ctrl_z);
  __m128i seen = _mm_setzero_si128();
  for (; begin < end; begin += chunk_size) {
    std::uint64_t bits = 0;
    for (int i = 0; i < 4; ++i) {
      __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(begin) + i);
      auto mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, lf)));
      bits |= static_cast<std::uint64_t>(mask) << (16 * i);
      seen = _mm_or_si128(seen, _mm_cmpeq_epi8(bytes, z));
    }
    *words++ = bits;
  }
  return _mm_movemask_epi8(seen) != 0;
}

// 16 bytes at a time, then the portable code for the rest: fields are short,
// and a library search per field costs more than the field.
std::size_t find_commas(const char* p, const char* end, const char** commas, std::size_t wanted) {
  const __m128i comma = _mm_set1_epi8(',');
  // Most lines have their five commas in the first 64 bytes: one mask of
  // them all, and the five taken out of it without a branch for each.
  if (wanted == 5 && end - p >= 64) {
    std::uint64_t hits = 0;
    for (int i = 0; i < 4; ++i) {
      __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p) + i);
      hits |= std::uint64_t{static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, comma)))}
              << (16 * i);
    }
    // No popcount: without a machine instruction for it, it costs a call.
    for (int i = 0; i < 4; ++i) {
      commas[i] = p + std::countr_zero(hits);
      hits &= hits - 1;
    }
    if (hits != 0) {
      commas[4] = p + std::countr_zero(hits);
      return 5;
    }
  }
  std::size_t found = 0;
  while (found < wanted && end - p >= 16) {
    __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    auto hits = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, comma)));
    while (hits && found < wanted) {
      commas[found++] = p + std::countr_zero(hits);
      hits &= hits - 1;
    }
    p += 16;
  }
  return found + find_commas_portable(p, end, commas + found, wanted - found);
}

#else

const char* const scan_kind = "portable";

bool mark_newlines(const char* begin, const char* end, std::uint64_t* words) {
  return mark_newlines_portable(begin, end, words);
}

std::size_t find_commas(const char* p, const char* end, const char** commas, std::size_t wanted) {
  return find_commas_portable(p, end, commas, wanted);
}

std::uint64_t count_byte(const char* p, std::size_t size, char byte) {
  return count_byte_portable(p, size, byte);
}

std::size_t find_pair(const char* p, std::size_t size, FoldedByte first, FoldedByte second,
                      std::size_t distance) {
  return find_pair_portable(p, size, first, second, distance);
}

#endif

}  // namespace nl::byte_scan
