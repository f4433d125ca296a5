// The two readers of DOS text over one table of cases: the tools' LineReader
// (whole lines cut to 1023 characters, or pieces of at most 1023) and
// MENDO's TextCursor (whole lines, however long, copied with CR LF or read
// into a head of its own size). They share the rules: a line ends at LF, a
// CR just before it is the line end's even across the edge of a block, any
// other CR is text, and a Ctrl-Z ends the text.

#include <gtest/gtest.h>
#if __has_include(<sys/resource.h>)
#include <sys/resource.h>
#endif

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/text/line_reader.h"
#include "common/text/text_cursor.h"

namespace {

using Lines = std::vector<std::string>;

// Gives its bytes at most `chunk` at a time, so that the readers' blocks end
// where the row wants them to.
class ChunkSource final : public nl::ByteSource {
public:
  ChunkSource(std::string bytes, std::size_t chunk) : bytes_(std::move(bytes)), chunk_(chunk) {}
  std::ptrdiff_t read_some(char* buffer, std::size_t capacity) override {
    std::size_t n = std::min({capacity, chunk_, bytes_.size() - at_});
    bytes_.copy(buffer, n, at_);
    at_ += n;
    return static_cast<std::ptrdiff_t>(n);
  }

private:
  std::string bytes_;
  std::size_t chunk_;
  std::size_t at_ = 0;
};

// Collects what the cursor copies.
class Collect final : public nl::LineSink {
public:
  void write(const char* data, std::size_t size) override { text.append(data, size); }
  std::string text;
};

Lines whole_lines(const std::string& bytes, std::size_t chunk) {
  ChunkSource source(bytes, chunk);
  auto reader = std::make_unique<nl::LineReader>(&source, nl::KeepLineEnd::no);
  Lines lines;
  std::string_view line;
  while (reader->next(&line))
    lines.emplace_back(line);
  return lines;
}

Lines cursor_lines(const std::string& bytes, std::size_t chunk) {
  ChunkSource source(bytes, chunk);
  auto cursor = std::make_unique<nl::TextCursor>();
  cursor->start(&source);
  Lines lines;
  char head[64];
  std::size_t size;
  bool whole;
  while (cursor->read_line(head, sizeof head, &size, &whole)) {
    EXPECT_TRUE(whole);
    lines.emplace_back(head, size);
  }
  return lines;
}

std::string cursor_copy(const std::string& bytes, std::size_t chunk) {
  ChunkSource source(bytes, chunk);
  auto cursor = std::make_unique<nl::TextCursor>();
  cursor->start(&source);
  Collect out;
  cursor->copy_lines(UINT64_MAX, out);
  return out.text;
}

std::uint64_t cursor_count(const std::string& bytes, std::size_t chunk) {
  ChunkSource source(bytes, chunk);
  auto cursor = std::make_unique<nl::TextCursor>();
  cursor->start(&source);
  return cursor->skip_lines(UINT64_MAX);
}

TEST(DosTextReaders, OneTableForBoth) {
  const struct {
    const char* why;
    std::string bytes;
    Lines lines;
  } rows[] = {
      {"CR LF and an LF alone", "a\r\nb\nc\r\n", {"a", "b", "c"}},
      {"a lone CR is text", "a\rb\r\n\rc\r\n", {"a\rb", "\rc"}},
      {"a CR before the CR LF is text", "a\r\r\nb\r\n", {"a\r", "b"}},
      {"a CR at the very end is text", "a\r\nb\r", {"a", "b\r"}},
      {"the last line without its line end", "a\r\nb", {"a", "b"}},
      {"empty lines", "\r\n\n\r\n", {"", "", ""}},
      {"the Ctrl-Z ends the text", "a\r\nb\x1a\r\nc\r\n", {"a", "b"}},
      {"a CR before the Ctrl-Z is text", "a\r\x1a\n", {"a\r"}},
      {"the Ctrl-Z first",
       "\x1a"
       "a\r\n",
       {}},
      {"nothing at all", "", {}},
      {"NUL is a character", std::string("a\0b\r\n", 5), {std::string("a\0b", 3)}},
  };
  // Every chunk size up to 4 puts a block's edge between each CR and its
  // LF in some run, and before and after each Ctrl-Z.
  for (const auto& row : rows) {
    for (std::size_t chunk :
         {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{4}, std::size_t{1} << 20}) {
      SCOPED_TRACE(std::string(row.why) + ", read " + std::to_string(chunk) + " at a time");
      EXPECT_EQ(whole_lines(row.bytes, chunk), row.lines) << "LineReader";
      EXPECT_EQ(cursor_lines(row.bytes, chunk), row.lines) << "TextCursor::read_line";
      std::string copied;
      for (const std::string& line : row.lines)
        copied += line + "\r\n";
      EXPECT_EQ(cursor_copy(row.bytes, chunk), copied) << "TextCursor::copy_lines";
      EXPECT_EQ(cursor_count(row.bytes, chunk), row.lines.size()) << "TextCursor::skip_lines";
    }
  }
}

// One line of 150 MB, made as it is read, then a short one: the tools'
// reader gives its first 1023 characters, or pieces of 1023, and the cursor
// the whole line; both in the memory of their blocks.
class LongLineSource final : public nl::ByteSource {
public:
  static constexpr std::uint64_t length = 150'000'000;
  static constexpr std::string_view tail = "\r\nnext\r\n";
  LongLineSource() {
    for (std::size_t i = 0; i < sizeof pattern_; ++i)
      pattern_[i] = static_cast<char>('a' + i % 26);
  }
  // The line's letters run a to z over and over.
  std::ptrdiff_t read_some(char* buffer, std::size_t capacity) override {
    std::size_t n = 0;
    while (n < capacity && at_ < length) {
      std::size_t take = std::min<std::uint64_t>({capacity - n, length - at_, 64 * 1024});
      std::copy_n(pattern_ + at_ % 26, take, buffer + n);
      n += take;
      at_ += take;
    }
    for (; n < capacity && at_ < length + tail.size(); ++n, ++at_)
      buffer[n] = tail[at_ - length];
    return static_cast<std::ptrdiff_t>(n);
  }

private:
  std::uint64_t at_ = 0;
  char pattern_[64 * 1024 + 26];
};

// The peak resident memory of the test in KiB, where the host tells it; 0
// elsewhere.
long peak_kib() {
#if __has_include(<sys/resource.h>)
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
#else
  return 0;
#endif
}

TEST(DosTextReaders, A150MegabyteLineInTheMemoryOfTheBlocks) {
  auto cursor = std::make_unique<nl::TextCursor>();
  const long before = peak_kib();

  {
    LongLineSource source;
    auto reader = std::make_unique<nl::LineReader>(&source, nl::KeepLineEnd::no);
    std::string_view line;
    ASSERT_TRUE(reader->next(&line));
    ASSERT_EQ(line.size(), nl::line_capacity);
    EXPECT_EQ(line.substr(0, 3), "abc");
    ASSERT_TRUE(reader->next(&line));
    EXPECT_EQ(line, "next");
    EXPECT_FALSE(reader->next(&line));
  }
  {
    LongLineSource source;
    auto reader = std::make_unique<nl::LineReader>(&source, nl::KeepLineEnd::yes);
    std::string_view line;
    std::uint64_t pieces = 0, bytes = 0;
    while (reader->next(&line) && line != "next\n") {
      EXPECT_LE(line.size(), nl::line_capacity);
      ++pieces;
      bytes += line.size();
    }
    EXPECT_EQ(bytes, LongLineSource::length + 1) << "the line and its newline";
    EXPECT_EQ(pieces, (LongLineSource::length + 1 + nl::line_capacity - 1) / nl::line_capacity);
  }
  {
    LongLineSource source;
    cursor->start(&source);
    // Counts what is copied, and keeps its last bytes.
    class Count final : public nl::LineSink {
    public:
      void write(const char* data, std::size_t size) override {
        bytes += size;
        last.append(data, size);
        if (last.size() > 16)
          last.erase(0, last.size() - 16);
      }
      std::uint64_t bytes = 0;
      std::string last;
    } out;
    EXPECT_EQ(cursor->copy_lines(1, out), 1u);
    EXPECT_EQ(out.bytes, LongLineSource::length + 2);
    EXPECT_EQ(out.last.substr(out.last.size() - 2), "\r\n");
    char head[8];
    std::size_t size;
    bool whole;
    ASSERT_TRUE(cursor->read_line(head, sizeof head, &size, &whole));
    EXPECT_EQ(std::string(head, size), "next");
    EXPECT_TRUE(whole);
  }
  {
    LongLineSource source;
    cursor->start(&source);
    char head[8];
    std::size_t size;
    bool whole;
    ASSERT_TRUE(cursor->read_line(head, sizeof head, &size, &whole));
    EXPECT_EQ(std::string(head, size), "abcdefgh");
    EXPECT_FALSE(whole);
    EXPECT_EQ(cursor->skip_lines(5), 1u);
  }
  // Far less than the line: what the readers hold is their blocks.
  EXPECT_LT(peak_kib() - before, 16 * 1024) << "KiB more at the peak";
}

}  // namespace
