// Texts compared as lines, and the first line of a list as it is written.

#include "updater/list_writer.h"
#include "updater/text_input.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/files.h"
#include "tests/support/run_program.h"

using testing_support::read_file;
using testing_support::TempDir;
using testing_support::write_file;
using updater::Compared;
using updater::TextPlace;

namespace {

// Lines are compared without their ends, and a Ctrl-Z closes the text. Only the one CR directly
// before an LF belongs to the line end, so "one\r\r\n" holds the line "one\r" and differs from
// "one\n".
TEST(CompareTexts, SameLinesWhateverTheLineEnds) {
  TempDir dir;
  const struct {
    std::string a;
    std::string b;
    Compared expected;
    const char* why;
  } cases[] = {
      {"one\r\ntwo\r\n\x1A", "one\ntwo", Compared::same, "an LF copy without its last line end"},
      {"one\r\ntwo\r\n",
       "one\ntwo\n\x1A"
       "anything",
       Compared::same, "text after a Ctrl-Z"},
      {"one\r\ntwo\r\n", "one\ntwo\n\n", Compared::different, "one more, empty, line"},
      {"one\r\ntwo\r\n", "one\r\ntwO\r\n", Compared::different, "one byte"},
      {"one\r\r\n", "one\n", Compared::different, "a CR that is text"},
      {"", "\x1A", Compared::same, "no line at all"},
  };
  // One object serves all rows, so anything left over from an earlier comparison would show up in
  // a later row.
  static updater::TextComparison comparison;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    write_file(dir.path() + "/a", c.a);
    write_file(dir.path() + "/b", c.b);
    EXPECT_EQ(comparison.compare_texts(TextPlace{dir.path() + "/a", -1},
                                       TextPlace{dir.path() + "/b", -1}),
              c.expected);
  }
  // The second file still exists from the last row, so only the missing first file can cause the
  // failure.
  EXPECT_EQ(comparison.compare_texts(TextPlace{dir.path() + "/none", -1},
                                     TextPlace{dir.path() + "/b", -1}),
            Compared::first_failed);
}

TEST(CompareLines, OneLineOfEach) {
  TempDir dir;
  std::string long_line(5000, 'x');
  write_file(dir.path() + "/a", "first\r\n" + long_line + "\r\nthird");
  write_file(dir.path() + "/b", long_line + "\nsecond\n");
  TextPlace a{dir.path() + "/a", -1}, b{dir.path() + "/b", -1};
  static updater::TextComparison comparison;
  EXPECT_EQ(comparison.compare_lines(a, 1, b, 0), Compared::same);
  EXPECT_EQ(comparison.compare_lines(a, 0, b, 0), Compared::different);
  EXPECT_EQ(comparison.compare_lines(a, 2, b, 2), Compared::different);  // b has no third line
  EXPECT_EQ(comparison.compare_lines(a, 0, a, 0), Compared::same);
}

// The order is begin, any number of writes, then finish. The writer must give the same file and
// first line however the text is cut.
TEST(ListWriter, FirstLineAndSumOfWhatIsWritten) {
  TempDir dir;
  static updater::ListWriter writer;
  platform::NewFile file;
  ASSERT_TRUE(file.create(dir.path(), ".MENDO-"));
  writer.begin(&file);
  // The CR of the first line's CR LF comes in one write, its LF in the next.
  for (std::string_view part : {";A list for May 9, 2025 : 12345\r", "\n", "line\r\n"})
    writer.write(part.data(), part.size());
  ASSERT_TRUE(writer.finish());
  // No part contained a Ctrl-Z, so the closing one comes from finish().
  EXPECT_EQ(read_file(file.path()), ";A list for May 9, 2025 : 12345\r\nline\r\n\x1A");
  updater::FirstLineScan expected;
  // The line goes in without CR LF: the writer's digest must leave out both, even though they came
  // in separate writes.
  expected.feed(";A list for May 9, 2025 : 12345");
  expected.finish();
  EXPECT_EQ(writer.first_line().digest(), expected.digest());
  EXPECT_TRUE(writer.first_line().has_date());
  // This is the number printed in the first line, not the sum computed from the text. The sum of
  // the text after that line is different here, hence no match.
  EXPECT_EQ(writer.crc().first_line_value(), 12345);
  EXPECT_FALSE(writer.crc().matches());
  file.discard();
}

}  // namespace
