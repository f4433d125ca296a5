#pragma once
// A text read a run of lines at a time, for applying a nodediff: lines are
// copied or passed over many at once, straight out of a fixed block, and a
// line of any length is never held.
//
// Read as every text here is: a line ends at LF, a CR just before the LF
// belongs to the line end, a lone CR is text, a Ctrl-Z ends the text, and a
// last line without its line end is a line.

#include <cstddef>
#include <cstdint>

#include "common/text/line_reader.h"
#include "platform/stream.h"

namespace updater {

class ListWriter;

class TextCursor {
public:
  TextCursor() = default;
  TextCursor(const TextCursor&) = delete;
  TextCursor& operator=(const TextCursor&) = delete;

  /// Starts reading `file` from where it stands, or the bytes `source` gives.
  void start(platform::File file);
  void start(nl::ByteSource* source);
  /// Gives every byte read from now on, up to a Ctrl-Z, to `sink` as well.
  void sum_into(nl::TextSink* sink) {
    if (sink_)
      sink_->reclaim();
    sink_ = sink;
  }

  /// Copies the next `count` lines to `out`, every one ending in CR LF;
  /// returns how many there were (fewer at the end of the text).
  std::uint64_t copy_lines(std::uint64_t count, ListWriter& out);
  /// Passes over the next `count` lines; returns how many there were.
  std::uint64_t skip_lines(std::uint64_t count);
  /// Reads the next line: its first bytes, at most `capacity`, into `head`
  /// (the line end left out), their count in `*size`, and in `*whole`
  /// whether that is all of it. False at the end of the text.
  bool read_line(char* head, std::size_t capacity, std::size_t* size, bool* whole);
  /// Reads the rest of the text, for the sum.
  void skip_rest();

  /// True when reading stopped on an error of the host rather than at the end.
  bool failed() const { return failed_; }

private:
  static constexpr std::size_t block_size = 256 * 1024;

  // Reads the next block once the last is used up; false at the end.
  bool refill();
  // Whether the LF at `lf` has its CR before it.
  bool after_cr(const char* lf) const {
    return lf > block_ ? lf[-1] == '\r' : last_of_block_ == '\r';
  }

  platform::File file_;
  nl::ByteSource* source_ = nullptr;
  nl::TextSink* sink_ = nullptr;
  bool at_end_ = false;
  bool failed_ = false;
  // Whether bytes of a line have been taken since its start.
  bool mid_line_ = false;
  // The last byte of the block before this one.
  char last_of_block_ = 0;
  char* pos_ = block_;
  char* end_ = block_;
  char block_[block_size];
};

}  // namespace updater
