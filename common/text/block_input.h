#pragma once
// The reading under both readers of DOS text: a fixed block filled from a
// host file or a ByteSource, what is still wanted moved to its front, the
// text ended at its Ctrl-Z (common/text/dos_text), and every fresh part
// given to a TextSink. The two readers over it hand on different things on
// purpose:
//
// - LineReader (line_reader.h), for SELDE, VARPO and KRUNE: a line at a
//   time, in pieces of at most 1023 characters (line_capacity).
// - TextCursor (text_cursor.h), for MENDO: runs of whole lines copied or
//   passed over straight out of the block, however long a line; a line is
//   never held, so memory stays the block's.

#include <cstddef>

#include "platform/stream.h"

namespace nl {

/// What takes the text as it is read, block by block: the bytes after the
/// last block given, up to the Ctrl-Z that ends the text (not given), each
/// block as soon as it is read, before the reader changes a byte of it.
class TextSink {
public:
  virtual void feed(const char* data, std::size_t size) = 0;

protected:
  ~TextSink() = default;
};

/// Where a reader takes its bytes when they come from no host file (a member
/// of an archive): read_some as platform::read_some does, the count read, 0
/// at the end, -1 on an error.
class ByteSource {
public:
  virtual std::ptrdiff_t read_some(char* buffer, std::size_t capacity) = 0;

protected:
  ~ByteSource() = default;
};

class BlockInput {
public:
  BlockInput() = default;
  explicit BlockInput(platform::File file) : file_(file) {}
  explicit BlockInput(ByteSource* source) : source_(source) {}
  BlockInput(const BlockInput&) = delete;
  BlockInput& operator=(const BlockInput&) = delete;

  /// Starts over on `file` from where it stands, or on the bytes of `source`.
  void start(platform::File file);
  void start(ByteSource* source);
  /// Gives every byte of text read from now on to `sink` as well (none for
  /// null).
  void sum_into(TextSink* sink) { sink_ = sink; }

  /// Moves [keep, *end) to the front of the block at `block`, of `capacity`
  /// bytes, and reads more behind it.
  /// Returns where the fresh bytes begin; `*end` is then past them. Nothing
  /// is read at the end of the text.
  char* refill(char* block, std::size_t capacity, const char* keep, char** end);
  /// Takes the fresh bytes [fresh, *end) as text: a Ctrl-Z among them ends
  /// the text there for good (`may_hold_ctrl_z` false when the caller's own
  /// scan found none), and the text goes to the sink. False when no text
  /// came: the end of the input, or a read that began with the Ctrl-Z.
  bool take(char* fresh, char** end, bool may_hold_ctrl_z = true);

  /// True once nothing more can come.
  bool at_end() const { return at_end_; }
  /// True when reading stopped on an error of the host rather than at the end.
  bool failed() const { return failed_; }

private:
  platform::File file_;
  ByteSource* source_ = nullptr;
  TextSink* sink_ = nullptr;
  bool at_end_ = false;
  bool failed_ = false;
  // What the last read brought: its count, 0 at the end, -1 on an error.
  std::ptrdiff_t last_read_ = 0;
};

}  // namespace nl
