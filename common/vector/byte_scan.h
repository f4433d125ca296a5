#pragma once
// The byte scanning of the line reader, of VARPO and of TROVO: newline
// marks, comma search, short field moves, a byte count and a pair search. Each is done with SSE2 on
// x86-64 and by portable code on every other machine; the portable twins are always built, so that
// tests can hold the two side by side.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace nl::byte_scan {

/// The bytes that one word of newline marks covers.
inline constexpr std::size_t chunk_size = 64;

/// Marks the LFs of the chunks of `chunk_size` bytes from `begin` up to
/// `end` in `words`, one word per chunk: bit i of a word (the value
/// 1 << i, whatever the machine's byte order) is set when byte i of its
/// chunk is an LF. Whole chunks are read, so the bytes up to the end of the
/// last chunk must be readable and are marked too. True when any byte read
/// is a Ctrl-Z.
bool mark_newlines(const char* begin, const char* end, std::uint64_t* words);
bool mark_newlines_portable(const char* begin, const char* end, std::uint64_t* words);

/// The offset of the first mark in `words` at `from` or after it and before
/// `to`, bit i of word w standing for offset w * chunk_size + i; `to` when
/// there is none. Reads only the words that hold offsets in [from, to).
inline std::size_t next_mark(const std::uint64_t* words, std::size_t from, std::size_t to) {
  if (from >= to)
    return to;
  std::size_t word = from / chunk_size;
  const std::size_t last = (to - 1) / chunk_size;
  std::uint64_t bits = words[word] & (~std::uint64_t{0} << (from % chunk_size));
  while (bits == 0) {
    if (++word > last)
      return to;
    bits = words[word];
  }
  std::size_t found = word * chunk_size + static_cast<std::size_t>(std::countr_zero(bits));
  return found < to ? found : to;
}

/// Finds the first `wanted` commas of [p, end), stores where they stand in
/// `commas` in order, and returns how many were found (at most `wanted`).
/// Reads no byte outside [p, end).
std::size_t find_commas(const char* p, const char* end, const char** commas, std::size_t wanted);
std::size_t find_commas_portable(const char* p, const char* end, const char** commas,
                                 std::size_t wanted);

/// How many bytes of [p, p + size) are `byte`: TROVO counts the lines of
/// the runs it passes over.
std::uint64_t count_byte(const char* p, std::size_t size, char byte);
std::uint64_t count_byte_portable(const char* p, std::size_t size, char byte);

/// A byte as a search without regard to case looks for it: b stands for it
/// when (b | mask) == value (mask 0x20 and a small letter for a letter in
/// either case, mask 0 for one byte exactly).
struct FoldedByte {
  unsigned char mask = 0;
  unsigned char value = 0;
};

/// The first offset i of [p, p + size) where p[i] stands for `first` and
/// p[i + distance] for `second`; `size` when there is none. TROVO's
/// prefilter of a text looked for. Reads no byte outside [p, p + size).
std::size_t find_pair(const char* p, std::size_t size, FoldedByte first, FoldedByte second,
                      std::size_t distance);
std::size_t find_pair_portable(const char* p, std::size_t size, FoldedByte first, FoldedByte second,
                               std::size_t distance);

/// Copies [from, to), a part of a text that ends at `end`, to `at` and
/// returns `at + (to - from)`. A field is moved in fixed-size blocks the
/// compiler inlines, so the bytes after the copy may be overwritten: it reads
/// only [from, end) and writes only [at, at + max(32, to - from + 15)).
inline char* copy_field(char* at, const char* from, const char* to, const char* end) {
  char* stop = at + (to - from);
  if (to - from <= 32 && end - from >= 32) {
    std::memcpy(at, from, 32);
    return stop;
  }
  while (from < to && end - from >= 16) {
    std::memcpy(at, from, 16);
    from += 16;
    at += 16;
  }
  if (from < to)
    std::memcpy(at, from, static_cast<std::size_t>(to - from));
  return stop;
}

/// What the scans run on this build: "SSE2" or "portable".
extern const char* const scan_kind;

}  // namespace nl::byte_scan
