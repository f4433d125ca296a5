#include "common/text/line_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/stream.h"
#include "tests/support/run_program.h"

namespace {

using nl::KeepLineEnd;
using Lines = std::vector<std::string>;

// Every line the reader delivers for a file holding `bytes`.
Lines read_lines(const std::string& bytes, KeepLineEnd keep_line_end) {
  testing_support::TempDir dir;
  std::string path = dir.file("nodelist.001");
  testing_support::write_file(path, bytes);
  platform::File file;
  EXPECT_TRUE(platform::open_for_reading(path.c_str(), &file));
  // The reader holds a 64 KiB block: keep it off the stack.
  auto reader = std::make_unique<nl::LineReader>(file, keep_line_end);
  Lines lines;
  std::string_view line;
  while (reader->next(&line))
    lines.emplace_back(line);
  EXPECT_FALSE(reader->failed());
  platform::close_file(file);
  return lines;
}

std::string text(std::size_t size, char fill = 'x') { return std::string(size, fill); }

// The pieces KeepLineEnd::yes gives for a line of `size` characters: runs of
// 1023, the newline joining the last run when there is room for it.
Lines pieces_of(std::size_t size, char fill, bool newline) {
  Lines pieces;
  for (; size >= 1023; size -= 1023)
    pieces.push_back(text(1023, fill));
  if (size > 0 || newline)
    pieces.push_back(text(size, fill) + (newline ? "\n" : ""));
  return pieces;
}

Lines joined(Lines a, const Lines& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The lines in a form short enough to read in a failure: a run of one
// character as "x*1023", control bytes escaped.
std::string shown(const Lines& lines) {
  std::string result;
  for (const std::string& line : lines) {
    result += '[';
    for (std::size_t i = 0; i < line.size();) {
      std::size_t run = line.find_first_not_of(line[i], i);
      run = (run == std::string::npos ? line.size() : run) - i;
      unsigned char c = static_cast<unsigned char>(line[i]);
      if (c < 0x20 || c >= 0x7f) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "\\x%02x", c);
        result += hex;
      } else {
        result += line[i];
      }
      if (run > 3) {
        result += '*' + std::to_string(run);
        i += run;
      } else {
        ++i;
      }
    }
    result += ']';
  }
  return result;
}

struct Case {
  std::string input;
  Lines whole;   // KeepLineEnd::no
  Lines pieces;  // KeepLineEnd::yes
  const char* why;
};

// KeepLineEnd::as_read gives the pieces of KeepLineEnd::yes, except that a
// piece that ended in CR LF keeps its CR: together they are the input up to
// its first Ctrl-Z, byte for byte.
void check_as_read(const std::string& input, const Lines& pieces) {
  Lines as_read = read_lines(input, KeepLineEnd::as_read);
  std::string joined_bytes;
  Lines without_cr;
  for (const std::string& piece : as_read) {
    joined_bytes += piece;
    bool crlf = piece.size() >= 2 && piece.compare(piece.size() - 2, 2, "\r\n") == 0;
    without_cr.push_back(crlf ? piece.substr(0, piece.size() - 2) + "\n" : piece);
  }
  EXPECT_EQ(shown({joined_bytes}), shown({input.substr(0, input.find('\x1a'))})) << "as_read";
  EXPECT_EQ(shown(without_cr), shown(pieces)) << "KeepLineEnd::as_read";
}

void check(const Case& c) {
  SCOPED_TRACE(c.why);
  EXPECT_EQ(shown(read_lines(c.input, KeepLineEnd::no)), shown(c.whole)) << "KeepLineEnd::no";
  EXPECT_EQ(shown(read_lines(c.input, KeepLineEnd::yes)), shown(c.pieces)) << "KeepLineEnd::yes";
  check_as_read(c.input, c.pieces);
}

TEST(LineReader, DosText) {
  const std::string nul("a\0b", 3);
  const Case cases[] = {
      {"", {}, {}, "an empty file has no line"},
      {"a\r\nb\r\n", {"a", "b"}, {"a\n", "b\n"}, "CR LF ends a line"},
      {"a\nb\n", {"a", "b"}, {"a\n", "b\n"}, "LF alone ends a line the same way"},
      {"a\rb\r\n", {"a\rb"}, {"a\rb\n"}, "a lone CR is data"},
      {"a\r\r\n", {"a\r"}, {"a\r\n"}, "only the CR right before LF goes"},
      {"a\r", {"a\r"}, {"a\r"}, "a CR at the very end stays"},
      {"a\nlast", {"a", "last"}, {"a\n", "last"}, "a last line without newline"},
      {"\n\r\n", {"", ""}, {"\n", "\n"}, "empty lines"},
      {"a\nb\x1a"
       "c\nd\n",
       {"a", "b"},
       {"a\n", "b"},
       "Ctrl-Z in a line ends the input"},
      {"a\r\n\x1a", {"a"}, {"a\n"}, "a closing Ctrl-Z adds no line"},
      {"a\r\n\x1a\x1a"
       "b\n",
       {"a"},
       {"a\n"},
       "nothing after the first Ctrl-Z"},
      {"a\r\x1a", {"a\r"}, {"a\r"}, "a CR before Ctrl-Z is no line end"},
      {"\x1a"
       "a\n",
       {},
       {},
       "a Ctrl-Z first: no line at all"},
      {nul + "\r\n" + nul, {nul, nul}, {nul + "\n", nul}, "NUL is data"},
      {"\xff\x80,\t\n", {"\xff\x80,\t"}, {"\xff\x80,\t\n"}, "8-bit bytes pass"},
  };
  for (const auto& c : cases)
    check(c);
}

TEST(LineReader, LongLines) {
  const Case cases[] = {
      {text(1022) + "\r\n", {text(1022)}, {text(1022) + "\n"}, "1022 characters arrive whole"},
      {text(1023) + "\r\n", {text(1023)}, {text(1023), "\n"}, "1023: the newline comes alone"},
      {text(1023) + "\n", {text(1023)}, {text(1023), "\n"}, "1023 with LF alone"},
      {text(1024) + "\r\nb\n", {text(1023), "b"}, {text(1023), "x\n", "b\n"}, "1024 characters"},
      {text(2000) + "\n", {text(1023)}, {text(1023), text(977) + "\n"}, "2000 in two pieces"},
      {text(1022) + "\r\r\n",
       {text(1022) + "\r"},
       {text(1022) + "\r", "\n"},
       "a kept CR is the 1023rd character"},
      {text(1022) + "\r", {text(1022) + "\r"}, {text(1022) + "\r"}, "CR at the end, no LF"},
      {text(3000), {text(1023)}, {text(1023), text(1023), text(954)}, "no newline at all"},
      {text(1500) + "\x1a" + "b\n", {text(1023)}, {text(1023), text(477)}, "Ctrl-Z in a long line"},
  };
  for (const auto& c : cases)
    check(c);
}

// Lines that end just where the reader's 64 KiB block ends, or run past it.
TEST(LineReader, BlockBoundaries) {
  constexpr std::size_t block = 64 * 1024;
  // 64 lines of 1023 characters and LF fill the first block exactly.
  std::string filled;
  Lines whole, pieces;
  for (int i = 0; i < 64; ++i) {
    filled += text(1023, static_cast<char>('a' + i % 26)) + "\n";
    whole.push_back(text(1023, static_cast<char>('a' + i % 26)));
    pieces.push_back(whole.back());
    pieces.push_back("\n");
  }
  ASSERT_EQ(filled.size(), block);

  const Case cases[] = {
      {filled + "\x1a", whole, pieces, "a Ctrl-Z that starts the second block adds no line"},
      {filled + "z\n", joined(whole, {"z"}), joined(pieces, {"z\n"}), "a line in the next block"},
      {text(block - 1) + "\r\nb\n",
       {text(1023), "b"},
       joined(pieces_of(block - 1, 'x', true), {"b\n"}),
       "CR in one block, LF in the next"},
      {text(block + 5000, 'y') + "\r\nnext\r\n",
       {text(1023, 'y'), "next"},
       joined(pieces_of(block + 5000, 'y', true), {"next\n"}),
       "a line longer than the block keeps its head and counts once"},
      {text(2 * block + 1, 'y'),
       {text(1023, 'y')},
       pieces_of(2 * block + 1, 'y', false),
       "a last line over two blocks, no newline"},
  };
  for (const auto& c : cases)
    check(c);
}

// The pieces of an as_read reader that takes each piece with the run behind
// it; a run is one entry, marked "taken ". The stops are ";ZRH".
Lines read_taking_lines(const std::string& bytes) {
  testing_support::TempDir dir;
  std::string path = dir.file("nodelist.001");
  testing_support::write_file(path, bytes);
  platform::File file;
  EXPECT_TRUE(platform::open_for_reading(path.c_str(), &file));
  auto reader = std::make_unique<nl::LineReader>(file, KeepLineEnd::as_read);
  const nl::ByteSet stops(";ZRH");
  Lines lines;
  nl::LineRun run;
  while (reader->next_run(&run, stops)) {
    lines.emplace_back(run.first);
    EXPECT_EQ(run.rest_lines,
              static_cast<std::size_t>(std::count(run.rest.begin(), run.rest.end(), '\n')));
    if (!run.rest.empty()) {
      EXPECT_EQ(run.rest.data(), run.first.data() + run.first.size());
      lines.push_back("taken " + std::string(run.rest));
    }
  }
  EXPECT_FALSE(reader->failed());
  platform::close_file(file);
  return lines;
}

TEST(LineReader, TakenLines) {
  struct {
    std::string input;
    Lines read;
    const char* why;
  } const cases[] = {
      {"a\r\nb\r\nc\r\n;d\r\ne\r\n",
       {"a\r\n", "taken b\r\nc\r\n", ";d\r\n", "taken e\r\n"},
       "up to a stop"},
      {"Zone,1\r\n,1\r\nHost,2\r\n", {"Zone,1\r\n", "taken ,1\r\n", "Host,2\r\n"}, "stops"},
      {"a\r\nb\nc\r\n", {"a\r\n", "b\n", "taken c\r\n"}, "LF alone"},
      {"a\r\n\n\r\n", {"a\r\n", "\n", "taken \r\n"}, "empty lines"},
      {"a\r\nb\r\nc", {"a\r\n", "taken b\r\n", "c"}, "a last line without a line end"},
      {"a\r\nb\r\nc\r\n\x1a"
       "d\r\n",
       {"a\r\n", "taken b\r\nc\r\n"},
       "nothing from the Ctrl-Z on"},
      {"a\r\n" + text(1022) + "\r\nb\r\n",
       {"a\r\n", "taken " + text(1022) + "\r\nb\r\n"},
       "1022 characters are a line"},
      {"a\r\n" + text(1023) + "\r\nb\r\n",
       {"a\r\n", text(1023), "taken \r\nb\r\n"},
       "1023 characters are a piece, then CR LF alone"},
      {"a\r\n" + text(1100) + "\r\n" + text(1030, ';') + "\r\n",
       {"a\r\n", text(1023), "taken " + text(77) + "\r\n", text(1023, ';'), text(7, ';') + "\r\n"},
       "the rest of a long line"},
      {"a\r\n" + text(1030) + "\r\n",
       {"a\r\n", text(1023), "taken " + text(7) + "\r\n"},
       "the rest of a long line at the end of the input"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(shown(read_taking_lines(c.input)), shown(c.read));
  }
}

// Lines of 64 bytes, 1024 to a block, 2000 in all. A run goes on to the last
// whole line of the block: the read that moves the block comes with the next
// call, and the piece after it comes first.
TEST(LineReader, TakenLinesUpToTheEndOfABlock) {
  const std::string line = text(62) + "\r\n";
  std::string input;
  for (int i = 0; i < 2000; ++i)
    input += line;
  auto lines = [&](int from, int to) {
    return "taken " + input.substr(64 * from, 64 * (to - from));
  };
  Lines expected{line, lines(1, 1024), line, lines(1025, 2000)};
  EXPECT_EQ(shown(read_taking_lines(input)), shown(expected));

  // A line cut by the end of the block is not taken: it comes whole as the
  // first piece of the next call.
  std::string shifted = "a\r\n" + input;
  Lines expected_shifted{"a\r\n", lines(0, 1023), line, lines(1024, 2000)};
  EXPECT_EQ(shown(read_taking_lines(shifted)), shown(expected_shifted));
}

}  // namespace
