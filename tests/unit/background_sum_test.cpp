// The sum of --verify beside the pass: from where the file stands to its
// first Ctrl-Z or its end, whatever the pass reads, over more than one of
// its reads.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "common/nodelist/background_sum.h"
#include "common/text/line_reader.h"
#include "common/nodelist/nodelist_crc.h"
#include "platform/stream.h"
#include "tests/support/run_program.h"

namespace {

// CR LF lines, with a lone LF now and then, of about `size` bytes after a
// first line that holds a value.
std::string long_list(std::size_t size) {
  std::string text = ";A list : 00001\r\n";
  for (int i = 0; text.size() < size; ++i)
    text += ",1,Node_" + std::to_string(i) + ",Somewhere,Sy_Sop,000-0000,9600," +
            (i % 97 == 0 ? "\n" : "\r\n");
  return text;
}

TEST(BackgroundSum, SumsFromWhereTheFileStandsToItsCtrlZ) {
  const std::string big = long_list(700 * 1024);
  struct Row {
    const char* why;
    std::string bytes;
    std::size_t read_before;  // by the caller, before the sum starts
    bool pass_reads_all;      // else the pass stops after a line
  };
  const Row rows[] = {
      {"a small list with its Ctrl-Z", ";A : 00001\r\n,1,x\r\n\x1a", 0, true},
      {"no Ctrl-Z: to the end of the file", ";A : 00001\r\n,1,x\r\n,2,y", 0, true},
      {"text after the Ctrl-Z is left out", ";A : 00001\r\n,1,x\r\n\x1a,2,y\r\n", 0, true},
      {"an empty file", "", 0, true},
      {"several reads, no Ctrl-Z", big, 0, true},
      {"several reads, the Ctrl-Z past the first", big + "\x1a" + big, 0, true},
      {"the pass stops early: the sum goes on", big + "\x1a", 0, false},
      {"begun where the caller's reads left the file", "junk\r\n" + big, 6, true},
      {"begun in the middle of a line", big, 5000, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    std::string rest = row.bytes.substr(row.read_before);
    nl::NodelistCrc expected;
    expected.feed(rest.data(),
                  rest.find('\x1a') == std::string::npos ? rest.size() : rest.find('\x1a'));

    testing_support::TempDir dir;
    std::string path = dir.file("nodelist.001");
    testing_support::write_file(path, row.bytes);
    platform::File file;
    ASSERT_TRUE(platform::open_for_reading(path.c_str(), &file));
    std::string lead(row.read_before, '\0');
    if (row.read_before > 0) {
      ASSERT_EQ(platform::read_some(file, lead.data(), lead.size()),
                static_cast<std::ptrdiff_t>(lead.size()));
    }
    std::int64_t offset = 0;
    const bool beside = platform::readable_at_positions(file, &offset);
    if (beside) {
      EXPECT_EQ(offset, static_cast<std::int64_t>(row.read_before));
    }

    auto reader = std::make_unique<nl::LineReader>(file, nl::KeepLineEnd::as_read);
    nl::BackgroundSum sum;
    sum.start(file, reader.get());
    EXPECT_EQ(sum.in_pass(), !beside);
    std::string_view line;
    if (row.pass_reads_all || sum.in_pass()) {
      while (reader->next(&line)) {
      }
    } else {
      reader->next(&line);
    }
    EXPECT_TRUE(sum.wait());
    EXPECT_FALSE(reader->failed());
    EXPECT_EQ(sum.crc().has_value(), expected.has_value());
    EXPECT_EQ(sum.crc().first_line_value(), expected.first_line_value());
    EXPECT_EQ(sum.crc().contents(), expected.contents());
    platform::close_file(file);
  }
}

}  // namespace
