/*
 * Opens a text that is a plain file or one member of an archive, and compares or digests such
 * texts. A TextPlace goes through open_bytes, then open sets a line reader or a cursor on the
 * bytes. LineStream turns the reader's pieces into one stream with even line ends, so
 * TextComparison need not care where pieces are cut. A read error can look like an early end, so
 * failures are asked for before a result is returned.
 */
#include "updater/text_input.h"

#include <cstring>

#include "platform/directory.h"

namespace updater {

bool TextInput::open_bytes(const TextPlace& place) {
  close();
  if (place.member < 0)
    return platform::open_listed_file(place.path.c_str(), &file_);
  if (archive_.open(place.path.c_str()) != ArchiveOpen::opened)
    return false;
  // Set before the walk to the member, so that close() also releases an archive in which the walk
  // fails.
  archive_open_ = true;
  std::string name;
  // Members are counted from 0 and can only be reached in order: member 2 takes three calls of
  // next_member.
  for (int i = 0; i <= place.member; ++i) {
    if (archive_.next_member(&name) != ArchiveNext::member)
      return false;
  }
  return true;
}

bool TextInput::open(const TextPlace& place, nl::KeepLineEnd keep_line_end) {
  if (!open_bytes(place))
    return false;
  if (archive_open_)
    reader_.emplace(&member_source_, keep_line_end);
  else
    reader_.emplace(file_, keep_line_end);
  return true;
}

// The cursor reads from this object's own file or archive, so the input must stay open while the
// cursor is in use. No line reader is made on this path.
bool TextInput::open(const TextPlace& place, nl::TextCursor* cursor) {
  if (!open_bytes(place))
    return false;
  if (archive_open_)
    cursor->start(&member_source_);
  else
    cursor->start(file_);
  return true;
}

// May be called at any time, also twice: the reader goes before the file or archive it reads from,
// and the cleared file_ and flag make a second call do nothing.
void TextInput::close() {
  reader_.reset();
  if (file_.is_open())
    platform::close_file(file_);
  file_ = platform::File{};
  if (archive_open_)
    archive_.close();
  archive_open_ = false;
}

namespace {

// A text as one stream of bytes: its lines as read, each ended by one LF,
// the last one too when the text leaves it without.
class LineStream {
public:
  explicit LineStream(nl::LineReader* reader) : reader_(reader) {}

  // What comes next, never empty before the end; empty at the end.
  std::string_view chunk() {
    // An unconsumed rest is handed out again, and after the end the reader is not asked any more.
    if (!piece_.empty() || ended_)
      return piece_;
    if (reader_->next(&piece_)) {
      last_ = piece_.back();
      return piece_;
    }
    ended_ = true;
    // Adds the missing last line end, so "abc" and "abc\n" give the same stream. An empty text
    // leaves last_ at 0 and gets none, so it stays different from a single empty line.
    if (last_ != 0 && last_ != '\n') {
      last_ = '\n';
      piece_ = "\n";
    }
    return piece_;
  }
  void consume(std::size_t size) { piece_.remove_prefix(size); }

  // Passes over `count` lines; false when the text has fewer.
  bool skip_lines(std::uint64_t count) {
    while (count > 0) {
      std::string_view c = chunk();
      if (c.empty())
        return false;
      const void* lf = std::memchr(c.data(), '\n', c.size());
      if (lf) {
        consume(static_cast<std::size_t>(static_cast<const char*>(lf) - c.data()) + 1);
        --count;
      } else {
        // The line goes on in the next piece, so count stays as it is.
        consume(c.size());
      }
    }
    return true;
  }

private:
  nl::LineReader* reader_;
  std::string_view piece_;
  bool ended_ = false;
  char last_ = 0;
};

}  // namespace

// A failed read overrides the result found so far; when both inputs failed, the first is the one
// reported.
Compared TextComparison::failure_of(Compared otherwise) const {
  if (input_a_.failed())
    return Compared::first_failed;
  if (input_b_.failed())
    return Compared::second_failed;
  return otherwise;
}

// Here "same" only means that both inputs opened; nothing has been compared yet.
Compared TextComparison::open_both(const TextPlace& a, const TextPlace& b) {
  if (!input_a_.open(a, nl::KeepLineEnd::yes))
    return Compared::first_failed;
  if (!input_b_.open(b, nl::KeepLineEnd::yes))
    return Compared::second_failed;
  return Compared::same;
}

Compared TextComparison::compare_lines(const TextPlace& a, std::uint64_t line_a, const TextPlace& b,
                                       std::uint64_t line_b) {
  Compared opened = open_both(a, b);
  if (opened != Compared::same)
    return opened;
  LineStream sa(&input_a_.reader());
  LineStream sb(&input_b_.reader());
  Compared result = Compared::different;
  // The line numbers count the lines to pass over, so 0 compares the first line. A text too short
  // for its number gives "different".
  if (sa.skip_lines(line_a) && sb.skip_lines(line_b)) {
    for (;;) {
      std::string_view ca = sa.chunk();
      std::string_view cb = sb.chunk();
      if (ca.empty() || cb.empty())
        break;
      std::size_t size = ca.size() < cb.size() ? ca.size() : cb.size();
      // Cuts the comparison at the end of the line in a: "abc\nxyz" against "abc\n" compares 4
      // bytes, ends on the LF and is "same". An earlier LF in b shows up as a differing byte.
      if (const void* lf = std::memchr(ca.data(), '\n', size))
        size = static_cast<std::size_t>(static_cast<const char*>(lf) - ca.data()) + 1;
      if (std::memcmp(ca.data(), cb.data(), size) != 0)
        break;
      if (ca[size - 1] == '\n') {
        result = Compared::same;
        break;
      }
      sa.consume(size);
      sb.consume(size);
    }
  }
  result = failure_of(result);
  input_a_.close();
  input_b_.close();
  return result;
}

Compared TextComparison::compare_texts(const TextPlace& a, const TextPlace& b) {
  Compared opened = open_both(a, b);
  if (opened != Compared::same)
    return opened;
  LineStream sa(&input_a_.reader());
  LineStream sb(&input_b_.reader());
  Compared result;
  for (;;) {
    std::string_view ca = sa.chunk();
    std::string_view cb = sb.chunk();
    if (ca.empty() || cb.empty()) {
      // Same only if both streams end together; a text that is merely the beginning of the other
      // is different.
      result = ca.empty() && cb.empty() ? Compared::same : Compared::different;
      break;
    }
    std::size_t size = ca.size() < cb.size() ? ca.size() : cb.size();
    if (std::memcmp(ca.data(), cb.data(), size) != 0) {
      result = Compared::different;
      break;
    }
    sa.consume(size);
    sb.consume(size);
  }
  result = failure_of(result);
  input_a_.close();
  input_b_.close();
  return result;
}

bool TextComparison::digest_text(const TextPlace& place, LineDigest* digest) {
  if (!input_a_.open(place, nl::KeepLineEnd::yes))
    return false;
  LineStream stream(&input_a_.reader());
  // The two hashes of a first line's digest, over the whole text.
  LineDigest sum{0, 14695981039346656037ull, 0x9E3779B97F4A7C15ull};
  for (std::string_view chunk; !(chunk = stream.chunk()).empty(); stream.consume(chunk.size())) {
    sum.length += chunk.size();
    for (char c : chunk) {
      // Without the cast, a byte from 0x80 up could be negative as a char and spread ones over the
      // upper bits of the hash.
      auto byte = static_cast<unsigned char>(c);
      sum.hash_a = (sum.hash_a ^ byte) * 1099511628211ull;
      // Rotates left by 7 bits (7 + 57 = 64), so no bit is lost before the byte is mixed in.
      sum.hash_b = ((sum.hash_b << 7) | (sum.hash_b >> 57)) ^ byte;
      sum.hash_b *= 0xBF58476D1CE4E5B9ull;
    }
  }
  // The digest is stored even after a failed read and then covers only part of the text, so it
  // counts only when the result is true.
  bool read = !input_a_.failed();
  input_a_.close();
  *digest = sum;
  return read;
}

}  // namespace updater
