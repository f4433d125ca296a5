#pragma once
// A text read a run of lines at a time, for applying a nodediff: MENDO's
// reader (common/text/block_input names it beside the tools' LineReader).
// Lines are copied or passed over many at once, straight out of a fixed
// block, and a line of any length is never held.
//
// Read as every text here is: a line ends at LF, a CR just before the LF
// belongs to the line end (common/text/dos_text), a lone CR is text, a
// Ctrl-Z ends the text, and a last line without its line end is a line.

#include <cstddef>
#include <cstdint>

#include "common/text/block_input.h"
#include "platform/stream.h"

namespace nl {

/// Where copy_lines() puts the lines it copies.
class LineSink {
public:
  virtual void write(const char* data, std::size_t size) = 0;

protected:
  ~LineSink() = default;
};

class TextCursor {
public:
  TextCursor() = default;
  TextCursor(const TextCursor&) = delete;
  TextCursor& operator=(const TextCursor&) = delete;

  /// Starts reading `file` from where it stands, or the bytes `source` gives.
  void start(platform::File file);
  void start(ByteSource* source);
  /// Gives every byte read from now on, up to a Ctrl-Z, to `sink` as well.
  void sum_into(TextSink* sink) { input_.sum_into(sink); }

  /// Copies the next `count` lines to `out`, every one ending in CR LF;
  /// returns how many there were (fewer at the end of the text).
  std::uint64_t copy_lines(std::uint64_t count, LineSink& out);
  /// Passes over the next `count` lines; returns how many there were.
  std::uint64_t skip_lines(std::uint64_t count);
  /// Reads the next line: its first bytes, at most `capacity`, into `head`
  /// (the line end left out), their count in `*size`, and in `*whole`
  /// whether that is all of it. False at the end of the text.
  bool read_line(char* head, std::size_t capacity, std::size_t* size, bool* whole);
  /// Reads the rest of the text, for the sum.
  void skip_rest();

  /// True when reading stopped on an error of the host rather than at the end.
  bool failed() const { return input_.failed(); }

private:
  static constexpr std::size_t block_size = 256 * 1024;

  // Reads the next block once the last is used up; false at the end. The
  // last byte of the block before stays in front of the new one, so that
  // the byte before an LF can always be looked at.
  bool refill();

  BlockInput input_;
  // Whether bytes of a line have been taken since its start.
  bool mid_line_ = false;
  // The text runs from block_ + 1; block_[0] is the byte before it, 0 at
  // the start.
  char* pos_ = block_ + 1;
  char* end_ = block_ + 1;
  char block_[1 + block_size];
};

}  // namespace nl
