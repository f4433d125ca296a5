#pragma once
// Reading of DOS text, one line at a time, out of large blocks: the tools'
// reader, whose lines come in pieces of at most 1023 characters
// (common/text/block_input names it beside MENDO's TextCursor).
//
// A CR immediately followed by LF is dropped (a lone CR is an ordinary
// character), a Ctrl-Z ends the input for good, and every other byte, NUL
// included, passes unchanged.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/text/block_input.h"
#include "common/vector/byte_scan.h"
#include "platform/stream.h"

namespace nl {

/// The most characters one line brings: the line buffer's 1024 bytes less one.
inline constexpr std::size_t line_capacity = 1023;

enum class KeepLineEnd {
  /// A line arrives whole, without its newline; a longer line keeps its first
  /// `line_capacity` characters and the rest is discarded.
  no,
  /// A line arrives with its newline, in pieces of at most `line_capacity`
  /// characters, the newline counting among them.
  yes,
  /// The pieces of `yes`, but a CR LF that ends a piece stays in place: the
  /// piece is then one byte longer, and every piece is exactly the bytes of
  /// the input it comes from.
  as_read,
};

/// A set of byte values, looked up in a bit each.
class ByteSet {
public:
  constexpr explicit ByteSet(std::string_view bytes) {
    for (char c : bytes)
      bits_[static_cast<unsigned char>(c) / 64] |= std::uint64_t{1}
                                                   << (static_cast<unsigned char>(c) % 64);
  }
  constexpr bool has(char c) const {
    auto u = static_cast<unsigned char>(c);
    return (bits_[u / 64] >> (u % 64)) & 1;
  }

private:
  std::uint64_t bits_[4] = {};
};

/// A piece and the run of plain CR LF lines that follows it in the block.
struct LineRun {
  std::string_view first;
  std::string_view rest;
  /// The lines of `rest`.
  std::size_t rest_lines = 0;
};

class LineReader {
public:
  LineReader(platform::File input, KeepLineEnd keep_line_end);
  /// A reader of the bytes `source` gives, which must outlive it.
  LineReader(ByteSource* source, KeepLineEnd keep_line_end);
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;

  /// Puts the next line (or piece) into `line`, valid until the next call;
  /// false at the end of the input, or after a read error.
  bool next(std::string_view* line);

  /// In KeepLineEnd::as_read, the next piece as next() brings it, in
  /// `run->first`, and in `run->rest` the pieces right behind it in the block
  /// that next() would bring one by one, as long as each is a whole line
  /// ending in CR LF that begins with no byte of `stops`. The two views lie
  /// one after the other and stay valid until the next call; false at the
  /// end of the input, or after a read error. In the other modes `rest` is
  /// always empty.
  bool next_run(LineRun* run, const ByteSet& stops);

  /// Gives every byte read from now on, up to a Ctrl-Z, to `sink` as well.
  void sum_into(TextSink* sink) { input_.sum_into(sink); }

  /// Reads the rest of the input without handing out lines, for the sum.
  void skip_rest();

  /// True when reading stopped on an error of the host rather than at the end.
  bool failed() const { return input_.failed(); }

private:
  static constexpr std::size_t block_size = 64 * 1024;
  // What a piece is looked for in: one byte more than its most characters,
  // since a CR before the LF does not count.
  static constexpr auto piece_window = static_cast<std::ptrdiff_t>(line_capacity + 1);

  bool next_piece(std::string_view* line);
  bool next_whole(std::string_view* line);
  // The run behind the current position, for next_run().
  std::string_view take_crlf_lines(const ByteSet& stops, std::size_t* lines);
  // Moves what is left to the front of the block and reads more behind it;
  // false when nothing more can come.
  bool refill();

  // The first LF in [from, to), or null; both inside the block.
  char* find_newline(char* from, char* to);

  static constexpr std::size_t chunk_size = byte_scan::chunk_size;

  BlockInput input_;
  KeepLineEnd keep_line_end_;
  char* pos_;
  char* end_;
  // A bit for each LF of the block, a word for each 64 bytes: marked in one
  // pass after each read, with the test for Ctrl-Z, so that finding the end
  // of a line costs a look at a word or two.
  std::uint64_t newlines_[block_size / chunk_size];
  alignas(chunk_size) char block_[block_size];
  char line_[line_capacity];
};

}  // namespace nl
