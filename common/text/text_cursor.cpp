/*
 * Serves lines by count out of one block, which refill() replaces once pos_ reaches end_.
 * copy_lines, skip_lines and read_line share that position and mid_line_, so they can follow one
 * another in any order, each going on at the start of a line. mid_line_ carries a line across
 * blocks and lets an unterminated last one count.
 */
#include "common/text/text_cursor.h"

#include <cstring>

#include "common/text/dos_text.h"

namespace nl {

namespace {

const char* find_lf(const char* from, const char* to) {
  return static_cast<const char*>(std::memchr(from, '\n', static_cast<std::size_t>(to - from)));
}

}  // namespace

void TextCursor::start(platform::File file) {
  input_.start(file);
  mid_line_ = false;
  // A CR left here by an earlier text would turn an LF that opens this one into a CR LF.
  block_[0] = 0;
  pos_ = end_ = block_ + 1;
}

void TextCursor::start(ByteSource* source) {
  start(platform::File{});
  input_.start(source);
}

bool TextCursor::refill() {
  if (input_.at_end())
    return false;
  char* fresh = input_.refill(block_, sizeof block_, end_ - 1, &end_);
  pos_ = fresh;
  return input_.take(fresh, &end_);
}

std::uint64_t TextCursor::copy_lines(std::uint64_t count, LineSink& out) {
  std::uint64_t copied = 0;
  while (copied < count) {
    if (pos_ == end_ && !refill()) {
      // A last line without its line end gets one.
      if (mid_line_) {
        out.write("\r\n", 2);
        mid_line_ = false;
        ++copied;
      }
      break;
    }
    const char* span = pos_;
    while (copied < count) {
      const char* lf = find_lf(pos_, end_);
      if (!lf) {
        // With pos_ at end_ the block ended in an LF, and no further line has begun.
        mid_line_ = mid_line_ || pos_ < end_;
        pos_ = end_;
        break;
      }
      // An LF alone goes out as CR LF.
      if (!crlf_at(lf)) {
        out.write(span, static_cast<std::size_t>(lf - span));
        out.write("\r\n", 2);
        span = lf + 1;
      }
      pos_ = const_cast<char*>(lf) + 1;
      mid_line_ = false;
      ++copied;
    }
    // Lines already in CR LF go out together: "a\r\nb\nc\r\n" is written as "a\r\nb", "\r\n",
    // "c\r\n". An unfinished line must go out too, before refill() overwrites it.
    out.write(span, static_cast<std::size_t>(pos_ - span));
  }
  return copied;
}

std::uint64_t TextCursor::skip_lines(std::uint64_t count) {
  std::uint64_t skipped = 0;
  while (skipped < count) {
    if (pos_ == end_ && !refill()) {
      if (mid_line_) {
        mid_line_ = false;
        ++skipped;
      }
      break;
    }
    while (skipped < count) {
      const char* lf = find_lf(pos_, end_);
      if (!lf) {
        mid_line_ = mid_line_ || pos_ < end_;
        pos_ = end_;
        break;
      }
      pos_ = const_cast<char*>(lf) + 1;
      mid_line_ = false;
      ++skipped;
    }
  }
  return skipped;
}

bool TextCursor::read_line(char* head, std::size_t capacity, std::size_t* size, bool* whole) {
  *size = 0;
  std::size_t length = 0;
  bool ended = false;
  for (;;) {
    if (pos_ == end_ && !refill())
      break;
    const char* lf = find_lf(pos_, end_);
    const char* stop = lf ? lf : end_;
    // Counting goes on past `capacity`: with 3, "abc\r\n" counts 4, drops to 3 without its CR and
    // is whole, while "abcd\n" stays at 4 and is not.
    for (const char* at = pos_; at < stop; ++at, ++length)
      if (length < capacity)
        head[length] = *at;
    pos_ = const_cast<char*>(stop);
    if (lf) {
      // The CR of a CR LF is the line end's.
      if (length > 0 && crlf_at(lf))
        --length;
      ++pos_;
      ended = true;
      break;
    }
    mid_line_ = true;
  }
  bool had_line = ended || mid_line_;
  mid_line_ = false;
  // `*whole` is left unset here.
  if (!had_line)
    return false;
  *size = length < capacity ? length : capacity;
  *whole = length <= capacity;
  return true;
}

void TextCursor::skip_rest() {
  pos_ = end_;
  while (refill())
    pos_ = end_;
}

}  // namespace nl
