// The sum of --verify fed by the reader: over exactly the bytes it reads,
// from where the file stands to its first Ctrl-Z or its end, taken before
// the reader changes a byte of its block.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "common/nodelist/nodelist_crc.h"
#include "common/text/line_reader.h"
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

void expect_same(const nl::NodelistCrc& got, const nl::NodelistCrc& expected) {
  EXPECT_EQ(got.has_value(), expected.has_value());
  EXPECT_EQ(got.first_line_value(), expected.first_line_value());
  EXPECT_EQ(got.contents(), expected.contents());
}

TEST(ReaderSum, SumsWhatTheReaderReadsToItsCtrlZ) {
  const std::string big = long_list(1500 * 1024);
  struct Row {
    const char* why;
    std::string bytes;
    std::size_t read_before;  // by the caller, before the reader starts
    bool pass_reads_all;      // else the pass stops after a line
  };
  const Row rows[] = {
      {"a small list with its Ctrl-Z", ";A : 00001\r\n,1,x\r\n\x1a", 0, true},
      {"no Ctrl-Z: to the end of the file", ";A : 00001\r\n,1,x\r\n,2,y", 0, true},
      {"text after the Ctrl-Z is left out", ";A : 00001\r\n,1,x\r\n\x1a,2,y\r\n", 0, true},
      {"an empty file", "", 0, true},
      {"many reads, many blocks", big, 0, true},
      {"many reads, the Ctrl-Z far in", big + "\x1a" + big, 0, true},
      {"the pass stops early: the rest is read for the sum", big + "\x1a", 0, false},
      {"begun where the caller's reads left the file", "junk\r\n" + big, 6, true},
      {"begun in the middle of a line, stopped early", big, 5000, false},
  };
  for (const Row& row : rows) {
    // The tools' two ways of reading: a CR LF left in place, or the CR
    // dropped in the block itself.
    for (nl::KeepLineEnd keep : {nl::KeepLineEnd::as_read, nl::KeepLineEnd::yes}) {
      SCOPED_TRACE(std::string(row.why) +
                   (keep == nl::KeepLineEnd::yes ? ", CR dropped" : ", as read"));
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
      auto reader = std::make_unique<nl::LineReader>(file, keep);
      nl::NodelistCrc sum;
      reader->sum_into(&sum);
      std::string_view line;
      if (row.pass_reads_all) {
        while (reader->next(&line)) {
        }
      } else {
        reader->next(&line);
        reader->skip_rest();
      }
      EXPECT_FALSE(reader->failed());
      expect_same(sum, expected);
      platform::close_file(file);
    }
  }
}

}  // namespace
