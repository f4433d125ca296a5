#include "common/line_reader.h"

#include <cstring>

namespace nl {

namespace {

constexpr char ctrl_z = 0x1A;

char* find(char* from, char* to, char c) {
  return static_cast<char*>(std::memchr(from, c, static_cast<std::size_t>(to - from)));
}

}  // namespace

LineReader::LineReader(platform::File input, KeepLineEnd keep_line_end)
    : input_(input), keep_line_end_(keep_line_end), pos_(block_), end_(block_) {}

bool LineReader::refill() {
  if (at_end_)
    return false;
  std::size_t kept = static_cast<std::size_t>(end_ - pos_);
  if (kept > 0 && pos_ != block_)
    std::memmove(block_, pos_, kept);
  pos_ = block_;
  end_ = block_ + kept;
  std::ptrdiff_t n = platform::read_some(input_, end_, block_size - kept);
  if (n <= 0) {
    failed_ = n < 0;
    at_end_ = true;
    return false;
  }
  // A Ctrl-Z ends the text: nothing from it on is ever read.
  if (char* z = find(end_, end_ + n, ctrl_z)) {
    n = z - end_;
    at_end_ = true;
  }
  end_ += n;
  // A read that starts with the Ctrl-Z brings nothing: that is the end too,
  // not an empty last line.
  return n > 0;
}

bool LineReader::next(std::string_view* line) {
  return keep_line_end_ == KeepLineEnd::yes ? next_piece(line) : next_whole(line);
}

// A piece ends after its newline or after `line_capacity` characters. The
// window looks one byte further than that, since a CR before the LF does not
// count.
bool LineReader::next_piece(std::string_view* line) {
  constexpr std::size_t window = line_capacity + 1;
  while (static_cast<std::size_t>(end_ - pos_) < window && refill()) {
  }
  if (pos_ == end_)
    return false;
  char* limit = end_ - pos_ > static_cast<std::ptrdiff_t>(window) ? pos_ + window : end_;
  char* start = pos_;
  if (char* lf = find(start, limit, '\n')) {
    if (lf > start && lf[-1] == '\r') {
      // Drop the CR: the newline takes its place.
      lf[-1] = '\n';
      *line = std::string_view(start, static_cast<std::size_t>(lf - start));
      pos_ = lf + 1;
      return true;
    }
    if (static_cast<std::size_t>(lf - start) < line_capacity) {
      *line = std::string_view(start, static_cast<std::size_t>(lf - start) + 1);
      pos_ = lf + 1;
      return true;
    }
  }
  std::size_t size = static_cast<std::size_t>(end_ - start);
  if (size > line_capacity)
    size = line_capacity;
  *line = std::string_view(start, size);
  pos_ = start + size;
  return true;
}

bool LineReader::next_whole(std::string_view* line) {
  if (pos_ == end_ && !refill())
    return false;
  char* searched = pos_;
  for (;;) {
    if (char* lf = find(searched, end_, '\n')) {
      char* stop = (lf > pos_ && lf[-1] == '\r') ? lf - 1 : lf;
      std::size_t size = static_cast<std::size_t>(stop - pos_);
      *line = std::string_view(pos_, size < line_capacity ? size : line_capacity);
      pos_ = lf + 1;
      return true;
    }
    if (static_cast<std::size_t>(end_ - pos_) >= block_size) {
      // A line longer than the block: keep its head, discard up to its end.
      std::memcpy(line_, pos_, line_capacity);
      *line = std::string_view(line_, line_capacity);
      for (;;) {
        pos_ = end_;
        if (!refill())
          return true;
        if (char* lf = find(pos_, end_, '\n')) {
          pos_ = lf + 1;
          return true;
        }
      }
    }
    std::ptrdiff_t scanned = end_ - pos_;
    if (!refill()) {
      // The last line, without a newline.
      std::size_t size = static_cast<std::size_t>(end_ - pos_);
      *line = std::string_view(pos_, size < line_capacity ? size : line_capacity);
      pos_ = end_;
      return true;
    }
    searched = pos_ + scanned;
  }
}

}  // namespace nl
