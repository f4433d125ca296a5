// The sum of --verify beside the pass: over exactly the bytes the reader
// hands it, from where the file stands to its first Ctrl-Z or its end, in
// slices of any size, on its thread or, with none started, in place.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "common/nodelist/background_sum.h"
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

TEST(BackgroundSum, SumsWhatTheReaderReadsToItsCtrlZ) {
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
    for (bool started : {true, false}) {
      SCOPED_TRACE(std::string(row.why) + (started ? ", on its thread" : ", in place"));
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
      auto reader = std::make_unique<nl::LineReader>(file, nl::KeepLineEnd::as_read);
      auto sum = std::make_unique<nl::BackgroundSum>();
      if (started)
        sum->start();
      reader->sum_into(sum.get());
      std::string_view line;
      if (row.pass_reads_all) {
        while (reader->next(&line)) {
        }
      } else {
        reader->next(&line);
        reader->skip_rest();
      }
      EXPECT_FALSE(reader->failed());
      expect_same(sum->finish(), expected);
      platform::close_file(file);
    }
  }
}

TEST(BackgroundSum, TakesSlicesOfAnySize) {
  const std::string text = long_list(1200 * 1024);
  nl::NodelistCrc expected;
  expected.feed(text.data(), text.size());
  for (std::size_t size :
       {std::size_t{1}, std::size_t{1000}, std::size_t{128 * 1024 - 1}, std::size_t{128 * 1024},
        std::size_t{128 * 1024 + 1}, std::size_t{600 * 1024}, text.size()}) {
    SCOPED_TRACE("slices of " + std::to_string(size));
    auto sum = std::make_unique<nl::BackgroundSum>();
    sum->start();
    for (std::size_t at = 0; at < text.size(); at += size)
      sum->feed(text.data() + at, std::min(size, text.size() - at));
    expect_same(sum->finish(), expected);
    // A second finish gives the same sum.
    expect_same(sum->finish(), expected);
  }
}

// Fed in small slices back to back, the pass takes each slice back before
// the thread can have begun most of them, and sums those itself, in their
// place in the order.
TEST(BackgroundSum, ThePassSumsWhatTheThreadHasNotBegun) {
  const std::string text = long_list(3 * 1024 * 1024);
  nl::NodelistCrc expected;
  expected.feed(text.data(), text.size());
  bool summed_in_pass = false;
  for (int run = 0; run < 50 && !summed_in_pass; ++run) {
    auto sum = std::make_unique<nl::BackgroundSum>();
    sum->start();
    for (std::size_t at = 0; at < text.size();) {
      std::size_t size = std::min<std::size_t>(at % 7 == 0 ? 1000 : 64 * 1024, text.size() - at);
      sum->feed(text.data() + at, size);
      at += size;
    }
    expect_same(sum->finish(), expected);
    summed_in_pass = sum->summed_in_pass() > 0;
  }
  EXPECT_TRUE(summed_in_pass);
}

}  // namespace
